#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string_view>

namespace liron::testing {

// A file's whole contents; empty when it cannot be read.
inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#ifdef LIRON_FORMATS_DIR
// A file the AVR tool chain and srec_cat made for the tests.
inline QString FormatFile(std::string_view name)
{
    return QStringLiteral(LIRON_FORMATS_DIR "/") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}
#endif

}  // namespace liron::testing
