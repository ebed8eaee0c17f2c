/*
 * Turns mouse presses, moves, releases, keys and menu commands on the image view into figure
 * edits, tool and edit-mode changes, and playback of the document's rows. A press either takes
 * hold of a picked figure (erase, repaint, copy-and-move or plain edit, the last three recording
 * undo) or starts a rubber figure that the controller owns until the release registers it. Moves
 * drag the held figure by the edit mode, and the release hands it back and restores the tool. Most
 * entry points first call ValidateFigures, since the view's picked and edited figure pointers can
 * outlive the document's figures.
 */
#include "imageview/ImageEditController.h"

#include "document/ParamRecord.h"
#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "figure/Dot.h"
#include "image/MovieReader.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/FigureFactory.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <chrono>
#include <cmath>
#include <span>

namespace {

// A surface whose device points are its logical points; it draws nothing. Handle positions
// are computed on it.
class CLogicalSurface : public CDrawSurface {
public:
    // Keeps the selection so a figure can put back the previous pen as on a drawing surface; the
    // drawing calls below do nothing.
    bool SelectPen(const DrawPen& pen, DrawPen& previous) override
    {
        previous = m_pen;
        m_pen = pen;
        return true;
    }
    bool SelectBrush(const DrawBrush& brush, DrawBrush& previous) override
    {
        previous = m_brush;
        m_brush = brush;
        return true;
    }
    void SetTransparentBackground(bool) override {}
    bool IsXorMode() const override { return false; }
    void MoveTo(ViewPoint) override {}
    void LineTo(ViewPoint) override {}
    void Polygon(const ViewPoint*, int) override {}
    void Ellipse(const ViewRect&) override {}
    void Rectangle(const ViewRect&) override {}
    void SetPixel(ViewPoint, COLORREF) override {}
    // Identity mapping: handle rectangles come out in the same logical points as the mouse
    // positions they are tested against.
    ViewPoint LogicalToDevice(ViewPoint p) const override { return p; }
    ViewPoint DeviceToLogical(ViewPoint p) const override { return p; }

private:
    DrawPen m_pen;
    DrawBrush m_brush;
};

// SetBars falls back to this object on null, so m_bars always points at something and no call
// needs a null check.
CImageViewBars g_noBars;

std::uint32_t SteadyMs()
{
    using namespace std::chrono;
    // Milliseconds of the steady clock cut to 32 bits. Differences of two readings, taken in
    // unsigned arithmetic as the callers do, stay right across the wrap.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The edit mode a figure shows its handle in while the capture tool is current.
int DisplayModeOf(const CElement& figure, int editMode)
{
    // Dots and chain points that are not lines show only the move handle. Chains that are lines
    // show the move handle in edit modes 2, 6, 9 and 10, and the horizontal-expand handle
    // otherwise. Any other figure keeps the current mode.
    if ((figure.IsDot() || figure.IsChain()) && !figure.IsLine())
        return EDIT_MOVE;
    if (figure.IsChain())
        return editMode == 2 || editMode == 6 || editMode == 9 || editMode == 10 ? EDIT_MOVE
                                                                                 : EDIT_H_EXPAND;
    return editMode;
}

bool Inside(const ViewRect& r, ViewPoint p)
{
    // Half-open test: a point on r.right or r.bottom is outside.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The drag mode of a press: point kinds and Copy&Move move, the stereo chain moves or pulls.
int DragModeFor(int tool, int editMode)
{
    // Example: the stereo chain in a rotate mode drags as kDragStereo, but in Repaint or Copy&Move
    // it is moved.
    if (IsPointKind(tool))
        return kModeMove;
    if (editMode == kModeCopyMove)
        return kModeMove;
    if (tool == ID_FIG_CSTEREO)
        return editMode == kModeMove || editMode == kModeRepaint || editMode == kModeCopyMove
                   ? kModeMove
                   : kDragStereo;
    return editMode;
}

}  // namespace

bool IsPointKind(int kind)
{
    // These kinds are placed by a single click: OnLButtonDown makes their figure on the press
    // itself instead of waiting for a drag.
    switch (kind) {
        case ID_FIG_DOT:
        case ID_FIG_CHAIN:
        case ID_FIG_DEND:
        case ID_FIG_COSCON:
        case ID_FIG_CBASE:
        case ID_FIG_CRESTART:
        case ID_FIG_CGUIDE:
        case ID_FIG_CTRACE:
            return true;
        default:
            return false;
    }
}

int DragStyleOfTool(int id)
{
    // Point kinds give 2 and the stereo chain 4. The line chain, no tool, and ids outside
    // ID_FIG_DOT .. ID_FIG_ELLIPSESAMPLING give 0, and every other figure tool gives 1.
    // OnToolCommand uses the result as the edit mode and turns 0 into no tool.
    if (IsPointKind(id))
        return 2;
    if (id == ID_FIG_CSTEREO)
        return 4;
    if (id == ID_FIG_LCHAIN || id == ID_FIG_NONE || id < ID_FIG_DOT || id > ID_FIG_ELLIPSESAMPLING)
        return 0;
    return 1;
}

int ToolOfCommand(int id, bool& stamp)
{
    // The four stamp commands map onto the plain Ellipse or Box tool with stamp set; every other
    // id is its own tool and leaves stamp false.
    stamp = false;
    switch (id) {
        case ID_FIG_ELLIPSESTAMP:
        case ID_FIG_ELLIPSESTAMPR:
            stamp = true;
            return ID_FIG_ELLIPSE;
        case ID_FIG_BOXSTAMP:
        case ID_FIG_BOXSTAMPR:
            stamp = true;
            return ID_FIG_BOX;
        default:
            return id;
    }
}

// Starts with the fallback bars, the steady clock as time source and its own logical surface for
// handle geometry; the document is the view's.
CImageEditController::CImageEditController(CCiliaViewLogic& view)
    : m_view(view),
      m_doc(view.Doc()),
      m_bars(&g_noBars),
      m_clock(SteadyMs),
      m_surface(std::make_unique<CLogicalSurface>())
{
}

CImageEditController::~CImageEditController() = default;

void CImageEditController::SetBars(CImageViewBars* bars)
{
    m_bars = bars ? bars : &g_noBars;
}

CDrawSurface& CImageEditController::Surface()
{
    return *m_surface;
}

Vec2 CImageEditController::ImagePoint(ViewPoint logical) const
{
    return ViewToImage(logical, m_view.Zoom());
}

// Looks the pointer up in every figure list of the bitmap and reference layers, true as soon as
// one holds it.
bool CImageEditController::HoldsFigure(const CElement* figure) const
{
    if (!figure)
        return false;
    for (const CFigureList& list : m_doc.m_bmpFigures)
        if (list.Contains(figure))
            return true;
    for (const CFigureList& list : m_doc.m_refFigures)
        if (list.Contains(figure))
            return true;
    return false;
}

void CImageEditController::ValidateFigures()
{
    // Figures go with unloads, undo and clearing; what the view names must still be there.
    if (m_view.m_pPickedFigure && !HoldsFigure(m_view.m_pPickedFigure))
        m_view.m_pPickedFigure = nullptr;
    if (m_view.m_pEditFigure) {
        // A rubber figure the controller still owns is in no document list yet, so failing the
        // lookup must not drop it.
        const bool own = m_newFigure && m_view.m_pEditFigure == m_newFigure.get();
        if (!own && !HoldsFigure(m_view.m_pEditFigure)) {
            m_view.m_pEditFigure = nullptr;
            m_view.m_bNewFigure = 0;
        }
    }
    // Once the view edits anything else, the owned rubber figure is freed.
    if (m_newFigure && m_view.m_pEditFigure != m_newFigure.get())
        m_newFigure.reset();
}

void CImageEditController::Discard()
{
    // Frees any unregistered rubber figure and clears every view pointer to a figure before the
    // mouse capture ends.
    m_newFigure.reset();
    m_view.m_pEditFigure = nullptr;
    m_view.m_pPickedFigure = nullptr;
    m_view.m_bNewFigure = 0;
    ReleaseCapture();
}

void CImageEditController::ReleaseCapture()
{
    m_bCapture = false;
    m_view.Host().ReleaseMouse();
}

void CImageEditController::InvalidateFigure(const CElement* figure, bool dragging)
{
    // dragging selects the rectangle of a figure being dragged; a null figure repaints nothing.
    if (figure)
        m_view.Host().InvalidateLogical(figure->GetInvalidRect(m_view.Zoom(), dragging ? 1 : 0),
                                        false);
}

COLORREF CImageEditController::PixelAt(ViewPoint logical) const
{
    // The host is first asked for the pixel as shown, with the point made scroll-relative. Only
    // when it has none is the displayed image read at the matching image point.
    const ViewPoint scroll = m_view.Host().ScrollPosition();
    COLORREF shown = 0;
    if (m_view.Host().ShownPixel({logical.x - scroll.x, logical.y - scroll.y}, shown))
        return shown;
    return ImagePixelAt(ImagePoint(logical));
}

COLORREF CImageEditController::ImagePixelAt(Vec2 image) const
{
    const CDib* shown = m_view.GetDisplayedImage();
    if (!shown || !shown->IsAddressable())
        return 0;
    // Rows come from real() and columns from imag(), each rounded to the nearest, e.g. (2.5, 3.4)
    // reads row 3, column 3.
    const int row = FloorToInt(image.real() + 0.5);
    const int column = FloorToInt(image.imag() + 0.5);
    // A point outside the image, like a missing or non-addressable image, gives 0.
    if (row < 0 || column < 0 || row >= shown->GetHeight() || column >= shown->GetWidth())
        return 0;
    const std::uint8_t* p = shown->RowPtr(row);
    std::uint8_t b = 0, g = 0, r = 0;
    switch (shown->GetBitCount()) {
        case 8: {
            // An 8-bit image is read through its colour table; with no table the result is 0.
            const RGBQUAD* table = shown->GetColorTable();
            if (!table)
                return 0;
            const RGBQUAD& c = table[p[column]];
            b = c.rgbBlue, g = c.rgbGreen, r = c.rgbRed;
            break;
        }
        case 24:
            // 24- and 32-bit rows hold blue, green, red per pixel; only the stride of 3 or 4 bytes
            // differs.
            b = p[3 * column], g = p[3 * column + 1], r = p[3 * column + 2];
            break;
        case 32:
            b = p[4 * column], g = p[4 * column + 1], r = p[4 * column + 2];
            break;
        default:
            return 0;
    }
    // Packed with red in the low byte, then green, then blue, the COLORREF layout that
    // FigureStatusText unpacks.
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}

// ----- picking -------------------------------------------------------------------------------

CElement* CImageEditController::HitTestHandle(ViewPoint logical)
{
    // With no visible figure lists nothing can be hit.
    const FigureList* figures = m_view.GetVisibleFigureLists();
    if (!figures)
        return nullptr;
    const double z = m_view.Zoom();
    // Walks the list from its end, so a later figure wins over an earlier one whose handle lies at
    // the same place.
    for (auto it = figures->rbegin(); it != figures->rend(); ++it) {
        CElement* figure = *it;
        if (!figure)
            continue;
        // With the capture tool in an edit mode, each figure is set to the mode it shows its
        // handle in before its handle rectangle is asked for. This changes the figures' edit mode
        // as a side effect of hit testing.
        if (m_view.m_nTool == ID_TOOL_CAPTURE && m_view.m_nEditMode)
            figure->SetEditMode(DisplayModeOf(*figure, m_view.m_nEditMode));
        ViewPoint handle;
        if (Inside(figure->GetHandleRect(Surface(), z, handle), logical))
            return figure;
    }
    return nullptr;
}

ViewPoint CImageEditController::HandlePointOf(CElement* figure)
{
    if (!figure)
        return {};
    if (m_view.m_nTool == ID_TOOL_CAPTURE && m_view.m_nEditMode)
        figure->SetEditMode(DisplayModeOf(*figure, m_view.m_nEditMode));
    ViewPoint handle;
    const ViewRect r = figure->GetHandleRect(Surface(), m_view.Zoom(), handle);
    // The centre of the handle rectangle, with right and bottom exclusive, e.g. left 10, right 15
    // gives (10 + 15 - 1) / 2 = 12.
    return {(r.left + r.right - 1) / 2, (r.top + r.bottom - 1) / 2};
}

CElement* CImageEditController::FigureUnderMouse() const
{
    // The figure under edit wins over the hovered one.
    return m_view.m_pEditFigure ? m_view.m_pEditFigure : m_view.m_pPickedFigure;
}

ViewPoint CImageEditController::HandlePoint() const
{
    return m_view.m_ptHandle;
}

// ----- press ---------------------------------------------------------------------------------

int CImageEditController::BeginRubberFigure()
{
    // The request spans from the press point to the current mouse point in image coordinates.
    FigureRequest request;
    request.tool = ID_FIG_NONE;
    request.currentTool = m_view.m_nTool;
    request.start = m_view.m_ptDown;
    request.end = m_view.m_ptMouse;
    request.stampMode = m_view.m_bStampMode != 0;
    // The paint colour is read fresh from the bars and kept in the view as well as in the request.
    m_view.m_crPaint = m_bars->GetPaintColor();
    request.paintColor = m_view.m_crPaint;
    m_newFigure = CreateFigure(m_doc, request);
    // No figure made: the capture ends, and 0 tells the caller no new figure is under edit.
    if (!m_newFigure) {
        ReleaseCapture();
        return 0;
    }
    // The controller keeps ownership in m_newFigure; the view only points at it until the release
    // registers it.
    m_view.m_pEditFigure = m_newFigure.get();
    InvalidateFigure(m_view.m_pEditFigure, true);
    return 1;
}

void CImageEditController::TakeHold(CElement* figure)
{
    // The pointer goes onto the handle of the drag's mode, and the next move starts the edit
    // there (the view draws the figure under edit on top of the others).
    m_view.m_pEditFigure = figure;
    const int mode = m_view.m_nEditMode;
    // A drag mode outside kModeExpand .. kModeVExpand is shown as EDIT_EXPAND for the snap; the
    // first captured move later sets the figure to the drag mode itself.
    figure->SetEditMode(mode >= kModeExpand && mode <= kModeVExpand ? mode : EDIT_EXPAND);
    NoteSnap(m_view.SnapCursorToHandle(Surface(), false));
    m_bCapture = true;
}

void CImageEditController::RestartEditAtHandle()
{
    // The pointer jumps onto the new mode's handle; the next move takes hold of it there.
    CElement* figure = m_view.m_pEditFigure;
    if (!figure)
        return;
    // Invalidated before and after the mode change, since the handle, and with it the figure's
    // invalid rectangle, may move with the mode.
    InvalidateFigure(figure, true);
    figure->SetEditMode(m_view.m_nEditMode);
    NoteSnap(m_view.SnapCursorToHandle(Surface(), false));
    figure->SetEditMode(m_view.m_nEditMode);
    InvalidateFigure(figure, true);
}

void CImageEditController::NoteSnap(bool onHandle)
{
    // The move that brings the pointer onto the handle is the snap's own: it changes nothing,
    // and the edit starts from the handle.
    m_snappedOnHandle = onHandle;
    // m_cursorPut remembers where the pointer was put, so OnMouseMove can recognise the move that
    // arrives there.
    if (onHandle)
        m_cursorPut = m_view.m_ptHandle;
    // 1 marks that such an arriving move is expected; 0 clears any earlier expectation.
    m_view.m_nMoveState = onHandle ? 1 : 0;
}

void CImageEditController::OnLButtonDown(ViewPoint logical, EditMods mods)
{
    // Every press starts from a clean grab: no snap, zero offset, nothing selected in the bars,
    // and press and mouse points both at the press in image coordinates.
    ValidateFigures();
    m_view.m_bCursorSnapped = 0;
    m_snappedOnHandle = false;
    m_grab = Vec2(0.0, 0.0);
    m_bars->SelectFigure(nullptr);
    m_view.m_ptDown = ImagePoint(logical);
    m_view.m_ptMouse = m_view.m_ptDown;
    // With the capture tool and no figure already under edit, the press picks the figure whose
    // handle lies under it.
    if (m_view.m_nTool == ID_TOOL_CAPTURE && !m_view.m_pEditFigure)
        m_view.m_pPickedFigure = HitTestHandle(logical);

    if (CElement* picked = m_view.m_pPickedFigure) {
        // Starts at the active layer and is passed to FindFigureList by reference to name the
        // layer holding the picked figure; the undo and tool-entry lookups use it.
        int found = m_doc.m_nActiveLayer;
        m_doc.FindFigureList(picked, found);
        bool erased = false;
        CElement* held = nullptr;
        switch (m_view.m_nEditMode) {
            case kModeErase:
                // Erase removes the figure, or cuts a chain after it with shift, and leaves
                // nothing to hold.
                erased = EraseFigure(0, mods.shift) != 0;
                break;
            case kModeRepaint: {
                if (ToolEntry* entry = m_doc.FindToolEntry(picked->GetKind(), found)) {
                    if (entry->selectOnAdd)
                        entry->selected = 1;
                    m_doc.Host().UpdateKind(*entry);
                    m_doc.SelectDustRemovalKinds(entry);
                }
                if (m_doc.m_nActiveLayer != found)
                    m_doc.SetActiveLayer(found);
                // Undo gets a clone taken before the colour changes, next to the figure itself.
                m_doc.PushUndoRecord(m_doc.GetUndoList(found), UNDO_CHANGED, picked->GetKind(),
                                     nullptr, picked->Clone(), picked, nullptr);
                picked->SetColor(m_bars->GetPaintColor());
                m_doc.UpdateAllViews(nullptr, HINT_REDRAW_FIGURE, picked);
                // The tool before the repaint is remembered for RestoreTool at the release.
                m_view.m_nPrevTool = m_view.m_nTool;
                break;
            }
            case kModeCopyMove: {
                std::unique_ptr<CElement> copy = picked->CloneAfter();
                // A failed copy clears every figure pointer, and the press ends with the capture
                // flag not set.
                if (!copy) {
                    m_view.m_pEditFigure = nullptr;
                    m_view.m_bNewFigure = 0;
                    m_view.m_pPickedFigure = nullptr;
                    return;
                }
                // Each copied BxProfile takes the next profile colour; an index outside the
                // palette leaves the colour as cloned.
                if (copy->GetKind() == ID_FIG_BXPROFILE) {
                    const int i = m_doc.m_profileColorIndex.PreIncrement();
                    if (i >= 0 && i < static_cast<int>(m_doc.m_profileColors.size()))
                        copy->SetPenColor(m_doc.m_profileColors[static_cast<std::size_t>(i)]);
                }
                const int kind = copy->GetKind();
                // The copy is moved into RegisterFigure; a null result means nothing is held and
                // the press ends.
                CElement* registered = m_doc.RegisterFigure(std::move(copy), 1, 1);
                if (!registered) {
                    m_view.m_pPickedFigure = nullptr;
                    return;
                }
                m_view.m_bNewFigure = 0;
                m_view.m_nPrevTool = m_view.m_nTool;
                // The tool becomes the copy's kind, so the drag that follows moves the copy while
                // the original stays.
                m_view.m_nTool = kind;
                m_doc.UpdateAllViews(nullptr, HINT_REDRAW_FIGURE, registered);
                held = registered;
                break;
            }
            default: {
                // Any other mode makes the picked figure's kind the tool, selects its tool entry
                // and records the figure before the edit for undo.
                const int kind = picked->GetKind();
                m_view.m_nTool = kind;
                int layer = found;
                if (ToolEntry* entry = m_doc.FindToolEntry(kind, layer)) {
                    if (entry->selectOnAdd && !entry->selected)
                        entry->selected = 1;
                    m_doc.Host().UpdateKind(*entry);
                    m_doc.SelectDustRemovalKinds(entry);
                }
                m_doc.PushUndoRecord(m_doc.GetUndoList(layer), UNDO_CHANGED, kind, nullptr,
                                     picked->Clone(), picked, nullptr);
                m_doc.UpdateAllViews(nullptr, HINT_REDRAW_FIGURE, picked);
                held = picked;
                break;
            }
        }
        m_view.m_pPickedFigure = nullptr;
        // m_nDragState keeps the capture mode to go back to at the release, while the edit mode
        // becomes the drag mode of the now-current tool.
        m_view.m_nDragState = m_view.m_nEditMode;
        m_view.m_nEditMode = DragModeFor(m_view.m_nTool, m_view.m_nEditMode);
        if (held)
            TakeHold(held);
        // After an erase the whole view repaints and the capture mode returns at once, since no
        // drag follows.
        if (erased) {
            m_view.Host().Invalidate(true);
            m_view.m_nEditMode = m_view.m_nDragState;
        }
        return;
    }

    if (m_view.m_nEditMode == kModeEyeDrop) {
        // The eyedropper takes the colour as shown under the press.
        m_bars->SetPaintColor(PixelAt(logical));
        return;
    }
    if (m_view.m_nTool == ID_FIG_NONE || m_view.m_nTool == ID_TOOL_EYEDROP)
        return;
    const int tool = m_view.m_nTool;
    // A press places a figure at once for point kinds, for trace boxes and ellipses of fixed size,
    // and for boxes and ellipses in stamp mode. Other tools only capture here, and their first
    // captured move makes the rubber figure.
    const bool click = IsPointKind(tool) ||
                       ((tool == ID_FIG_BOXTRACE || tool == ID_FIG_ELLIPSETRACE) &&
                        theProcessParams.box_trace_fixed) ||
                       ((tool == ID_FIG_BOX || tool == ID_FIG_ELLIPSE) && m_view.m_bStampMode);
    m_view.m_nDragState = m_view.m_nEditMode;
    m_bCapture = true;
    if (click) {
        m_view.m_nEditMode = kModeMove;
        m_view.m_ptLast = m_view.m_ptDown;
        m_view.m_bNewFigure = BeginRubberFigure();
        // If creation failed, the edit mode goes back to the one before the press.
        if (!m_view.m_bNewFigure)
            m_view.m_nEditMode = m_view.m_nDragState;
    }
}

// ----- move ----------------------------------------------------------------------------------

void CImageEditController::OnMouseMove(ViewPoint logical, EditMods mods)
{
    ValidateFigures();
    if (m_view.m_nMoveState) {
        // The move of the pointer put on the handle changes nothing; any other is the user's.
        m_view.m_nMoveState = 0;
        // Only a move landing exactly on m_cursorPut during a capture is skipped; the flag is
        // cleared by any move.
        if (logical == m_cursorPut && m_bCapture)
            return;
    }
    m_view.m_ptCursor = ImagePoint(logical);
    m_view.m_crCursor = PixelAt(logical);
    m_bars->ShowCursorPixel(m_view.m_ptCursor, m_view.ImageWidth(), m_view.ImageHeight(),
                            m_view.m_crCursor);
    int intensity = -1;
    // With 16-bit samples, the raw sample at the nearest pixel is shown; otherwise -1 goes to the
    // bars.
    if (const CDib* source = m_view.GetSourceImage(); source && source->GetSamples16()) {
        const int i = FloorToInt(m_view.m_ptCursor.real() + 0.5);
        const int j = FloorToInt(m_view.m_ptCursor.imag() + 0.5);
        if (i >= 0 && i < source->GetHeight() && j >= 0 && j < source->GetWidth())
            intensity = source->Row16(i)[j];
    }
    m_bars->ShowIntensity(intensity, m_view.m_crCursor);

    if (m_bCapture) {
        // A captured move without the left button down is taken as the release.
        if (!mods.left) {
            OnLButtonUp(logical, {});
            return;
        }
        m_view.m_ptMouse = m_view.m_ptCursor;
        CElement* figure = m_view.m_pEditFigure;
        if (!figure) {
            // Tools that wait for a drag make their rubber figure on the first captured move;
            // nothing is dragged on that move.
            m_view.m_bNewFigure = BeginRubberFigure();
            return;
        }
        // The old place and the new one are repainted; nothing else.
        InvalidateFigure(figure, true);
        const double z = m_view.Zoom();
        const int mode = m_view.m_nEditMode;
        bool step = true;
        if (m_view.m_bCursorSnapped) {
            // The edit (re)starts from the pointer: on the handle where the snap put it there,
            // else where it is, the handle then pulled by the mouse's movement. Only a move away
            // from the handle the pointer was put on changes the figure now.
            m_view.m_bCursorSnapped = 0;
            const Vec2 from = m_snappedOnHandle ? ImagePoint(m_cursorPut) : m_view.m_ptMouse;
            step = m_snappedOnHandle && logical != m_cursorPut;
            m_snappedOnHandle = false;
            figure->SetEditMode(mode);
            if (mode == kModeMove)
                m_view.m_ptLast = from;
            else if (mode == kModeRotate)
                figure->BeginRotate();
            ViewPoint handle;
            figure->GetHandleRect(Surface(), z, handle);
            // m_grab is the handle's offset from the start point, so later targets keep the handle
            // at that distance from the mouse; e.g. a handle at (10, 20) and a start at (12, 20)
            // give (-2, 0).
            m_grab = ViewToImage(handle, z) - from;
        }
        if (step) {
            // target is where the handle should go: the mouse point plus the grab offset.
            const Vec2 target = m_view.m_ptMouse + m_grab;
            switch (mode) {
                case kModeMove: {
                    // Move applies only the change since the last move and shifts the press point
                    // by the same amount.
                    const Vec2 d = m_view.m_ptMouse - m_view.m_ptLast;
                    m_view.m_ptDown += d;
                    m_view.m_ptLast = m_view.m_ptMouse;
                    figure->MoveBy(d.real(), d.imag());
                    break;
                }
                case kModeRotate:
                    figure->RotateTo(target.real(), target.imag());
                    break;
                default:
                    figure->DragHandleTo(target.real(), target.imag());
                    break;
            }
        }
        InvalidateFigure(figure, true);
        ViewPoint handle;
        figure->GetHandleRect(Surface(), z, handle);
        m_view.m_ptHandle = handle;
        // Where the handle cannot follow the mouse (one axis only, or a square), the pointer is
        // put back on it; where the platform refuses, the next move pulls the handle on from
        // where it stopped all the same.
        if (mode == kModeHExpand || mode == kModeVExpand || (mode == kModeExpand && mods.shift)) {
            // The host works in scroll-relative points, so the scroll position is taken off the
            // handle.
            const ViewPoint scroll = m_view.Host().ScrollPosition();
            if (m_view.Host().PutCursorOn({handle.x - scroll.x, handle.y - scroll.y})) {
                // After a successful put the pointer sits on the handle: the offset is zero and
                // the arriving move is flagged so it changes nothing.
                m_grab = Vec2(0.0, 0.0);
                m_cursorPut = handle;
                m_view.m_nMoveState = 1;
            } else {
                // The pointer stayed; the offset is measured again so the next move pulls the
                // handle from where it is without a jump.
                m_grab = ViewToImage(handle, z) - m_view.m_ptMouse;
            }
        }
    } else if (m_view.m_nTool == ID_TOOL_CAPTURE) {
        // Without a capture, the capture tool only tracks whose handle is under the pointer,
        // repainting the old and the new pick when they differ.
        CElement* hit = HitTestHandle(logical);
        if (hit != m_view.m_pPickedFigure) {
            if (CElement* old = m_view.m_pPickedFigure) {
                // Leaving a chain point, its next point is asked to show its link again.
                if (old->IsChain() && old->GetNext())
                    old->GetNext()->ShowLink();
                InvalidateFigure(old, false);
            }
            m_view.m_pPickedFigure = hit;
            InvalidateFigure(hit, false);
        }
    }
    m_bars->ShowHoveredFigure(FigureUnderMouse());
}

// ----- release -------------------------------------------------------------------------------

void CImageEditController::RestoreTool()
{
    CCiliaViewLogic& v = m_view;
    // Back to the capture tool with the mode saved at the press. Otherwise it returns to a
    // remembered figure tool, using DragModeFor's rule with 1 for ordinary tools, and forgets it.
    // With ID_FIG_NONE remembered the tool stays.
    if (v.m_nPrevTool == ID_TOOL_CAPTURE) {
        v.m_nTool = ID_TOOL_CAPTURE;
        v.m_nEditMode = v.m_nDragState;
    } else if (v.m_nPrevTool != ID_FIG_NONE) {
        v.m_nTool = v.m_nPrevTool;
        v.m_nPrevTool = ID_FIG_NONE;
        if (IsPointKind(v.m_nTool) || v.m_nEditMode == kModeCopyMove)
            v.m_nEditMode = kModeMove;
        else if (v.m_nTool == ID_FIG_CSTEREO)
            v.m_nEditMode = v.m_nEditMode == kModeMove || v.m_nEditMode == kModeRepaint
                                ? kModeMove
                                : kDragStereo;
        else
            v.m_nEditMode = 1;
    }
    // An HShape or Scale tool always ends in capture with horizontal expand as both edit and saved
    // mode.
    if (v.m_nTool == ID_FIG_HSHAPE || v.m_nTool == ID_FIG_SCALE) {
        v.m_nTool = ID_TOOL_CAPTURE;
        v.m_nEditMode = kModeHExpand;
        v.m_nDragState = kModeHExpand;
    }
}

void CImageEditController::OnLButtonUp(ViewPoint logical, EditMods mods)
{
    ValidateFigures();
    // The capture ends first, whatever state the figure is in.
    ReleaseCapture();
    (void)logical;
    CElement* figure = m_view.m_pEditFigure;
    if (figure) {
        m_bars->OnFigureReleased(figure);
        const CDib* shown = m_view.GetDisplayedImage();
        const int kind = figure->GetKind();
        // Paint-sample figures take their fill colour from the image shown at the release.
        if (kind == ID_FIG_BXPAINTSMPL || kind == ID_FIG_ELPAINTSMPL)
            figure->SampleFillColor(shown);
        // A released Sampling figure on a grey image makes the views recompute the sampling
        // average.
        if (kind == ID_FIG_SAMPLING && shown && shown->m_colorFlag == 0)
            m_doc.UpdateAllViews(nullptr, HINT_SAMPLING_AVERAGE, figure);
        // A rubber figure still owned is registered now, and the view then points at the
        // registered figure.
        if (m_view.m_bNewFigure && m_newFigure) {
            figure = m_doc.RegisterFigure(std::move(m_newFigure), 1, 0);
            m_view.m_bNewFigure = 0;
            m_view.m_pEditFigure = figure;
        } else if (m_view.m_bNewFigure) {
            m_view.m_bNewFigure = 0;
            figure = nullptr;
        } else {
            // An existing figure: its tool entry is refreshed, and for the two T-reference kinds
            // the views get the entry's selected flag.
            int layer = LAYER_REF;
            m_doc.FindFigureList(figure, layer);
            if (ToolEntry* entry = m_doc.FindToolEntry(kind, layer)) {
                if (entry->kind == ID_FIG_TREF || entry->kind == ID_FIG_TREFREF)
                    m_doc.UpdateAllViews(nullptr, HINT_REGISTER_TSHAPE_REFERENCE, &entry->selected);
                m_doc.Host().UpdateKind(*entry);
            }
        }
        if (figure) {
            m_doc.UpdateAllViews(nullptr, HINT_REDRAW_FIGURE, figure);
            InvalidateFigure(figure, true);
            // The released figure goes back to edit mode 1.
            figure->SetEditMode(1);
            if (figure->IsChain() && figure->GetNext())
                figure->GetNext()->ShowLink();
        }
        m_view.m_nEditMode = m_view.m_nDragState;
        m_view.m_pEditFigure = nullptr;
        // A released trace point steps the row range down, with x 1 for the chain's first point
        // and 0 for later ones. With no row below, x is -1 and the tools are reset first.
        // RestoreTool is skipped.
        if (figure && kind == ID_FIG_CTRACE) {
            int x = figure->GetPrev() ? 0 : 1;
            if (m_doc.m_nRowBelow == -1) {
                m_view.m_nEditMode = 0;
                m_view.m_nTool = m_view.m_nPrevTool = ID_FIG_NONE;
                x = -1;
            }
            m_doc.UpdateAllViews(nullptr, HINT_STEP_DOWN_RANGE, &x);
            return;
        }
        // With automatic framing, a placed dendrite or line-reference point moves on to the next
        // row, or the previous one with shift. At the end of the rows the tools are reset first,
        // and RestoreTool is skipped.
        if (figure && (kind == ID_FIG_DEND || kind == ID_FIG_LREF) &&
            theProcessParams.auto_framing) {
            const bool up = mods.shift;
            if ((up ? m_doc.m_nRowAbove : m_doc.m_nRowBelow) == -1) {
                m_view.m_nEditMode = 0;
                m_view.m_nTool = m_view.m_nPrevTool = ID_FIG_NONE;
            }
            m_doc.UpdateAllViews(nullptr, up ? HINT_REGISTER_STEP_UP : HINT_REGISTER_STEP_DOWN);
            return;
        }
    }
    RestoreTool();
}

// ----- erasing -------------------------------------------------------------------------------

int CImageEditController::EraseFigure(int editFlag, bool shift)
{
    ValidateFigures();
    // editFlag 0 erases the hovered figure; any other value erases the figure under edit.
    if (editFlag == 0) {
        CElement* picked = m_view.m_pPickedFigure;
        if (!picked)
            return 0;
        const int kind = picked->GetKind();
        // Tail erase, or shift, on a chain point other than a trace or stereo point cuts the chain
        // after it instead of removing the point.
        if ((m_view.m_bEraseTail || shift) && picked->IsChain() && kind != ID_FIG_CTRACE &&
            kind != ID_FIG_CSTEREO)
            return TruncateChainAfter(picked);
        InvalidateFigure(picked, false);
        const int result = m_doc.RemoveFigure(picked);
        m_view.m_pPickedFigure = nullptr;
        const CDib* shown = m_view.GetDisplayedImage();
        // Removing a Sampling figure from a grey image makes the views recompute the sampling
        // average.
        if (result && kind == ID_FIG_SAMPLING && shown && shown->m_colorFlag == 0)
            m_doc.UpdateAllViews(nullptr, HINT_SAMPLING_AVERAGE);
        return result;
    }
    CElement* figure = m_view.m_pEditFigure;
    if (!figure)
        return 0;
    InvalidateFigure(figure, true);
    const int kind = figure->GetKind();
    int result = 0;
    // An unregistered rubber figure is only freed, and counts as erased.
    if (m_view.m_bNewFigure) {
        m_newFigure.reset();
        m_view.m_bNewFigure = 0;
        result = 1;
    } else {
        result = m_doc.RemoveFigure(figure);
        const CDib* shown = m_view.GetDisplayedImage();
        if (result && kind == ID_FIG_SAMPLING && shown && shown->m_colorFlag == 0)
            m_doc.UpdateAllViews(nullptr, HINT_SAMPLING_AVERAGE);
    }
    // Only a successful erase ends the capture.
    if (result) {
        m_view.m_pEditFigure = nullptr;
        ReleaseCapture();
    }
    return result;
}

int CImageEditController::TruncateChainAfter(CElement* point)
{
    int layer = LAYER_BMP;
    CFigureList* list = m_doc.FindFigureList(point, layer);
    // Nothing to cut when the point is in no list or already ends its chain.
    if (!list || !point->GetNext())
        return 0;
    const int kind = point->GetKind();
    CElement* last = point;
    // A broken link cycle cannot run away: at most the list's size of steps.
    for (std::size_t n = 0; last->GetNext() && n <= list->size(); ++n)
        last = last->GetNext();
    CElement** slot = m_doc.GetChainSlot(kind, layer);
    UndoList& undo = m_doc.GetUndoList(layer);
    // All removals lie between a group start and a group end record, so they undo together.
    m_doc.PushUndoRecord(undo, UNDO_GROUP_START, ID_FIG_NONE, nullptr, nullptr, nullptr, nullptr);
    int removed = 0;
    // Removal runs from the last point back to the one after point, stopping early at a point the
    // list does not hold.
    for (CElement* p = last; p && p != point && list->Contains(p);) {
        CElement* before = p->GetPrev();
        InvalidateFigure(p, false);
        m_doc.PushUndoRecord(undo, UNDO_REMOVED, kind, list, nullptr, p, slot);
        ++removed;
        p = before;
    }
    if (ToolEntry* entry = m_doc.FindToolEntry(kind, layer)) {
        if (entry->selectOnAdd)
            entry->selected = 1;
        // Counts drop by the number removed, never below 0; the plain chain kind keeps its count.
        if (kind != ID_FIG_CHAIN)
            entry->count = std::max(0, entry->count - removed);
        m_doc.Host().UpdateKind(*entry);
        m_doc.SelectDustRemovalKinds(entry);
    }
    // The kind's chain slot now names the kept point, where the chain ends.
    if (slot)
        *slot = point;
    m_doc.PushUndoRecord(undo, UNDO_GROUP_END, ID_FIG_NONE, nullptr, nullptr, nullptr, nullptr);
    m_doc.RebuildVisibleFigureLists();
    return 1;
}

// ----- stamps, customising, highlight, copy --------------------------------------------------

void CImageEditController::SetAsStamp()
{
    ValidateFigures();
    CElement* figure = FigureUnderMouse();
    if (!figure)
        return;
    const int kind = figure->GetKind();
    if (kind != ID_FIG_BOX && kind != ID_FIG_ELLIPSE)
        return;
    // The figure's height, width and angle become the stamp.
    const double h = figure->GetHeight(), w = figure->GetWidth(), a = figure->GetAngle();
    // A figure in a bitmap-layer list, or in no list while the bitmap layer is active, sets the
    // bitmap stamp too; the reference stamp is set in every case.
    int layer = m_doc.m_nActiveLayer;
    bool bmp = false;
    for (const CFigureList& list : m_doc.m_bmpFigures)
        bmp = bmp || list.Contains(figure);
    if (!bmp) {
        bool ref = false;
        for (const CFigureList& list : m_doc.m_refFigures)
            ref = ref || list.Contains(figure);
        if (ref)
            layer = LAYER_REF;
    } else {
        layer = LAYER_BMP;
    }
    CProcessParams& p = theProcessParams;
    bool changed = false;
    // set writes and marks a change only when the value differs, so repeating the command leaves
    // header and configuration unmodified.
    auto set = [&changed](double& field, double value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    const bool box = kind == ID_FIG_BOX;
    if (layer == LAYER_BMP) {
        set(box ? p.box_stamp_height : p.ellipse_stamp_height, h);
        set(box ? p.box_stamp_width : p.ellipse_stamp_width, w);
        set(box ? p.box_stamp_angle : p.ellipse_stamp_angle, a);
    }
    set(box ? p.box_stamp_height_ref : p.ellipse_stamp_height_ref, h);
    set(box ? p.box_stamp_width_ref : p.ellipse_stamp_width_ref, w);
    set(box ? p.box_stamp_angle_ref : p.ellipse_stamp_angle_ref, a);
    if (changed) {
        m_doc.SetHeaderModified(1);
        m_doc.SetCfgModified(1);
    }
}

void CImageEditController::CustomizeFigure()
{
    ValidateFigures();
    // With a figure under the mouse, the upper tool pane shows it and the views are told to
    // recompute import coordinates; otherwise the selection is cleared.
    if (CElement* figure = FigureUnderMouse()) {
        m_bars->ShowImageToolUpper();
        m_bars->SelectFigure(figure);
        m_doc.UpdateAllViews(nullptr, HINT_CALC_IMPORT_XY);
    } else {
        m_bars->SelectFigure(nullptr);
    }
}

void CImageEditController::HighlightFigure(CElement* figure)
{
    // Null and the picked or edited figure are left alone.
    if (!figure || figure == m_view.m_pPickedFigure || figure == m_view.m_pEditFigure)
        return;
    figure->SetHighlighted(1);
    InvalidateFigure(figure, false);
}

void CImageEditController::UnhighlightFigure(CElement* figure)
{
    if (!figure || !figure->IsHighlighted())
        return;
    figure->SetHighlighted(0);
    InvalidateFigure(figure, false);
}

void CImageEditController::OnEditCopy()
{
    m_view.m_bCopyToAuxPane = 0;
    CFigureList* select = m_doc.GetFigureList(ID_FIG_BOXSELECT, LAYER_REF);
    // With Box-Select figures the last one decides: unrotated, its area is copied, and rotated,
    // m_bCopyToAuxPane is set instead. Without one the selection copy gets null.
    if (select && !select->empty()) {
        CElement* box = select->back();
        if (box->GetAngle() == 0.0)
            m_view.CopySelection(box);
        else
            m_view.m_bCopyToAuxPane = 1;
        return;
    }
    m_view.CopySelection(nullptr);
}

// ----- status pane and cursor ----------------------------------------------------------------

std::string CImageEditController::FigureStatusText() const
{
    const Vec2 p = m_view.m_ptCursor;
    // X is the column (imag) and Y the row (real), each over the image size; with a figure under
    // edit its size and angle replace the colour.
    if (const CElement* figure = m_view.m_pEditFigure)
        return platform::Format(" X: %.1f/%d Y: %.1f/%d H: %.1f  W:%.1f  A: %.2f deg", p.imag(),
                                m_view.ImageWidth(), p.real(), m_view.ImageHeight(),
                                figure->GetHeight(), figure->GetWidth(), figure->GetAngleDegrees());
    const COLORREF c = m_view.m_crCursor;
    // Channels are unpacked in COLORREF order, red in the low byte.
    return platform::Format(" X: %.1f/%d Y: %.1f/%d R: %3d G: %3d B: %3d", p.imag(),
                            m_view.ImageWidth(), p.real(), m_view.ImageHeight(),
                            static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                            static_cast<int>((c >> 16) & 0xFF));
}

int CImageEditController::CursorResource() const
{
    // Checked in order: the capture modes, eyedropper, no tool, a figure under edit, stamp tools,
    // then plain drawing.
    const int tool = m_view.m_nTool;
    const int mode = m_view.m_nEditMode;
    if (tool == ID_TOOL_CAPTURE) {
        if (mode == kModeErase)
            return m_view.m_bEraseTail ? IDC_CURSOR_ERASE_TAIL : IDC_CURSOR_ERASE;
        if (mode == kModeRepaint)
            return IDC_CURSOR_REPAINT;
        if (mode == kModeCopyMove)
            return IDC_CURSOR_COPYMOVE;
        return IDC_CURSOR_CAPTURE;
    }
    if (tool == ID_TOOL_EYEDROP)
        return IDC_CURSOR_EYEDROP;
    if (tool == ID_FIG_NONE)
        return IDC_CURSOR_ARROW;
    if (m_view.m_pEditFigure)
        return IDC_CURSOR_EXPAND;
    const bool fixed = theProcessParams.box_trace_fixed != 0;
    if ((tool == ID_FIG_BOXTRACE && fixed) || (tool == ID_FIG_BOX && m_view.m_bStampMode))
        return IDC_CURSOR_BOX_STAMP;
    if ((tool == ID_FIG_ELLIPSETRACE && fixed) || (tool == ID_FIG_ELLIPSE && m_view.m_bStampMode))
        return IDC_CURSOR_ELLIPSE_STAMP;
    return IDC_CURSOR_DRAW;
}

int CImageEditController::ContextMenuId() const
{
    return m_bCapture && m_view.m_nTool != ID_FIG_DOT ? 158 : 157;
}

CElement* CImageEditController::PickedFigure()
{
    // Validated first, so a figure the document dropped is never handed out.
    ValidateFigures();
    return m_view.m_pPickedFigure;
}

// ----- keys ----------------------------------------------------------------------------------

void CImageEditController::OnKeyDown(EditKey key, bool autoRepeat, EditMods mods)
{
    ValidateFigures();
    // Held-down keys repeat only for Up and Down.
    if (autoRepeat && key != EditKey::Up && key != EditKey::Down)
        return;
    // C customises the figure under the mouse in either state and then goes on with the key
    // handling.
    if (key == EditKey::C)
        CustomizeFigure();
    CZorvelDoc& doc = m_doc;
    CCiliaViewLogic& v = m_view;
    const CDib* shown = v.GetDisplayedImage();
    const bool grey = shown && shown->m_colorFlag == 0;
    // idleRows: no range run and no worker, the condition for row stepping and speed changes.
    const bool idleRows = doc.m_nRangeFirst == -1 && !doc.m_bWorkerRunning;
    const bool running = doc.m_bRunning != 0;

    CElement* figure = v.m_pEditFigure;
    // While a figure is dragged, keys change its edit mode, erase it, or run the box and line
    // analyses; point kinds ignore keys.
    if (m_bCapture && figure) {
        if (IsPointKind(v.m_nTool))
            return;
        bool snap = true;
        switch (key) {
            case EditKey::Escape:
            case EditKey::Delete:
                if (EraseFigure(1, mods.shift))
                    v.Host().Invalidate(true);
                snap = false;
                break;
            case EditKey::Left:
                // Left walks the expand modes backwards, and kModeExpand or any mode outside the
                // range wraps to kModeVExpand. Right walks forwards and wraps to kModeExpand. This
                // relies on the expand modes being numbered in a row.
                v.m_nEditMode = v.m_nEditMode <= kModeExpand || v.m_nEditMode > kModeVExpand
                                    ? kModeVExpand
                                    : v.m_nEditMode - 1;
                break;
            case EditKey::Right:
                v.m_nEditMode = v.m_nEditMode >= kModeVExpand || v.m_nEditMode < kModeExpand
                                    ? kModeExpand
                                    : v.m_nEditMode + 1;
                break;
            case EditKey::E:
                v.m_nEditMode = kModeExpand;
                break;
            case EditKey::M:
                v.m_nEditMode = kModeMove;
                break;
            case EditKey::R:
                v.m_nEditMode = kModeRotate;
                break;
            case EditKey::H:
                v.m_nEditMode = kModeHExpand;
                break;
            case EditKey::V:
                v.m_nEditMode = kModeVExpand;
                break;
            case EditKey::B:
                if (grey && (v.m_nTool == ID_FIG_BOX || v.m_nTool == ID_FIG_BXPROFILE ||
                             v.m_nTool == ID_FIG_BOXTRACE))
                    PlotBoxProfile(figure);
                snap = false;
                break;
            case EditKey::L:
                if (grey && v.m_nTool == ID_FIG_LPEAK && v.m_walkRidge)
                    v.m_walkRidge(figure);
                snap = false;
                break;
            case EditKey::P:
                if (grey && v.m_nTool == ID_FIG_BXPROFILE && v.m_scanBoxDensity)
                    v.m_scanBoxDensity(figure);
                snap = false;
                break;
            default:
                break;
        }
        // Mode changes put the pointer on the new mode's handle; erasing and the analyses do not.
        if (snap)
            RestartEditAtHandle();
        return;
    }

    switch (key) {
        case EditKey::Backspace:
            if (!doc.m_undoBmp.empty())
                OnUndo(LAYER_BMP);
            break;
        case EditKey::Tab:
            OnStopChain();
            break;
        case EditKey::Escape:
            // Escape stops one activity, in this order: tracking or box tracing, then playback,
            // then chain tracing or the worker. Only when all are idle does it discard edits and
            // release the image sources.
            if (doc.m_bTracking || doc.m_bBoxTracing) {
                StopBoxTracing();
            } else if (running) {
                StopPlayback();
            } else if (m_bars->ChainTracingRunning() || doc.m_bWorkerRunning) {
                // Stop first: a worker woken by the go-on must already see the stop.
                doc.m_evStop.Set();
                doc.m_evContinue.Set();
            } else {
                Discard();
                int one = 1;
                doc.UpdateAllViews(nullptr, HINT_RELEASE_IMAGE_SOURCES, &one);
            }
            break;
        case EditKey::Space:
            // The stop request is cleared only around the one step sent to the views and set again
            // after it.
            doc.m_bStopRequest = 0;
            doc.UpdateAllViews(nullptr,
                               mods.shift ? HINT_REGISTER_STEP_UP : HINT_REGISTER_STEP_DOWN);
            doc.m_bStopRequest = 1;
            break;
        case EditKey::Left:
        case EditKey::Right:
            // During playback with no range run and no worker, Left slows and Right speeds it.
            if (running && idleRows) {
                if (key == EditKey::Left)
                    m_bars->SlowDown();
                else
                    m_bars->SpeedUp();
            }
            break;
        case EditKey::Down:
        case EditKey::Up: {
            const bool down = key == EditKey::Down;
            // Shift on a fresh press starts a movie in that direction, with control for fast
            // display, when a row exists there. Plain arrows step one row when nothing runs.
            if (mods.shift && !autoRepeat) {
                if (idleRows && (down ? doc.m_nRowBelow : doc.m_nRowAbove) != -1)
                    StartMovie(down ? 1 : -1, mods.control);
            } else if (!running && idleRows) {
                RowStep(down, autoRepeat);
            }
            break;
        }
        case EditKey::E:
        case EditKey::H:
        case EditKey::M:
        case EditKey::R:
        case EditKey::V:
            // The edit-mode letters switch from a figure tool to capture and remember the figure
            // tool in m_nPrevTool. Under the capture tool they do nothing here.
            if (v.m_nTool != ID_TOOL_CAPTURE) {
                v.m_nPrevTool = v.m_nTool;
                v.m_nTool = ID_TOOL_CAPTURE;
                v.m_nEditMode = key == EditKey::E   ? kModeExpand
                                : key == EditKey::H ? kModeHExpand
                                : key == EditKey::M ? kModeMove
                                : key == EditKey::R ? kModeRotate
                                                    : kModeVExpand;
                v.Host().Invalidate(true);
            }
            break;
        case EditKey::X:
            if (!running && doc.m_nRowAbove != -1)
                doc.SelectRowAbove();
            break;
        case EditKey::Z:
            if (!running && doc.m_nRowBelow != -1)
                doc.SelectRowBelow();
            break;
        case EditKey::Y:
            // Y shows the first box-trace figure's content as an image, on a grey image only.
            if (CFigureList* list = doc.GetFigureList(ID_FIG_BOXTRACE, LAYER_BMP);
                list && !list->empty() && grey) {
                platform::WaitCursor wait;
                ShowBoxContent(list->front());
            }
            break;
        default:
            break;
    }
}

void CImageEditController::OnKeyUp(EditKey key, EditMods mods)
{
    (void)mods;
    // Shift starts only playback; a box tracing or tracking run keeps going (its stop has a
    // clean-up that Esc does).
    if (key == EditKey::Shift && m_doc.m_bRunning && m_doc.m_nRangeFirst == -1 &&
        !m_doc.m_bWorkerRunning && !m_doc.m_bBoxTracing && !m_doc.m_bTracking)
        StopPlayback();
}

void CImageEditController::RowStep(bool down, bool autoRepeat)
{
    if (down)
        m_doc.SelectRowBelow();
    else
        m_doc.SelectRowAbove();
    // On auto-repeat the time since the last step goes to the bars, e.g. steps 40 ms apart show
    // 40.
    const std::uint32_t now = Now();
    if (autoRepeat)
        m_bars->ShowFrameTime(static_cast<int>(now - m_view.m_dwStepTime));
    m_view.m_dwStepTime = now;
}

void CImageEditController::StopBoxTracing()
{
    // Every run flag drops and m_bStopped is set; the reference chain kind is shown again and the
    // visible lists are rebuilt.
    m_doc.m_bRunning = 0;
    m_doc.m_bBoxTracing = 0;
    m_doc.m_bStopped = 1;
    m_doc.m_bTracking = 0;
    m_bars->DeleteBoxTracker();
    if (ToolEntry* chain = m_doc.FindToolEntry(ID_FIG_CHAIN, LAYER_REF)) {
        chain->shown = 1;
        m_doc.Host().UpdateKind(*chain);
    }
    m_doc.RebuildVisibleFigureLists();
    m_doc.UpdateAllViews(nullptr, HINT_REDRAW_IMAGE);
}

bool CImageEditController::ShowBoxContent(CElement* box)
{
    const CDib* shown = m_view.GetDisplayedImage();
    // False with no box or image, or when the box builds no area samples.
    if (!box || !shown || box->BuildAreaSamples() <= 0)
        return false;
    int outside = 0, limit = box->GetSampleCount();
    const double* samples = box->SampleAreaLimited(shown, outside, limit);
    const GridSize grid = box->GetGridSize(0);
    if (!samples || grid.columns <= 0 || grid.rows <= 0)
        return false;
    // The samples become an 8-bit image of the box's grid size. A failure to make it is reported
    // but still returns true, so PlotBoxProfile goes on.
    auto image = std::make_unique<CDib>(grid.columns, grid.rows, 8);
    if (image->IsEmpty() || !image->SetGreyFromDoubles(samples))
        platform::MessageBox(kOutOfMemoryMessage);
    else
        m_doc.UpdateAllViews(nullptr, HINT_DIBVIEW_NEW_IMAGE, image.get());
    return true;
}

void CImageEditController::PlotBoxProfile(CElement* box)
{
    // Without the pane's image (no memory for it) the profile is plotted all the same.
    if (!ShowBoxContent(box) || box->AverageRows() <= 0 || !box->GetProfile())
        return;
    if (box->GetKind() == ID_FIG_BXPROFILE && m_view.m_plotBoxProfile)
        m_view.m_plotBoxProfile(box);
    m_doc.UpdateAllViews(nullptr, HINT_GRAPH_NEW_DATA);
}

// ----- tool and edit-mode commands -----------------------------------------------------------

bool CImageEditController::HandlesCommand(int id)
{
    return (id >= ID_CMD_CAPTURE && id <= ID_CMD_EYEDROP) ||
           (id >= ID_CMD_MODE_FIRST && id <= ID_CMD_MODE_LAST) || id == ID_CMD_REPAINT ||
           id == ID_CMD_COPYMOVE || (id >= ID_CMD_UNDO_BMP && id <= ID_CMD_UNDO_REF) ||
           (id >= ID_CMD_TOOL_FIRST && id <= ID_CMD_DO_INPUT) ||
           (id >= ID_CMD_LOAD_NEXT && id <= ID_CMD_STOP_MOVIE) || id == ID_CMD_CONFIRM_REGISTER ||
           id == ID_CMD_UNLOAD || id == ID_CMD_FIGURE_EDIT || id == ID_CMD_SET_AS_STAMP ||
           id == ID_CMD_EDIT_COPY;
}

void CImageEditController::SelectEditMode(int mode)
{
    // The eyedropper mode selects its own tool; every other mode selects the capture tool.
    m_view.m_nTool = mode == kModeEyeDrop ? ID_TOOL_EYEDROP : ID_TOOL_CAPTURE;
    m_view.m_nEditMode = mode;
    m_view.Host().Invalidate(true);
}

void CImageEditController::RunCommand(int id, EditMods mods)
{
    ValidateFigures();
    switch (id) {
        case ID_CMD_CAPTURE:
            m_view.m_nPrevTool = ID_TOOL_CAPTURE;
            SelectEditMode(kModeExpand);
            return;
        case ID_CMD_ERASE:
            // Tail erase is on only with shift and at least one chain kind visible.
            m_view.m_bEraseTail = mods.shift && m_bars->AnyChainKindVisible();
            SelectEditMode(kModeErase);
            return;
        case ID_CMD_EYEDROP:
            SelectEditMode(kModeEyeDrop);
            return;
        case ID_CMD_REPAINT:
            SelectEditMode(kModeRepaint);
            return;
        case ID_CMD_COPYMOVE:
            SelectEditMode(kModeCopyMove);
            return;
        case ID_CMD_STOP_CHAIN:
            OnStopChain();
            return;
        case ID_CMD_UNDO_BMP:
            OnUndo(LAYER_BMP);
            return;
        case ID_CMD_UNDO_REF:
            OnUndo(LAYER_REF);
            return;
        case ID_CMD_DO_INPUT:
            OnDoInput();
            return;
        case ID_CMD_LOAD_NEXT:
            m_doc.SelectRowBelow();
            return;
        case ID_CMD_LOAD_PREVIOUS:
            m_doc.SelectRowAbove();
            return;
        case ID_CMD_MOVIE:
            StartMovie(1, mods.control);
            return;
        case ID_CMD_REVERSE_MOVIE:
            StartMovie(-1, mods.control);
            return;
        case ID_CMD_STOP_MOVIE:
            StopMovie();
            return;
        case ID_CMD_CONFIRM_REGISTER:
            m_doc.m_bConfirmRegistration = !m_doc.m_bConfirmRegistration;
            return;
        case ID_CMD_UNLOAD: {
            Discard();
            int one = 1;
            m_doc.UpdateAllViews(nullptr, HINT_RELEASE_IMAGE_SOURCES, &one);
            return;
        }
        case ID_CMD_FIGURE_EDIT:
            CustomizeFigure();
            return;
        case ID_CMD_SET_AS_STAMP:
            SetAsStamp();
            return;
        case ID_CMD_EDIT_COPY:
            OnEditCopy();
            return;
        default:
            break;
    }
    // Ids strictly between capture and erase select mode id - ID_CMD_CAPTURE, e.g. ID_CMD_CAPTURE
    // + 3 selects mode 3.
    if (id > ID_CMD_CAPTURE && id < ID_CMD_ERASE) {
        SelectEditMode(id - ID_CMD_CAPTURE);
        return;
    }
    if (id >= ID_CMD_MODE_FIRST && id <= ID_CMD_MODE_LAST) {
        OnEditModeCommand(id);
        return;
    }
    if (id >= ID_CMD_TOOL_FIRST && id <= ID_CMD_TOOL_LAST)
        OnToolCommand(id, mods.shift);
}

void CImageEditController::OnEditModeCommand(int id)
{
    if (id == ID_CMD_MODE_ERASE) {
        if (EraseFigure(1, false))
            m_view.Host().Invalidate(true);
        return;
    }
    // Ids below the erase command map to modes from 1: ID_CMD_MODE_FIRST gives 1, the next 2. Any
    // other id only puts the pointer on the handle again.
    if (id < ID_CMD_MODE_ERASE)
        m_view.m_nEditMode = id - (ID_CMD_MODE_FIRST - 1);
    RestartEditAtHandle();
}

void CImageEditController::OnToolCommand(int id, bool shift)
{
    CCiliaViewLogic& v = m_view;
    v.m_nEditMode = 1;
    v.m_bStampMode = 0;
    int tool = id;
    // A trace tool clears a stop left by an earlier trace: the chain trace always when there are
    // no trace points. With trace points either tool clears it and steps the row range down from
    // 0.
    if (id == ID_FIG_CTRACE || id == ID_FIG_BOXTRACE) {
        CFigureList* list = m_doc.GetFigureList(ID_FIG_CTRACE, LAYER_REF);
        const bool empty = !list || list->empty();
        if (id == ID_FIG_CTRACE && empty)
            m_doc.m_bStopped = 0;
        if (!empty && m_doc.m_bStopped) {
            m_doc.m_bStopped = 0;
            int zero = 0;
            m_doc.UpdateAllViews(nullptr, HINT_STEP_DOWN_RANGE, &zero);
        }
        if (id == ID_FIG_BOXTRACE)
            tool = m_doc.m_docParams.movie_ellipse ? ID_FIG_ELLIPSETRACE : ID_FIG_BOXTRACE;
    } else {
        bool stamp = false;
        tool = ToolOfCommand(id, stamp);
        v.m_bStampMode = stamp ? 1 : 0;
    }
    v.m_nTool = tool;
    const int style = DragStyleOfTool(tool);
    // The drag style doubles as the edit mode, and style 0 leaves no tool.
    v.m_nEditMode = style;
    if (style == 0)
        v.m_nTool = ID_FIG_NONE;
    v.m_nPrevTool = v.m_nTool;
    // Shift on the restart or oscon tool converts the bitmap layer's chain of the other kind into
    // this kind.
    if (shift && id == ID_FIG_CRESTART)
        ConvertChainKind(false);
    else if (shift && id == ID_FIG_COSCON)
        ConvertChainKind(true);
    v.Host().Invalidate(true);
}

void CImageEditController::ConvertChainKind(bool reverse)
{
    const int from = reverse ? ID_FIG_CRESTART : ID_FIG_COSCON;
    const int to = reverse ? ID_FIG_COSCON : ID_FIG_CRESTART;
    CFigureList* source = m_doc.GetFigureList(from, LAYER_BMP);
    ToolEntry* fromEntry = m_doc.FindToolEntry(from, LAYER_BMP);
    ToolEntry* toEntry = m_doc.FindToolEntry(to, LAYER_BMP);
    // Needs a non-empty source kind and tool entries for both kinds.
    if (!source || source->empty() || !fromEntry || !toEntry)
        return;
    Discard();
    // Positions first: the old figures go before the new ones are made.
    std::vector<Vec2> points;
    // Follows next links from the first figure, at most one more point than the list holds, so a
    // looping link cannot run forever.
    for (const CElement* p = source->front(); p && points.size() <= source->size();
         p = p->GetNext())
        points.push_back(p->GetPosition());
    // The target kind is cleared and its chain slot emptied, so the first new point has no
    // predecessor.
    m_doc.ClearKindFigures(toEntry, 0);
    m_doc.SetChainSlot(to, nullptr, LAYER_BMP);
    // The colour comes from the target entry's position in theToolTable.
    const COLORREF color = GetDefaultToolColor(static_cast<int>(toEntry - theToolTable.data()));
    CElement* previous = nullptr;
    for (const Vec2& p : points) {
        std::unique_ptr<CElement> point;
        // Each new point links to the one registered before it; a failed registration ends the
        // chain there.
        if (reverse)
            point = std::make_unique<CChainOscon>(p.real(), p.imag(), color, m_doc.m_nPenWidth,
                                                  previous);
        else
            point = std::make_unique<CChainRestart>(p.real(), p.imag(), color, m_doc.m_nPenWidth,
                                                    previous);
        previous = m_doc.RegisterFigure(std::move(point), 1, 0);
        if (!previous)
            break;
    }
    // The source kind is cleared only after the new points exist.
    m_doc.ClearKindFigures(fromEntry, 1);
    m_doc.SetChainSlot(from, nullptr, LAYER_BMP);
    // A chain made anew: the end state of chain tracing goes, as at the unload of an image, so
    // that the chain registered next ends at its own last point.
    m_doc.m_nChainTailMark = 0;
    m_doc.m_nTracerRestartMark = -1;
}

void CImageEditController::OnStopChain()
{
    const int layer = m_doc.m_nActiveLayer;
    CElement** slot = m_doc.GetChainSlot(ID_FIG_CHAIN, layer);
    // The slot's old value goes into the undo list before the slot is emptied, so an undo has it
    // to put back.
    m_doc.PushUndoRecord(m_doc.GetUndoList(layer), UNDO_SLOT, ID_FIG_NONE, nullptr, nullptr, *slot,
                         slot);
    *slot = nullptr;
}

void CImageEditController::OnUndo(int layer)
{
    // The figure under edit may be one the undo takes away.
    Discard();
    m_doc.UndoLayer(layer);
}

void CImageEditController::OnDoInput()
{
    // Leaves drawing: no tool, edit mode 0, and the bars register the selected kinds.
    m_view.m_nEditMode = 0;
    m_view.m_nTool = m_view.m_nPrevTool = ID_FIG_NONE;
    m_bars->RegisterSelectedKinds(0);
}

EditCommandState CImageEditController::CommandState(int id) const
{
    const CZorvelDoc& d = m_doc;
    const CCiliaViewLogic& v = m_view;
    const bool idleWorker = !d.m_bWorkerRunning;
    // free: no range run and no worker, needed by most commands that change tools, rows or
    // figures.
    const bool free = d.m_nRangeFirst == -1 && idleWorker;
    const int tool = v.m_nTool, mode = v.m_nEditMode;
    EditCommandState s;
    switch (id) {
        case ID_CMD_CAPTURE:
            // Results are {enabled, checked}; capture is ticked for edit modes 1 to 5.
            return {free, tool == ID_TOOL_CAPTURE && mode >= 1 && mode <= 5};
        case ID_CMD_ERASE:
            return {free, tool == ID_TOOL_CAPTURE && mode == kModeErase};
        case ID_CMD_EYEDROP:
            return {true, mode == kModeEyeDrop};
        case ID_CMD_REPAINT:
            return {true, tool == ID_TOOL_CAPTURE && mode == kModeRepaint};
        case ID_CMD_COPYMOVE:
            return {free, tool == ID_TOOL_CAPTURE && mode == kModeCopyMove};
        case ID_CMD_STOP_CHAIN:
            // Stop Chain needs the active layer's chain slot, index 1 for the reference layer and
            // 0 otherwise, to name a figure.
            return {d.m_chainSlots[d.m_nActiveLayer == LAYER_REF ? 1 : 0] != nullptr && idleWorker,
                    false};
        case ID_CMD_UNDO_BMP:
            return {d.m_nActiveLayer == LAYER_BMP && !d.m_undoBmp.empty() && idleWorker, false};
        case ID_CMD_UNDO_REF:
            return {d.m_nActiveLayer == LAYER_REF && !d.m_undoRef.empty(), false};
        case ID_FIG_CTRACE:
            return {d.m_nRowBelow != -1 && idleWorker, tool == id};
        case ID_FIG_BOXTRACE:
            return {d.m_bImageLoaded && idleWorker, tool == id};
        case ID_CMD_DO_INPUT:
            return {d.m_bImageLoaded && idleWorker && !d.m_bRunning && !d.m_bBoxTracing &&
                        m_bars->AnySelectedKindHasFigures(),
                    tool == id};
        case ID_FIG_LCHAIN:
        case ID_FIG_NONE:
            return {true, false};  // no rule of their own: always enabled, never ticked
        case ID_CMD_LOAD_NEXT:
            return {d.m_nRowBelow != -1 && !d.m_bRunning && free, false};
        case ID_CMD_LOAD_PREVIOUS:
            return {d.m_nRowAbove != -1 && !d.m_bRunning && free, false};
        case ID_CMD_MOVIE:
            // m_bRunning is 1 forwards and -1 backwards, which ticks the matching movie command.
            return {d.m_nRowBelow != -1 && free, d.m_bRunning == 1};
        case ID_CMD_REVERSE_MOVIE:
            return {d.m_nRowAbove != -1 && free, d.m_bRunning == -1};
        case ID_CMD_STOP_MOVIE:
            return {d.m_bRunning != 0 && free, false};
        case ID_CMD_CONFIRM_REGISTER:
            return {true, d.m_bConfirmRegistration != 0};
        case ID_CMD_UNLOAD:
            return {d.m_bImageLoaded && !d.m_bRunning && free, false};
        case ID_CMD_SET_AS_STAMP: {
            // Only a picked figure greys the item, when it has no stamp size (neither a box nor
            // an ellipse); otherwise the item is enabled, with nothing under the mouse too. The
            // idle pass asks at any time: a figure the document no longer holds is not looked at.
            const CElement* picked = v.m_pPickedFigure;
            if (!picked || !HoldsFigure(picked))
                return {true, false};
            const int kind = picked->GetKind();
            return {kind == ID_FIG_BOX || kind == ID_FIG_ELLIPSE, false};
        }
        default:
            break;
    }
    // Ticked when the edit mode equals id - ID_CMD_CAPTURE, the mapping RunCommand uses.
    if (id > ID_CMD_CAPTURE && id < ID_CMD_ERASE)
        return {free, mode == id - ID_CMD_CAPTURE};
    if (id >= ID_CMD_MODE_FIRST && id <= ID_CMD_MODE_LAST)
        return {!d.m_bBoxTracing && idleWorker, false};
    if (id >= ID_CMD_TOOL_FIRST && id <= ID_CMD_TOOL_LAST) {
        s.enabled = free;
        // In stamp mode a stamp command is ticked when its plain tool is current.
        if (v.m_bStampMode) {
            if (id == ID_FIG_ELLIPSESTAMP || id == ID_FIG_ELLIPSESTAMPR)
                s.checked = tool == ID_FIG_ELLIPSE;
            else if (id == ID_FIG_BOXSTAMP || id == ID_FIG_BOXSTAMPR)
                s.checked = tool == ID_FIG_BOX;
            else
                s.keepCheck = true;  // the plain Box and every other tool show what they showed
        } else {
            s.checked = tool == id;
        }
    }
    return s;
}

// ----- playback ------------------------------------------------------------------------------

void CImageEditController::StartMovie(int direction, bool control)
{
    // The step clock starts now, so the first non-fast step waits a full interval.
    m_view.m_dwStepTime = Now();
    if (control)
        m_view.m_bFastDisplay = 1;
    m_doc.m_bStopRequest = 0;
    m_doc.m_bRunning = direction < 0 ? -1 : 1;
    // With no row in the chosen direction the run is undone at once and the current row made
    // visible; a step is posted either way.
    if ((direction < 0 ? m_doc.m_nRowAbove : m_doc.m_nRowBelow) == -1) {
        m_doc.m_bStopRequest = 1;
        m_doc.m_bRunning = 0;
        m_doc.m_bBoxTracing = 0;
        m_doc.UpdateAllViews(nullptr, HINT_ENSURE_ROW_VISIBLE);
    }
    m_view.Host().PostStep();
}

void CImageEditController::PlayMovieAhead(bool on)
{
    if (m_doc.m_pMovieReader)
        m_doc.m_pMovieReader->SetPlaying(on);
}

void CImageEditController::StopPlayback()
{
    PlayMovieAhead(false);
    m_doc.m_bRunning = 0;
    m_doc.m_bBoxTracing = 0;
    m_doc.m_bStopRequest = 1;
    m_doc.UpdateAllViews(nullptr, HINT_ENSURE_ROW_VISIBLE);
}

void CImageEditController::StopMovie()
{
    // Leaving fast display erases the image and selects the current row again before playback
    // stops.
    if (m_view.m_bFastDisplay) {
        m_view.m_bFastDisplay = 0;
        m_doc.UpdateAllViews(nullptr, HINT_IMAGE_ERASE);
        m_doc.UpdateAllViews(nullptr, HINT_SELECT_CURRENT_ROW);
    }
    StopPlayback();
}

// Returns 0 when nothing plays or playback ended, the milliseconds still to wait when the interval
// has not passed, and -1 after stepping a row.
int CImageEditController::PlaybackStep(bool control)
{
    const int mode = m_doc.m_bRunning;
    if (mode != 1 && mode != -1)
        return 0;
    // Control steps without waiting and raises the zoom index to 4 when it is below.
    if (control) {
        m_view.m_bFastDisplay = 1;
        if (m_view.ZoomIndex() < 4)
            m_view.ChangeZoom(4);
    } else {
        m_view.m_bFastDisplay = 0;
        const std::uint32_t elapsed = Now() - m_view.m_dwStepTime;
        const int interval = m_bars->SpeedIntervalMs();
        // E.g. a 120 ms interval with 80 ms elapsed returns 40.
        if (static_cast<int>(elapsed) < interval)
            return interval - static_cast<int>(elapsed);
    }
    const std::uint32_t now = Now();
    m_bars->ShowFrameTime(static_cast<int>(now - m_view.m_dwStepTime));
    m_view.m_dwStepTime = now;
    // At the end of the rows playback stops as in StopPlayback, without selecting a row.
    if ((mode == 1 ? m_doc.m_nRowBelow : m_doc.m_nRowAbove) == -1) {
        PlayMovieAhead(false);
        m_doc.m_bRunning = 0;
        m_doc.m_bBoxTracing = 0;
        m_doc.m_bStopRequest = 1;
        m_doc.UpdateAllViews(nullptr, HINT_ENSURE_ROW_VISIBLE);
        return 0;
    }
    // Forwards, the reader decodes the next frames while this one is shown; backwards each
    // frame is a seek of its own, and frames decoded ahead would be wasted.
    PlayMovieAhead(mode == 1);
    if (mode == 1)
        m_doc.SelectRowBelow();
    else
        m_doc.SelectRowAbove();
    return -1;
}
