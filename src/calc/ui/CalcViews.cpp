#include "calc/ui/CalcViews.h"

#include "app/ViewRegistry.h"
#include "calc/ui/CalcView.h"
#include "calc/ui/CalcViewD.h"

void RegisterCalcViews()
{
    RegisterToolPane(
        0, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* { return new CCalcView(doc, parent); });
    RegisterToolPane(6, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
        return new CCalcViewD(doc, parent);
    });
}
