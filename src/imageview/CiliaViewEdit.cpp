// CCiliaViewLogic: what the mouse and key handling adds to the view logic.

#include "imageview/CiliaViewLogic.h"

#include "document/ZorvelDoc.h"

void CCiliaViewLogic::ResetView(bool newImage)
{
    SetVisibleFigureLists(&m_doc.m_visibleFigures);
    m_edit->Discard();
    CZoomViewLogic::ResetView(newImage);
}

void CCiliaViewLogic::OnSelectMove()
{
    m_edit->SelectEditMode(kModeMove);
}
