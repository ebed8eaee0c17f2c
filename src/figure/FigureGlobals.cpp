/*
 * Initial values of the process-wide figure settings.
 */
#include "figure/FigureGlobals.h"

Vec2 ViewOrigin{0.0, 0.0};
double UnitScale = 1000.0;
double UnitScaleInverse = 0.001;
CElement* LastChainPoint = nullptr;
int ActiveLayer = 1;
int BlankImageMode = 0;
