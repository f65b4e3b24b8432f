#pragma once

#include <QString>

class QWidget;

namespace liron {

// The title of every message box the program shows.
inline const QString kMessageBoxTitle = QStringLiteral("Программатор Лирон");

// The window's dialogs and message boxes. The program uses the platform's; tests answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // `filter` is in the "Description|*.EXT;*.EXT|..." form; the dialog starts in `folder`
    // (empty: the platform's choice). Returns the chosen name or empty.
    virtual QString OpenFileName(QWidget* parent, const QString& filter, const QString& folder) = 0;
    // Adds the extension "hex" to a name typed without one. Returns the name or empty.
    virtual QString SaveFileName(QWidget* parent, const QString& filter, const QString& folder) = 0;
    // The standard modal error box.
    virtual void ShowError(QWidget* parent, const QString& message) = 0;
    // A simple modal message box.
    virtual void ShowMessage(QWidget* parent, const QString& message) = 0;
};

// Qt's dialogs. The open dialog offers the name last chosen in it while that name is in the
// folder it starts in.
class PlatformDialogs final : public Dialogs {
public:
    QString OpenFileName(QWidget* parent, const QString& filter, const QString& folder) override;
    QString SaveFileName(QWidget* parent, const QString& filter, const QString& folder) override;
    void ShowError(QWidget* parent, const QString& message) override;
    void ShowMessage(QWidget* parent, const QString& message) override;

private:
    QString lastOpened_;
};

// "HEX Files|*.HEX|BIN files|*.BIN" -> "HEX Files (*.HEX *.hex);;BIN files (*.BIN *.bin)";
// patterns of one choice are separated by ';'. Both cases are offered: file systems other
// than Windows' tell them apart.
QString ToQtFilter(const QString& filter);
// Adds ".hex" to a name whose file part has no extension.
QString WithDefaultHexExtension(const QString& fileName);

}  // namespace liron
