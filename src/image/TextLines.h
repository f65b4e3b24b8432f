#pragma once

#include <QByteArrayView>

namespace liron {

// Calls `visit(line, length, number)` for each line of a text file, numbered from 1: CR
// alone, LF and CR LF each end a line, and the last line needs no end. Reading stops where
// `visit` returns false.
template <typename Visit>
void ForEachLine(QByteArrayView text, Visit visit)
{
    const char* const data = text.data();
    const qsizetype size = text.size();
    qsizetype start = 0;
    int number = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r') {
            ++end;
        }
        if (!visit(data + start, end - start, ++number)) {
            return;
        }
        start = end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? end + 2 : end + 1;
    }
}

}  // namespace liron
