/*
 * Registers a factory for each of the four calculation pane windows, keyed by tool-pane kind: 0
 * for the bending pane, 6 for drawn figures, 4 for swimming paths and 5 for stereo pairs. Each
 * factory returns a new view whose Qt parent is the widget passed in.
 */
#include "calc/ui/CalcViews.h"

#include "calc/ui/CalcView.h"
#include "calc/ui/CalcViewD.h"
#include "calc/ui/CalcViewM.h"
#include "calc/ui/CalcViewS.h"
#include "widgets/ui/ViewRegistry.h"

void RegisterCalcViews()
{
    RegisterToolPane(
        0, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* { return new CCalcView(doc, parent); });
    RegisterToolPane(6, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
        return new CCalcViewD(doc, parent);
    });
    RegisterToolPane(4, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
        return new CCalcViewM(doc, parent);
    });
    RegisterToolPane(5, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
        return new CCalcViewS(doc, parent);
    });
}
