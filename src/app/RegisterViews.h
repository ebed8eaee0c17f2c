#pragma once
// The wiring of every area's views into the view registry (widgets/ui/ViewRegistry.h).

// Registers the views of every subsystem built so far, keeping those registered before (a
// test's own views).
void RegisterViews();
