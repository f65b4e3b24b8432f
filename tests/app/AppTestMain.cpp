#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

// The window tests need an application object for the real widgets (offscreen).
int main(int argc, char* argv[])
{
    // Two screens side by side, as a laptop's 1280 pixels beside a monitor: windows are kept
    // on the screen that holds the main window.
    QTemporaryDir screens;
    const QString configuration = screens.filePath(QStringLiteral("screens.json"));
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
    QApplication application(argc, argv);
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
