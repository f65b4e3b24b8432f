#pragma once

#include <QString>

class QWidget;

namespace liron {

// The window's dialogs and message boxes. The program uses the platform's; tests answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // `filter` is in the "Description|*.EXT|..." form. Returns the chosen name or empty.
    virtual QString OpenFileName(QWidget* parent, const QString& filter) = 0;
    // Adds the extension "hex" to a name typed without one. Returns the name or empty.
    virtual QString SaveFileName(QWidget* parent, const QString& filter) = 0;
    // The standard modal error box.
    virtual void ShowError(QWidget* parent, const QString& message) = 0;
    // A simple modal message box.
    virtual void ShowMessage(QWidget* parent, const QString& message) = 0;
};

// Qt's dialogs. The open dialog offers the name last chosen in it.
class PlatformDialogs final : public Dialogs {
public:
    QString OpenFileName(QWidget* parent, const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& filter) override;
    void ShowError(QWidget* parent, const QString& message) override;
    void ShowMessage(QWidget* parent, const QString& message) override;

private:
    QString lastOpened_;
};

// "HEX Files|*.HEX|BIN files|*.BIN" -> "HEX Files (*.HEX *.hex);;BIN files (*.BIN *.bin)".
// Both cases are offered: file systems other than Windows' tell them apart.
QString ToQtFilter(const QString& filter);
// Adds ".hex" to a name whose file part has no extension.
QString WithDefaultHexExtension(const QString& fileName);

}  // namespace liron
