#pragma once
// The stereo-pair pane without its window (tool-pane kind 5): every checked "*Stereo_nnnnn"
// row holds one object seen in two views of an image, and becomes x, y and z coordinates at
// the tilt angle between the views (angle_pair).

#include "calc/CalcV.h"

// Control ids of the stereo pane's form.
enum StereoControl : int {
    IDC_STEREO_ANGLE = 1186,
};

class CStereoPane : public CCalcV {
public:
    CStereoPane();

    // HINT_CALCS_PANE_LOAD loads the pane; every hint then goes to the base.
    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;
    void LoadPane();

    void OnSelectTraced();  // 1050
    void OnCalculate();     // 1033 "計算"

    // 1 when columns were made; 0 after a message. Rows of an odd point count are left out
    // and reported (count and first number); when no row is left nothing is written.
    int Calculate(CalcColumnList& columns) override;
};
