#pragma once

#include "chips/ChipCatalogue.h"
#include "config/ConfigurationHost.h"
#include "config/FuseEditor.h"

#include <QPalette>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace liron {

class Programmer;
class StatusLog;

// The "Конфигурация" page (Panel6): a view of the fuse editor state. Every user change is
// written into the state, handled by the editor's rules and shown again; lists set from the
// program run no handler.
class ConfigurationTab final : public QWidget, private ConfigurationHost {
public:
    ConfigurationTab(Programmer& programmer, StatusLog& log, std::function<ChipModel()> model,
                     std::function<bool()> verifyAfterWrite, QWidget* parent = nullptr);

    void LayoutConfigurationTab(ChipModel model);

    void Button12Click();  // FuseWrite
    void Button13Click();  // FuseVerify
    void Button14Click();  // FuseRead
    void Label3Click();
    void Label2Click();
    void Label7Click();

    const FuseEditorState& State() const { return state_; }

private:
    ChipModel SelectedModel() const override { return model_(); }
    bool VerifyAfterWrite() const override { return verifyAfterWrite_(); }
    void RunVerify() override { Button13Click(); }

    // The construction's steps: the check boxes, the lists, the byte fields with their labels.
    void BuildCheckBoxes();
    void BuildLists();
    void BuildFields();
    void CheckBoxClicked(const CheckBoxBit& bit, bool checked);
    void ShowByteOf(FuseByte byte);
    void ApplyTyped(FuseByte byte);
    void Render();
    void RenderList(QComboBox* list, ListEntries entries, int selected, const void*& loaded);
    QLabel* FieldLabel(FuseByte byte) const;

    Programmer& programmer_;
    StatusLog& log_;
    std::function<ChipModel()> model_;
    std::function<bool()> verifyAfterWrite_;
    FuseEditorState state_;

    std::array<QCheckBox*, kFuseCheckBoxCount> checkBoxes_{};
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QComboBox* ComboBox11 = nullptr;
    QComboBox* ComboBox12 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label7 = nullptr;
    std::array<QLineEdit*, kFuseByteCount> fields_{};  // Edit3, Edit4, Edit8
    QPushButton* Button12 = nullptr;
    QPushButton* Button13 = nullptr;
    QPushButton* Button14 = nullptr;
    QPalette labelPalette_;
    // The entries each list holds now, so that a list is refilled only when its contents change.
    std::array<const void*, 5> loadedLists_{};
    bool laidOut_ = false;
};

}  // namespace liron
