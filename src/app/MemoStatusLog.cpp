#include "app/MemoStatusLog.h"

#include <QPalette>
#include <QPlainTextEdit>

namespace liron {

MemoStatusLog::MemoStatusLog(QPlainTextEdit* memo) : memo_(memo) {}

void MemoStatusLog::Clear()
{
    lines_.clear();
    memo_->clear();
}

void MemoStatusLog::Append(const QString& line)
{
    lines_.append(line);
    memo_->appendPlainText(line);
}

void MemoStatusLog::SetColour(LogColour colour)
{
    colour_ = colour;
    QPalette palette = memo_->palette();
    const QColor text = colour == LogColour::Red ? QColor(Qt::red) : QColor(Qt::black);
    palette.setColor(QPalette::Active, QPalette::Text, text);
    palette.setColor(QPalette::Inactive, QPalette::Text, text);
    palette.setColor(QPalette::Disabled, QPalette::Text, text);
    memo_->setPalette(palette);
}

}  // namespace liron
