/*
 * Builds a new drawing figure from a tool id and the two mouse points of a request. EntryOfTool
 * finds the tool's entry in the document and the layer that holds it, and CreateFigure may switch
 * the active layer to that layer. The pen colour comes from the entry and the pen width from the
 * document. A switch on the tool then picks the figure class. Stamps and fixed tracing figures
 * replace the end point with sizes from theProcessParams, chain tools link to the figure held in
 * the document's chain slot, and the stereo and profile tools take their colours from cyclic
 * palettes kept by the document.
 */
#include "imageview/FigureFactory.h"

#include "document/ParamRecord.h"
#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/BoxPaint.h"
#include "figure/BoxSelect.h"
#include "figure/ChainStereo.h"
#include "figure/Dot.h"
#include "figure/Ellipse.h"
#include "figure/EllipsePaint.h"
#include "figure/Hshape.h"
#include "figure/Line.h"
#include "figure/Tshape.h"
#include "platform/Ui.h"

#include <numbers>

namespace {

// The entry of a tool: one layer holds it, or the active layer's when both do.
ToolEntry* EntryOfTool(CZorvelDoc& doc, int tool, int& layer)
{
    // Box and ellipse sampling share one entry under ID_FIG_SAMPLING, so both tools use the same
    // colour and layer.
    const int kind =
        tool == ID_FIG_BOXSAMPLING || tool == ID_FIG_ELLIPSESAMPLING ? ID_FIG_SAMPLING : tool;
    ToolEntry* bmp = doc.FindToolEntry(kind, LAYER_BMP);
    ToolEntry* ref = doc.FindToolEntry(kind, LAYER_REF);
    // When both layers hold an entry, the active layer decides which one is used and the layer
    // stays as it is.
    if (bmp && ref) {
        layer = doc.m_nActiveLayer;
        return layer == LAYER_REF ? ref : bmp;
    }
    // With one entry, layer becomes that entry's layer; with none, it stays the active layer and
    // the result is null.
    layer = bmp ? LAYER_BMP : ref ? LAYER_REF : doc.m_nActiveLayer;
    return bmp ? bmp : ref;
}

COLORREF TakeColor(CustomColors& colors, CCyclicIndex& index)
{
    // The index is read through PostIncrement, so the palette advances on every call; an index
    // outside the palette gives colour 0 instead of reading past its end.
    const int i = index.PostIncrement();
    return i >= 0 && i < static_cast<int>(colors.size()) ? colors[static_cast<std::size_t>(i)] : 0;
}

CElement* ChainEnd(CZorvelDoc& doc, int kind, int layer)
{
    // A null slot gives a null previous point, so the new chain figure starts unlinked.
    CElement** slot = doc.GetChainSlot(kind, layer);
    return slot ? *slot : nullptr;
}

}  // namespace

std::unique_ptr<CElement> CreateFigure(CZorvelDoc& doc, const FigureRequest& request)
{
    // ID_FIG_NONE in the request means the current tool is used.
    const int tool = request.tool == ID_FIG_NONE ? request.currentTool : request.tool;
    int layer = doc.m_nActiveLayer;
    ToolEntry* entry = EntryOfTool(doc, tool, layer);
    // The layer is switched only when an entry was found, so a tool with no entry on any layer
    // keeps the active layer.
    if (entry && layer != doc.m_nActiveLayer)
        doc.SetActiveLayer(layer);
    // Without an entry the pen colour falls back to 0.
    const COLORREF pen = entry ? entry->color : 0;
    const int width = doc.m_nPenWidth;
    const COLORREF paint = request.paintColor;
    const Vec2 s = request.start;
    Vec2 e = request.end;
    const double x1 = s.real(), y1 = s.imag();
    // Half sizes are (vertical, horizontal) in image points.
    auto halfOf = [&](double height, double widthValue) {
        return s + Vec2(height / 2.0, widthValue / 2.0);
    };
    const CProcessParams& p = theProcessParams;
    // ref picks the _ref set of stamp sizes and angles below.
    const bool ref = layer == LAYER_REF;

    switch (tool) {
        case 32830:  // the capture tool
        case ID_FIG_NONE:
            return nullptr;
        case ID_FIG_DOT:
            return std::make_unique<CDot>(x1, y1, pen, width);
        case ID_FIG_LINE:
            return std::make_unique<CLine>(x1, y1, e.real(), e.imag(), pen, width);
        case ID_FIG_BOX:
        case ID_FIG_ELLIPSE: {
            const bool box = tool == ID_FIG_BOX;
            double angle = 0.0;
            // In stamp mode the dragged end point is ignored and e becomes start plus half the
            // stamp height and width: height 40 and width 20 at start (100, 50) give e = (120,
            // 60).
            if (request.stampMode) {
                if (box) {
                    e = ref ? halfOf(p.box_stamp_height_ref, p.box_stamp_width_ref)
                            : halfOf(p.box_stamp_height, p.box_stamp_width);
                    angle = ref ? p.box_stamp_angle_ref : p.box_stamp_angle;
                } else {
                    e = ref ? halfOf(p.ellipse_stamp_height_ref, p.ellipse_stamp_width_ref)
                            : halfOf(p.ellipse_stamp_height, p.ellipse_stamp_width);
                    angle = ref ? p.ellipse_stamp_angle_ref : p.ellipse_stamp_angle;
                }
            }
            std::unique_ptr<CElement> figure;
            if (box)
                figure = std::make_unique<CBox>(x1, y1, e.real(), e.imag(), pen, width);
            else
                figure = std::make_unique<CEllipse>(x1, y1, e.real(), e.imag(), pen, width);
            // The angle is set only in stamp mode, so dragged boxes and ellipses keep the angle
            // their constructor gives.
            if (request.stampMode)
                figure->SetAngle(angle);
            return figure;
        }
        case ID_FIG_BXPAINT:
            return std::make_unique<CBoxPaint>(x1, y1, e.real(), e.imag(), pen, width, paint);
        case ID_FIG_ELPAINT:
            return std::make_unique<CEllipsePaint>(x1, y1, e.real(), e.imag(), pen, width, paint);
        case ID_FIG_CHAIN:
            return std::make_unique<CChain>(x1, y1, pen, width, ChainEnd(doc, tool, layer));
        case ID_FIG_TSHAPE:
            return std::make_unique<CTshape>(x1, y1, e.real(), e.imag(), pen, width);
        case ID_FIG_HSHAPE:
            return std::make_unique<CHshape>(x1, y1, e.real(), e.imag(), pen, width);
        case ID_FIG_SCALE:
            return std::make_unique<CHshapeScale>(x1, y1, e.real(), e.imag(), pen, width);
        case ID_FIG_LREF:
            return std::make_unique<CLineRef>(x1, y1, e.real(), e.imag(), pen, width);
        case ID_FIG_TREF:
            return std::make_unique<CTshapeRef>(x1, y1, e.real(), e.imag(), pen, width);
        case ID_FIG_DEND:
            return std::make_unique<CDotEnd>(x1, y1, pen, width);
        case ID_FIG_BXPAINTSMPL:
            return std::make_unique<CBoxPaintSmpl>(x1, y1, e.real(), e.imag(), pen, width, paint);
        case ID_FIG_ELPAINTSMPL:
            return std::make_unique<CEllipsePaintSmpl>(x1, y1, e.real(), e.imag(), pen, width,
                                                       paint);
        case ID_FIG_BXPAINTVAL: {
            auto figure =
                std::make_unique<CBoxPaintVal>(x1, y1, e.real(), e.imag(), pen, width, paint);
            // SetColor is called again with the paint colour after construction.
            figure->SetColor(paint);
            return figure;
        }
        case ID_FIG_ELPAINTVAL: {
            auto figure =
                std::make_unique<CEllipsePaintVal>(x1, y1, e.real(), e.imag(), pen, width, paint);
            figure->SetColor(paint);
            return figure;
        }
        case ID_FIG_COSCON:
            return std::make_unique<CChainOscon>(x1, y1, pen, width, ChainEnd(doc, tool, layer));
        case ID_FIG_CBASE:
            return std::make_unique<CChainBase>(x1, y1, pen, width, ChainEnd(doc, tool, layer));
        case ID_FIG_CRESTART:
            return std::make_unique<CChainRestart>(x1, y1, pen, width, ChainEnd(doc, tool, layer));
        case ID_FIG_CGUIDE:
            return std::make_unique<CChainGuide>(x1, y1, pen, width, ChainEnd(doc, tool, layer));
        case ID_FIG_CTRACE:
            return std::make_unique<CChainTrace>(x1, y1, pen, width, ChainEnd(doc, tool, layer));
        case ID_FIG_CSTEREO: {
            // Each stereo pair takes the next stereo palette colour as its fill, which steps the
            // document's stereo index.
            const COLORREF stereo = TakeColor(doc.m_stereoColors, doc.m_stereoColorIndex);
            // The end point is (x1, e.imag()), so only the second coordinate of the drag is used.
            auto pair = std::make_unique<CChainStereo>(x1, y1, x1, e.imag(), pen, width,
                                                       ChainEnd(doc, tool, layer));
            // Vertical, with a length that keeps the sign of the horizontal offset.
            pair->SetAngle(std::numbers::pi / 2);
            pair->SetLength(e.imag() - y1);
            pair->SetFillColor(stereo);
            return pair;
        }
        case ID_FIG_BXPROFILE: {
            // The profile box draws in the next profile palette colour and writes it back to the
            // tool entry, so the entry's colour follows the last profile created.
            COLORREF color = TakeColor(doc.m_profileColors, doc.m_profileColorIndex);
            if (entry)
                entry->color = color;
            return std::make_unique<CBoxProfile>(x1, y1, e.real(), e.imag(), color, width);
        }
        case ID_FIG_ELHIST:
            return std::make_unique<CEllipseHist>(x1, y1, e.real(), e.imag(), pen, width);
        case ID_FIG_LFFT:
            return std::make_unique<CLineFFT>(x1, y1, e.real(), e.imag(), pen, width);
        case ID_FIG_LPEAK:
            return std::make_unique<CLinePeak>(x1, y1, e.real(), e.imag(), pen, width);
        case ID_FIG_TREFREF:
            return std::make_unique<CTshapeRefRef>(x1, y1, e.real(), e.imag(), pen, width);
        case ID_FIG_BOXSELECT:
            return std::make_unique<CBoxSelect>(x1, y1, e.real(), e.imag(), pen, width);
        case ID_FIG_BOXTRACE:
        case ID_FIG_ELLIPSETRACE: {
            // With box_trace_fixed, both trace kinds use the stored trace height and width around
            // the start point instead of the drag.
            if (p.box_trace_fixed)
                e = halfOf(p.box_trace_height, p.box_trace_width);
            if (tool == ID_FIG_BOXTRACE)
                return std::make_unique<CBoxTrace>(x1, y1, e.real(), e.imag(), pen, width);
            return std::make_unique<CEllipseTrace>(x1, y1, e.real(), e.imag(), pen, width);
        }
        case ID_FIG_BOXSAMPLING:
            return std::make_unique<CBoxSampling>(x1, y1, e.real(), e.imag(), pen, width);
        case ID_FIG_ELLIPSESAMPLING:
            return std::make_unique<CEllipseSampling>(x1, y1, e.real(), e.imag(), pen, width);
        default:
            // Any tool id without a case here shows kBadElementMessage and yields no figure.
            platform::MessageBox(kBadElementMessage);
            return nullptr;
    }
}
