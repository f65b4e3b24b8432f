#include "link/StatusLog.h"

namespace liron {

void ReportProgrammingRefused(StatusLog& log)
{
    log.Append(QStringLiteral("Проверка на разрешение программирования не пройдена."));
    log.Append(QStringLiteral("Возможные причины:"));
    log.Append(QStringLiteral(" - отсутствие микросхемы;"));
    log.Append(QStringLiteral(" - отсутствие питания;"));
    log.Append(QStringLiteral(" - неправильное подключение микросхемы;"));
    log.Append(QStringLiteral(" - отсутствие подключения или проблемы коммутации USB;"));
    log.Append(QStringLiteral(" - проблемы коммутации ISP-коннектора и микросхемы;"));
    log.Append(QStringLiteral(" - отсутствие тактирования ИМС"));
}

}  // namespace liron
