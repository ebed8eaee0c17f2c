#pragma once
// CDialogAviMethod (dialog 285): how an AVI is written (AVI 1.0 or OpenDML AVI 2.0), whether
// 8-bit images go out as 24-bit RGB, and the playback rate.

#include "widgets/ui/AviDialogSupport.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;

class CDialogAviMethod : public QDialog {
    Q_OBJECT
public:
    explicit CDialogAviMethod(QWidget* parent = nullptr);

    bool UpdateData(bool save);
    // Enables the custom rate for "カスタム"; OpenDML always converts to RGB.
    void OnUpdate();

    // The batch conversion's use: shows the dialog with the current settings and, on OK,
    // stores them and sets the AVI playback rate. True on OK.
    static bool Ask(QWidget* parent);

    int m_nMethod = 0;  // 0 AVI 1.0, 1 OpenDML AVI 2.0
    int m_bConvertRgb = 1;
    int m_nRateChoice = 1;
    double m_dCustomRate = 30.0;

public slots:
    void accept() override;

protected:
    // The dialog's start: the fields go into the controls and the update runs.
    void showEvent(QShowEvent* event) override;

private:
    bool m_started = false;
    QButtonGroup* m_methodGroup;
    QCheckBox* m_convertRgb;
    avidialogs::RateChoiceControls m_rate;
};
