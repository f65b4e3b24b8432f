#pragma once

#include <QString>

namespace liron::usbasp {

// The status-log lines that name the USBasp, in the core's context "Liron" as every line of
// link/Messages.h is: the front ends show them as the USBasp gives them (its connect line, and
// its refusals through Programmer::Refusals).
namespace Message {
inline const QString connected = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "USB программатор USBasp подключен"));
// A chip it cannot program, refused before anything is sent.
inline const QString no1882 =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Программатор USBasp не программирует микросхемы серии 1882"));
// An early 1887ВЕ4У, which only the extended erase erases.
inline const QString noExtendedErase = QStringLiteral(QT_TRANSLATE_NOOP(
    "Liron", "Эта микросхема 1887ВЕ4У (ранняя партия) стирается только программатором Liron: "
             "USBasp не выполняет ее расширенное стирание"));
}  // namespace Message

}  // namespace liron::usbasp
