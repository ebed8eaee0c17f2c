#pragma once
// The set-up dialogs of the batch calculation and image measurement: the item dialogs of the
// four calculation kinds ("計算項目と関数形の設定", "計算項目の設定", "描画図形計算項目設定"), the
// parameter dialog with a read-from-every-file check beside each parameter ("パラメーター設定"),
// and "画像計測　図形及び項目設定". The rules are the core's (browser/BatchCalc.h,
// browser/BatchAnalysis.h); these windows only show and take the values.

#include "browser/BatchAnalysis.h"
#include "browser/BatchCalc.h"
#include "widgets/ui/CodeDialog.h"

#include <QDialog>
#include <map>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
struct CDocParams;
class CCalcV;

class CDialogBatchItems : public QDialog {
    Q_OBJECT
public:
    CDialogBatchItems(int kind, CBatchItems& items, QWidget* parent);
    QButtonGroup* Group(int which) const { return m_groups[which]; }
    QCheckBox* Check(int id) const;
    void accept() override;
    // The enabling by the choices shown.
    void UpdateEnabling();

private:
    bool TakeFilterWeight();

    int m_nKind;
    CBatchItems& m_items;
    QButtonGroup* m_groups[3] = {};
    std::map<int, QCheckBox*> m_checks;
    // Drawn figures: 1410, 1450, 1200, 1540.
    QComboBox* m_profileSmoothing = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_weight = nullptr;
    QComboBox* m_outputStack = nullptr;
};

// Ends Accepted ("次へ"), with kBatchBack ("戻る") or Rejected as its Cancel.
class CDialogBatchParams : public CCodeDialog {
    Q_OBJECT
public:
    CDialogBatchParams(int kind, CBatchKeyTable& table, CParamRecord& record, CDocParams& doc,
                       QWidget* parent);
    // The read-from-every-file check of a key (one check may stand for several keys); null for
    // a key the dialog does not offer.
    QCheckBox* ReadCheck(const std::string& key) const;
    // The value control of a key: an edit for numbers and texts (with up-down arrows for a
    // span), a combo box or radio buttons for a choice, a check box for a switch (null for
    // another kind).
    QLineEdit* ValueEdit(const std::string& key) const;
    QComboBox* ValueCombo(const std::string& key) const;
    QButtonGroup* ValueRadios(const std::string& key) const;
    QCheckBox* ValueSwitch(const std::string& key) const;
    void accept() override;

private:
    struct Field {
        QCheckBox* read = nullptr;  // read from every file (shared by the keys of a line)
        QWidget* value = nullptr;   // the control enabled while `read` is off
        QLineEdit* edit = nullptr;
        // An integer edit's range (a span with arrows, the frame step n); lower > upper for
        // another edit.
        int lower = 1;
        int upper = 0;
        QComboBox* combo = nullptr;
        QButtonGroup* radios = nullptr;
        QCheckBox* flag = nullptr;
        bool fixed = false;   // the value is fixed for every file
        std::string initial;  // the value text shown at opening
    };
    const Field* FindField(const std::string& key) const;
    // The value text of a control; a choice left as it was keeps its value text.
    std::string ValueOf(const Field& field) const;
    void UpdateEnabling();

    int m_nKind;
    CBatchKeyTable& m_table;
    CParamRecord& m_record;
    CDocParams& m_doc;
    bool m_bSmoothingOffered = true;
    std::map<std::string, Field> m_fields;
    std::vector<std::string> m_order;  // the keys in the dialog's order
};

// The dialog sequence of a batch calculation on Qt.
class CQtBatchSetUpDialogs : public IBatchSetUpDialogs {
public:
    // `pane`: the calculation pane whose record the sequence fills (its controls are shown
    // again); null for none.
    CQtBatchSetUpDialogs(QWidget* parent, CDocParams& doc, CCalcV* pane = nullptr)
        : m_parent(parent), m_doc(doc), m_pane(pane)
    {
    }
    bool Items(int kind, CBatchItems& items) override;
    int Params(int kind, const CBatchItems& items, CBatchKeyTable& table,
               CParamRecord& record) override;
    void BrightFigure() override;
    void ShowPane() override;

private:
    QWidget* m_parent;
    CDocParams& m_doc;
    CCalcV* m_pane;
};

class CDialogImageMeasure : public QDialog {
    Q_OBJECT
public:
    CDialogImageMeasure(CImageMeasureSetup& setup, const MeasureAvailability& available,
                        QWidget* parent);
    QButtonGroup* Figures() const { return m_figures; }
    QButtonGroup* Items() const { return m_items; }
    QLineEdit* Edit(int id) const;
    QCheckBox* Check(int id) const;
    QComboBox* MonoType() const { return m_monoType; }
    void accept() override;

private:
    void ShowValues();
    void TakeChoices();
    bool TakeWidth();
    // The rule of a range edit; false when it refused the entry (no integer, a step below 1).
    bool TakeRange(int id);
    void UpdateEnabling();

    CImageMeasureSetup& m_s;
    MeasureAvailability m_available;
    QButtonGroup* m_figures = nullptr;
    QButtonGroup* m_items = nullptr;
    QButtonGroup* m_fieldOrder = nullptr;
    QButtonGroup* m_frameMode = nullptr;
    QComboBox* m_smoothing = nullptr;
    QComboBox* m_monoType = nullptr;  // 1404
    std::map<int, QLineEdit*> m_edits;
    std::map<int, QCheckBox*> m_checks;
    bool m_showing = false;
};
