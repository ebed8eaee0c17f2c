#pragma once
// The FFT dialogs: "FFT" (region, window, wave-number band), "FFT spectrum" (the same with the
// frame range and output options of a spectrum run over a sequence) and "FFT テスト用パターン画像
// 生成" (the sine-grating test image). The rules live in CFftDialogState and its kin; these
// dialogs exchange their controls with them.

#include "graph/FftDialogRules.h"
#include "graph/GraphPanes.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QFormLayout;

class CDialogFft : public QDialog {
    Q_OBJECT
public:
    CDialogFft(CFftDialogState& state, QWidget* parent, const QString& caption = "FFT");

    QComboBox* SizeCombo() const { return m_size; }
    QComboBox* WindowCombo() const { return m_window; }
    QLineEdit* LowerEdit() const { return m_lower; }
    QLineEdit* UpperEdit() const { return m_upper; }
    QLineEdit* LeftEdit() const { return m_left; }
    QLineEdit* TopEdit() const { return m_top; }
    QCheckBox* ExcludeCheck() const { return m_exclude; }

    void accept() override;

protected:
    // Controls to values; false (with the field's message) when one does not hold a value.
    virtual bool ReadControls();
    virtual void ShowValues();
    QFormLayout* Form() const { return m_form; }

private:
    CFftDialogState& m_state;
    QFormLayout* m_form = nullptr;
    QLabel* m_inputSize = nullptr;
    QComboBox* m_size = nullptr;
    QComboBox* m_window = nullptr;
    QLineEdit* m_left = nullptr;
    QLineEdit* m_top = nullptr;
    QLineEdit* m_lower = nullptr;
    QLineEdit* m_upper = nullptr;
    QCheckBox* m_exclude = nullptr;
};

class CDialogFftSpectrum : public CDialogFft {
    Q_OBJECT
public:
    CDialogFftSpectrum(CFftSpectrumState& state, QWidget* parent);

    QLineEdit* CountEdit() const { return m_count; }
    QLineEdit* IntervalEdit() const { return m_interval; }
    QLineEdit* FromEdit() const { return m_from; }
    QLineEdit* ToEdit() const { return m_to; }
    QCheckBox* StackedCheck() const { return m_stacked; }
    QCheckBox* Graph3dCheck() const { return m_graph3d; }
    QCheckBox* Matrix3dCheck() const { return m_matrix3d; }
    QCheckBox* MoveCheck() const { return m_move; }
    QCheckBox* FieldCheck() const { return m_field; }
    QComboBox* MonoType() const { return m_monoType; }

protected:
    bool ReadControls() override;
    void ShowValues() override;

private:
    // A range field left: the controls read (false after a field's message), then the rule.
    bool Handle(void (CFftSpectrumState::*rule)());

    CFftSpectrumState& m_state;
    QLineEdit* m_count = nullptr;
    QLineEdit* m_interval = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QCheckBox* m_field = nullptr;
    QRadioButton* m_frameModes[2] = {};
    QRadioButton* m_fieldOrders[2] = {};
    QComboBox* m_rescale = nullptr;
    QComboBox* m_monoType = nullptr;
    QCheckBox* m_stacked = nullptr;
    QCheckBox* m_graph3d = nullptr;
    QCheckBox* m_matrix3d = nullptr;
    QCheckBox* m_move = nullptr;
    QCheckBox* m_realLength = nullptr;
    QRadioButton* m_profileLimits[3] = {};
    bool m_showing = false;
};

class CDialogTestPattern : public QDialog {
    Q_OBJECT
public:
    CDialogTestPattern(TestPatternSettings& settings, QWidget* parent);
    QLineEdit* Edit(int index) const
    {
        return m_edits[index];
    }  // wave, amplitude, direction,
       // step, centre x, centre y
    QComboBox* SizeCombo() const { return m_size; }
    QCheckBox* SuperposeCheck() const { return m_superpose; }
    void accept() override;

private:
    TestPatternSettings& m_settings;
    QComboBox* m_size = nullptr;
    QLineEdit* m_edits[6] = {};
    QCheckBox* m_superpose = nullptr;
};

// The image pane's dialogs on Qt.
class CQtGraphDialogs : public CGraphDialogs {
public:
    bool RunFftDialog(CFftDialogState& state) override;
    bool RunTestPatternDialog(TestPatternSettings& settings) override;
};
