#pragma once

// Texts print as texts in failure messages, not as byte dumps.
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& lines, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < lines.size(); ++i) {
        *out << (i == 0 ? "" : ", ");
        PrintTo(lines[i], out);
    }
    *out << '}';
}
