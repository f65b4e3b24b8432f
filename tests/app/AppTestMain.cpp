#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QSettings>
#include <QTemporaryDir>

// The window tests need an application object for the real widgets (offscreen).
int main(int argc, char* argv[])
{
    // Two screens side by side, as a laptop's 1280 pixels beside a monitor: windows are kept
    // on the screen that holds the main window.
    // Named relative to the current folder: the platform's arguments are split at colons, and a
    // Windows path has one after its drive.
    QTemporaryDir screens(QStringLiteral("screens-XXXXXX"));
    const QString configuration = QDir::current().relativeFilePath(screens.filePath(QStringLiteral("screens.json")));
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(R"({"screens": [)"
                      R"({"name": "laptop", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96},)"
                      R"({"name": "monitor", "x": 1280, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96}]})")
               < 0) {
        return 1;
    }
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + configuration.toLocal8Bit());
#ifdef LIRON_TEST_FONT_DIR
    // Without a font folder, the offscreen platform on Windows draws every letter as a box.
    qputenv("QT_QPA_FONTDIR", LIRON_TEST_FONT_DIR);
#endif
    // Settings in files everywhere (the registry on Windows would outlive the test), so that
    // the paths below hold them.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QApplication application(argc, argv);
#ifdef LIRON_TEST_FONT_DIR
    // The window's fonts as fontconfig stands them in on Linux, so that text is laid out alike.
    for (const char* family : {"Verdana", "Tahoma"}) {
        QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("DejaVu Sans"));
    }
#endif
    QApplication::setOrganizationName(QStringLiteral("liron-test"));
    QApplication::setApplicationName(QStringLiteral("liron-test"));
    // The window keeps settings; the tests keep theirs away from the user's.
    QTemporaryDir settings;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(format, scope, settings.path());
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
