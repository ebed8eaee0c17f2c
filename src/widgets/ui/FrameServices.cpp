/*
 * Finds the frame by casting the widget's top-level window.
 */
#include "widgets/ui/FrameServices.h"

#include <QWidget>

CFrameServices* CFrameServices::Of(const QWidget* widget)
{
    return widget ? dynamic_cast<CFrameServices*>(widget->window()) : nullptr;
}
