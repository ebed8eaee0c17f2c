#pragma once
// Plugs the calculation panes built so far into the main frame's tool-pane cell: the bending
// pane (kind 0) and the drawn-figure pane (kind 6).

void RegisterCalcViews();
