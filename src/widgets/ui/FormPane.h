#pragma once
// What the tone and processing panes share as tool panes: a form in a scroll area, the data
// exchange with their window-free logic, the document's hints, and the first load.

#include "document/HintBus.h"
#include "shell/PaneSwitcher.h"
#include "widgets/ui/ControlBinder.h"

#include <QFrame>
#include <functional>
#include <vector>

class CEntryEdit;
class CZorvelDoc;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CFormPane : public QFrame, public CToolPane, public CDocObserver {
    Q_OBJECT
public:
    CFormPane(CZorvelDoc& doc, int kind, QWidget* parent);
    ~CFormPane() override;

    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;
    QSize sizeHint() const override;
    CControlBinder& Binder() { return m_binder; }

protected:
    virtual CPaneControls& Controls() = 0;
    virtual void Load() = 0;
    virtual void OnHint(int hint, const HintPayload& payload) = 0;
    virtual int LoadHint() const = 0;

    // A user's action: the widgets are read into the controls, the handler runs and the
    // controls are shown again. Ignored while another handler runs (a message box moving the
    // focus away from an edit must not run the edit's handler twice). False when the handler
    // refused a value (its control then has the focus).
    bool UserAction(const std::function<void()>& handler);
    void OnClicked(QAbstractButton* button, std::function<void()> handler);
    // The handler is the edit's check when it is left.
    void OnEditDone(CEntryEdit* edit, std::function<void()> handler);
    void OnComboDone(QComboBox* combo, std::function<void()> handler);

    // Controls on the form, named by kind and dialog id ("check1118") and bound for the
    // exchange.
    QCheckBox* MakeCheck(int id, const char* text);
    CEntryEdit* MakeEdit(int id, int width = 64);
    // A radio group in index order, bound under its first id.
    std::vector<QRadioButton*> MakeRadios(const std::vector<int>& ids,
                                          const std::vector<const char*>& texts);
    QPushButton* MakeButton(int id, const char* text);
    // The width-resampling combo box with its six texts.
    QComboBox* MakeWidthCombo(int id);

    QWidget* Form() const { return m_form; }
    CZorvelDoc& m_doc;
    CControlBinder m_binder;

private:
    bool Exchange(const std::function<void()>& handler);
    void LoadOnce();

    int m_kind;
    QWidget* m_form = nullptr;
    bool m_busy = false;
    bool m_loaded = false;
};
