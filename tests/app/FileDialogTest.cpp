// The folder a file dialog starts in: the one remembered while it exists, the home folder once
// it is gone, and never a folder offered as the name of a file.
#include "WindowFixture.h"

#include "app/FileFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QTimer>

namespace liron::testing {
namespace {

class FileDialogTest : public WindowTest {};

TEST_F(FileDialogTest, AFolderThatIsGoneGivesWayToTheHomeFolder)
{
    auto gone = std::make_unique<QTemporaryDir>();
    const QString goneFolder = gone->path();
    FileFolders().Remember(MemoryKind::Flash, gone->filePath(QStringLiteral("program.bin")));
    FileFolders().Remember(MemoryKind::Eeprom, directory.filePath(QStringLiteral("data.eep")));
    Start(false);
    QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
    gone.reset();
    for (const char* button : {"Button1", "Button2", "Button7", "Button8"}) {
        QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
    }
    EXPECT_EQ(dialogs.folders,
              (QStringList{goneFolder, QDir::homePath(), QDir::homePath(), directory.path(), directory.path()}));
}

// Qt's own dialog, opened by the click on "Открыть": told of a folder that is gone, it would
// put the folder's path into "Имя файла".
TEST_F(FileDialogTest, TheDialogNeverOffersAFolderAsTheFileName)
{
    auto gone = std::make_unique<QTemporaryDir>();
    FileFolders().Remember(MemoryKind::Flash, gone->filePath(QStringLiteral("program.hex")));
    gone.reset();
    PlatformDialogs platform;
    TForm1 window(usb, platform);
    window.show();
    QString shownFolder;
    QString shownName = QStringLiteral("(no dialog)");
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownFolder = dialog->directory().absolutePath();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        shownName = name != nullptr ? name->text() : QStringLiteral("(no name field)");
        dialog->reject();
    });
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_EQ(shownFolder, QDir(QDir::homePath()).absolutePath());
    EXPECT_EQ(shownName, QString());
    EXPECT_EQ(window.Log().Lines(), QStringList{"Файл не выбран"});
}

}  // namespace
}  // namespace liron::testing
