#pragma once

#include "programmers/liron/EmulatedProgrammer.h"
#include "link/ProgrammerLink.h"
#include "programmers/liron/LironProgrammer.h"
#include "support/RecordingStatusLog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPalette>

namespace liron::testing {

// One tab of the main window on its own, connected to the emulated programmer.
template <typename Tab>
class TabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        link.SetTarget(LironProgrammer::DeviceTarget());
        link.OpenProgrammerLink(false);
        programmer.ClearRecord();
        log.Clear();
        tab.show();
    }
    template <typename T>
    T* Child(const char* name) const
    {
        T* child = tab.template findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QColor TextColour(const char* widget) const
    {
        return Child<QWidget>(widget)->palette().color(QPalette::WindowText);
    }
    // Chooses an entry of a list as the user does.
    void Choose(const char* list, int index)
    {
        QComboBox* box = Child<QComboBox>(list);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    EmulatedProgrammer programmer;
    RecordingStatusLog log;
    RecordingConnectionView connectionView;
    ProgrammerLink link{programmer, log, connectionView};
    LironProgrammer liron{link};
    ChipModel model = ChipModel::Ve4u1887;
    bool verifyAfterWrite = false;
    Tab tab{liron, log, [this] { return model; }, [this] { return verifyAfterWrite; }};
};

}  // namespace liron::testing
