#pragma once
// What the calculation panes' windows share: a scrollable form whose controls are named by
// their dialog ids, reading numbers with the class library's range messages, the enabling the
// pane's core decides, the idle pass's select checks, the Qt dialogs of the calculation
// (CQtCalcPrompts) and frame runs stepped on the event loop under the list progress dialog.

#include "calc/CalcV.h"
#include "calc/ui/ListProgressDialog.h"
#include "calc/ui/QtCalcPrompts.h"
#include "shell/PaneIdle.h"
#include "shell/PaneSwitcher.h"
#include "shell/RunStops.h"

#include <QPointer>
#include <QScrollArea>

#include <map>

class CUpDown;
class CZorvelDoc;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class CCalcFormView : public QScrollArea, public CToolPane, public CCalcPaneUi {
    Q_OBJECT
public:
    CCalcFormView(CZorvelDoc& doc, int kind, QWidget* parent);
    ~CCalcFormView() override;

    // The control of a dialog id (null when the form has none).
    QWidget* Control(int id) const;
    template <class T>
    T* ControlAs(int id) const
    {
        return qobject_cast<T*>(Control(id));
    }
    CDialogListProgress* Progress() const { return m_progress; }
    // The pane's window-free core (the batch runs calculate through it).
    CCalcV* Core() const { return m_core; }
    CQtCalcPrompts& QtPrompts() { return m_prompts; }

    // CToolPane
    void StoreControls() override { ReadControls(); }
    CParamRecord* ParamCopy() override { return &m_core->m_params; }
    void OnIdleUpdate(const PaneIdleInputs& inputs) override;

    // CCalcPaneUi
    void OnPaneLoaded() override;
    bool BeginSteppedRun() override;
    void SetProgress(double percent, int item) override;
    void SetFileLine(const std::string& name) override;
    void ShowRunProgress(bool shown) override;

    // The select checks the idle pass sets ("選択" 1050, "選択(Movie)" 1197).
    void SetSelectCheck(int state);
    void SetMovieSelectCheck(int state);

protected:
    // The pane's own values the idle pass's enabling reads (the swimming-path pane's).
    virtual PaneIdleMembers IdleMembers() const { return {}; }
    // The derived window gives its core once it is made; it attaches to the document.
    void AttachCore(CCalcV& core);
    // The form's content and its grid.
    QWidget* Form() const { return m_form; }

    // Controls named by their ids.
    QLineEdit* AddEdit(int id, int width = 56);
    // An integer edit with its up-down arrows (`spinId`), stepping within the range of the
    // parameter `key`; the edit takes any text and ReadSpinEdit checks it.
    QHBoxLayout* AddSpinEdit(int id, int spinId, const char* key, int width = 56);
    QCheckBox* AddCheck(int id, const char* text);
    QComboBox* AddCombo(int id, int width = 0);
    QPushButton* AddButton(int id, const char* text);
    QRadioButton* AddRadio(QButtonGroup* group, int id, int value, const char* text);
    // A label; one with a mnemonic names the control it gives the keyboard.
    QLabel* Label(const char* text, QWidget* buddy = nullptr);
    void Register(int id, QWidget* control);
    // A combo box with the choice texts of a parameter key (by its id).
    QComboBox* AddChoiceCombo(int id, int paramId);
    QComboBox* AddSmoothingCombo();

    // The controls both panes share: scale, angle correction and its unit, the direction and
    // origin references, "方向" 1 → 2 / 1 ← 2 (a document value), the mirror, "-⊿" and the
    // image smoothing filter with its weight W. The rows are laid out by the pane.
    QHBoxLayout* AddDirectionRow(const char* mirrorText);
    QHBoxLayout* AddFilterRow();
    bool ReadSharedControls();
    void ShowSharedControls();

    // Numbers from edits with the range message; false leaves `value` alone.
    bool ReadDouble(int id, double& value, double min, double max);
    bool ReadInt(int id, int& value, int min, int max);
    // An edit of AddSpinEdit, with the range of its arrows.
    bool ReadSpinEdit(int id, int& value);
    void ShowDouble(int id, double value);
    void ShowInt(int id, int value);
    void ShowCheck(int id, int value);
    // A choice: ShowChoice and ChoiceOf (a value the list cannot show stays as it was).
    void ShowCombo(int id, int index);
    int CheckValue(int id) const;
    int ComboIndex(int id, int shown) const;
    // The enabling of the core into the controls.
    void ApplyEnabling();

    CZorvelDoc& m_doc;
    int m_nKind;

private:
    void StepRun();
    void EndSteppedRun();
    // The run ended as "中止" ends it (the rows measured so far written), at once: the close
    // ends it so before it asks anything.
    void AbortSteppedRun();

    CCalcV* m_core = nullptr;
    QWidget* m_form = nullptr;
    QButtonGroup* m_direction = nullptr;
    std::map<int, QWidget*> m_controls;
    std::map<int, CUpDown*> m_arrows;  // by the id of their edit
    CQtCalcPrompts m_prompts;
    QPointer<CDialogListProgress> m_progress;
    QTimer* m_runTimer = nullptr;
    CRunStops::Registration m_runStop;
};
