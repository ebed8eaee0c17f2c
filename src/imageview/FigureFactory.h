#pragma once
// The figure factory of the image view: turns a drawing tool into a new figure at the mouse
// points the view keeps (start: the press, end: the mouse now), with the tool's colour, the
// document's pen width and, for stamps and fixed tracing boxes, sizes from the parameters.
// Chain tools link the new point after the current point of their chain; the figure is not yet
// in the document (the release of the mouse registers it).

#include "figure/Vec2.h"
#include "image/Dib.h"

#include <memory>

class CElement;
class CZorvelDoc;

inline constexpr const char* kBadElementMessage = "Bad Element code";

struct FigureRequest {
    // The tool; 32908 stands for `currentTool`.
    int tool = 32908;
    int currentTool = 32908;
    Vec2 start{0.0, 0.0};
    Vec2 end{0.0, 0.0};
    bool stampMode = false;
    // The paint colour of the image tool bar (fill of the painted figures).
    COLORREF paintColor = 0;
};

// The new figure, or null: the capture tool and "None" make nothing, an id without a figure
// class shows "Bad Element code". May switch the document's active layer to the layer that
// holds the tool's kind and steps the profile and stereo colour indices.
std::unique_ptr<CElement> CreateFigure(CZorvelDoc& doc, const FigureRequest& request);
