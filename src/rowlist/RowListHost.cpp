/*
 * Gives the default pane kind from the shown pane switcher, or 0.
 */
#include "rowlist/RowListHost.h"

#include "shell/PaneSwitcher.h"

int CRowListHost::ToolPaneKind() const
{
    const CPaneSwitcher* switcher = ShownPaneSwitcher();
    return switcher ? switcher->Kind() : 0;
}
