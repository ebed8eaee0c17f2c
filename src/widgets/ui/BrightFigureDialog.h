#pragma once
// "輝度測定用図形": the figure brightness is measured with at tracked positions (one point or a
// circle of a radius), the image smoothing filter with its weight, and whether brightness is
// taken from the unconverted image. OK ("次へ") stores the choices in the program-wide
// settings; Cancel leaves them as they were.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

class CDialogBrightFigure : public QDialog {
    Q_OBJECT
public:
    explicit CDialogBrightFigure(QWidget* parent = nullptr);

    // The controls from the settings, then the enabling.
    void ShowSettings();
    // The enabling: the radius with the circle, the weight with the filter check.
    void UpdateEnabling();
    // Reads the controls with their range checks; false (after the message) keeps the dialog
    // open and the settings unchanged.
    bool StoreSettings();

    QButtonGroup* Figures() const { return m_figure; }
    QLineEdit* Radius() const { return m_radius; }
    QCheckBox* FilterCheck() const { return m_filter; }
    QLineEdit* Weight() const { return m_weight; }
    QCheckBox* OriginalCheck() const { return m_original; }

    void accept() override;

private:
    QButtonGroup* m_figure = nullptr;
    QLineEdit* m_radius = nullptr;
    QCheckBox* m_filter = nullptr;
    QLineEdit* m_weight = nullptr;
    QCheckBox* m_original = nullptr;
};
