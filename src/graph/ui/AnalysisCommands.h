#pragma once
// The image view's measurement commands (33031 .. 33037) and its FFT of the shown image (33115) on
// the map of the image view's own commands. The analysis object lives as long as the view;
// ImageViewAnalysis() gives it to the parts of the image view that reach the operations by key
// (ScanDensity, WalkRidge).

#include "graph/FigureAnalysis.h"

class CCommandMap;
class CCiliaViewLogic;
class CZorvelDoc;
class QWidget;

void RegisterFigureAnalysisCommands(CCommandMap& map, CZorvelDoc& doc, CCiliaViewLogic& view,
                                    QWidget* owner);
// The live image view's analysis; null while there is no image view.
CFigureAnalysis* ImageViewAnalysis();
