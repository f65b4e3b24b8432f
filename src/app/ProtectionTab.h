#pragma once

#include "chips/ChipCatalogue.h"
#include "config/ConfigurationHost.h"
#include "config/LockEditor.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace liron {

class Programmer;
class StatusLog;

// The "Защита памяти" page (Panel7): a view of the lock editor state with the write permission.
class ProtectionTab final : public QWidget, private ConfigurationHost {
public:
    ProtectionTab(Programmer& programmer, StatusLog& log, std::function<ChipModel()> model,
                  std::function<bool()> verifyAfterWrite, QWidget* parent = nullptr);

    void LayoutProtectionTab(Family family);

    void Button15Click();  // LockWrite
    void Button16Click();  // LockVerify
    void Button17Click();  // LockRead
    void CheckBox8Click();
    void Label27Click();

    const LockEditorState& State() const { return state_; }

private:
    ChipModel SelectedModel() const override { return model_(); }
    bool VerifyAfterWrite() const override { return verifyAfterWrite_(); }
    void RunVerify() override { Button16Click(); }

    void ListChosen(int LockEditorState::*entry, int index);
    void Render();

    Programmer& programmer_;
    std::function<ChipModel()> model_;
    std::function<bool()> verifyAfterWrite_;
    LockEditorState state_;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QComboBox* ComboBox5 = nullptr;
    QComboBox* ComboBox6 = nullptr;
    QCheckBox* CheckBox8 = nullptr;
    QLabel* Label27 = nullptr;
    QPushButton* Button15 = nullptr;
    QPushButton* Button16 = nullptr;
    QPushButton* Button17 = nullptr;
    std::optional<Family> loadedLockList_;
};

}  // namespace liron
