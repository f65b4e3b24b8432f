#pragma once

#include "app/Dialogs.h"
#include "app/MemoStatusLog.h"
#include "app/USB_LPT.h"
#include "programmers/liron/EmulatedProgrammer.h"
#include "support/FaultyUsb.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQueue>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace liron::testing {

// Answers the window's dialogs from a queue and records its message boxes.
class ScriptedDialogs final : public Dialogs {
public:
    QString OpenFileName(QWidget*, const QString& filter, const QString& folder) override
    {
        openFilters.append(filter);
        folders.append(folder);
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
    QString SaveFileName(QWidget*, const QString&, const QString& folder) override
    {
        folders.append(folder);
        return answers.isEmpty() ? QString() : WithDefaultHexExtension(answers.dequeue());
    }
    void ShowError(QWidget*, const QString& message) override { errors.append(message); }
    void ShowMessage(QWidget*, const QString& message) override { messages.append(message); }

    QQueue<QString> answers;
    QStringList openFilters;
    QStringList folders;  // the folder each open or save dialog started in
    QStringList errors;
    QStringList messages;
};

// The real main window over the emulated programmer, through a fault layer, with no folder
// remembered.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().clear(); }
    void Start(bool programmerPresent = true)
    {
        usb.SetPresent(programmerPresent);
        form = std::make_unique<TForm1>(usb, dialogs);
        form->show();
    }
    template <typename Widget>
    Widget* Find(const char* name) const
    {
        auto* widget = form->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QStringList LogLines() const { return form->Log().Lines(); }
    // Chooses an entry of a list as the user does.
    void Choose(const char* list, int index)
    {
        auto* box = Find<QComboBox>(list);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void ClickLabel(const char* name)
    {
        QTest::mouseClick(Find<QLabel>(name), Qt::LeftButton);
    }
    // Writes a file into the test's own folder and returns its path.
    QString WriteFile(const QString& name, const QByteArray& contents)
    {
        const QString path = directory.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

    EmulatedProgrammer programmer;
    FaultyUsb usb{programmer};
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    QTemporaryDir directory;
};

}  // namespace liron::testing
