#include "app/Dialogs.h"

#include "app/FileFolders.h"
#include "app/OperationScope.h"

#include <QApplication>
#include <QMessageBox>

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QStringList>
#include <QTreeView>

namespace liron {

QString ToQtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString pattern = parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' '));
        QStringList patterns{pattern};
        if (pattern.toLower() != pattern) {
            patterns.append(pattern.toLower());
        }
        filters.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' '))));
    }
    return filters.join(QStringLiteral(";;"));
}

QString WithDefaultHexExtension(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty()) {
        return fileName;
    }
    return fileName + QStringLiteral(".hex");
}

namespace {
// Qt's own dialog (where the desktop offers none) sizes its columns for English: the Russian
// size, kind and date of a file would be cut off. The name takes the rest.
void FitColumns(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr) {
        return;
    }
    constexpr int kNameColumn = 0;
    constexpr int kLastColumn = 3;  // size, kind, date
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    for (int column = kNameColumn + 1; column <= kLastColumn; ++column) {
        view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 440)));
}

QString ChosenName(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}
}  // namespace

QString PlatformDialogs::OpenFileName(QWidget* parent, const QString& filter, const QString& folder)
{
    const DialogDuringRun asking;
    const QString start = DialogFolder(folder);
    const bool lastInFolder = !lastOpened_.isEmpty() && QFileInfo(lastOpened_).absolutePath() == start
                              && !QFileInfo(lastOpened_).isDir();
    QFileDialog dialog(parent, QString(), lastInFolder ? lastOpened_ : start, ToQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    FitColumns(dialog);
    QString name = ChosenName(dialog);
    if (!name.isEmpty()) {
        lastOpened_ = name;
    }
    return name;
}

QString PlatformDialogs::SaveFileName(QWidget* parent, const QString& filter, const QString& folder)
{
    const DialogDuringRun asking;
    QFileDialog dialog(parent, QString(), DialogFolder(folder), ToQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("hex"));
    // An existing file is replaced without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    FitColumns(dialog);
    return WithDefaultHexExtension(ChosenName(dialog));
}

void PlatformDialogs::ShowError(QWidget* parent, const QString& message)
{
    const DialogDuringRun asking;
    QMessageBox::critical(parent, kMessageBoxTitle, message);
}

void PlatformDialogs::ShowMessage(QWidget* parent, const QString& message)
{
    const DialogDuringRun asking;
    QMessageBox::information(parent, kMessageBoxTitle, message);
}

}  // namespace liron
