#pragma once

#include "link/StatusLog.h"

#include <QStringList>

class QPlainTextEdit;

namespace liron {

// The status log shown in the read-only memo at the foot of the main window.
class MemoStatusLog final : public StatusLog {
public:
    explicit MemoStatusLog(QPlainTextEdit* memo);

    void Clear() override;
    void Append(const QString& line) override;
    void SetColour(LogColour colour) override;

    // The lines as appended (a line may end in a line feed of its own, as "ERR\n" does).
    const QStringList& Lines() const { return lines_; }
    LogColour Colour() const { return colour_; }

private:
    QPlainTextEdit* memo_;
    QStringList lines_;
    LogColour colour_ = LogColour::Black;
};

}  // namespace liron
