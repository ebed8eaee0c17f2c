#pragma once
// The three dialogs that set up image series: dialog 247 places each input image on a
// background (CDialogResizePlace), dialog 270 arranges images into a spatio-temporal pattern
// (CDialogBitmapArrange) and dialog 273 chooses how arrangement data are read
// (CDialogArrangeOptions). Their value rules are image/ArrangeRules.h.

#include "image/ArrangeRules.h"

#include <QDialog>
#include <QPushButton>
#include <map>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// A colour swatch: filled with its colour, its text in a second colour. Taking the focus asks
// for a new colour (once the focus change is done).
class CColourSwatch : public QPushButton {
    Q_OBJECT
public:
    explicit CColourSwatch(QWidget* parent);
    void SetColours(COLORREF fill, COLORREF text);
    COLORREF Fill() const { return m_fill; }

signals:
    void Picked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    COLORREF m_fill = 0;
    COLORREF m_text = 0;
};

class CDialogResizePlace : public QDialog {
    Q_OBJECT
public:
    // The caller sets the input size (and may set any other value) before exec; the values are
    // read back after OK.
    explicit CDialogResizePlace(QWidget* parent = nullptr);
    ~CDialogResizePlace() override;
    CResizePlaceRules m_rules;

    QLineEdit* Edit(int id) const { return m_edits.at(id); }
    QCheckBox* Check(int id) const { return m_checks.at(id); }
    QRadioButton* Radio(int id) const;
    CColourSwatch* Swatch() const { return m_swatch; }
    QLabel* SizeLabel() const { return m_size; }
    // The edits into the values: false (after the message, with the refused entry kept as
    // typed) when one is refused.
    bool ReadEdits();
    // What each field's kill focus does; false when an entry is refused.
    bool OnEditDone(int id);
    void PickColour();
    void OnOk();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Show();

    std::map<int, QLineEdit*> m_edits;
    std::map<int, QCheckBox*> m_checks;
    QRadioButton* m_fromFile = nullptr;
    QRadioButton* m_fill = nullptr;
    CColourSwatch* m_swatch = nullptr;
    QLabel* m_size = nullptr;
    bool m_busy = false;
};

class CDialogBitmapArrange : public QDialog {
    Q_OBJECT
public:
    // `allowMove`: "ボックスを動かす" may be chosen; it also becomes the move-box setting. The
    // pattern settings come from thePatternSettings, and every read of the controls (a click on
    // a box the enabling follows, OK) puts them back there; on Cancel no pattern is made, and
    // what was read (the direction, the counts) is kept.
    explicit CDialogBitmapArrange(int allowMove, QWidget* parent = nullptr);
    ~CDialogBitmapArrange() override;
    CBitmapArrangeRules m_rules;

    QLineEdit* Edit(int id) const { return m_edits.at(id); }
    QCheckBox* Check(int id) const { return m_checks.at(id); }
    CColourSwatch* Swatch() const { return m_swatch; }
    void OnColourEdited(int id);
    void PickColour();
    bool ReadEdits();
    void OnOk();
    void reject() override;

private:
    void Show();
    void ReadChecks();
    // The pattern settings as read into thePatternSettings.
    void TakeRead();
    void UpdateEnables();

    std::map<int, QLineEdit*> m_edits;
    std::map<int, QCheckBox*> m_checks;
    QRadioButton* m_down = nullptr;
    QRadioButton* m_across = nullptr;
    QRadioButton* m_rgb = nullptr;
    QRadioButton* m_mono = nullptr;
    CColourSwatch* m_swatch = nullptr;
    std::map<int, QWidget*> m_spins;
    bool m_busy = false;
};

class CDialogArrangeOptions : public QDialog {
    Q_OBJECT
public:
    explicit CDialogArrangeOptions(QWidget* parent = nullptr);
    CArrangeOptions m_options;
    QRadioButton* Radio(int id) const { return m_radios.at(id); }
    void OnNext();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::map<int, QRadioButton*> m_radios;
    QButtonGroup* m_reference = nullptr;
    QButtonGroup* m_scaling = nullptr;
    QButtonGroup* m_align = nullptr;
};
