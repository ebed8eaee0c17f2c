/*
 * Provides the base behaviour that every figure family inherits: links in a point chain, storing
 * and loading, drawing with pen, brush and handle, and reading and writing the tool-bar text
 * fields. A mutex-guarded set records the address of every figure that exists, so chain code can
 * check a neighbour pointer with IsLive before it writes through it. An atomic counter is bumped
 * by both constructors, the destructor and most setters, and FigureEditCount lets views compare
 * it. While a file loads, the shared LastChainPoint carries the chain from one record to the next.
 * Most geometry and sampling members here return neutral values for the families to override.
 */
#include "figure/Element.h"

#include "figure/FigureArchive.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "platform/Archive.h"
#include "platform/Numbers.h"

#include <cmath>
#include <mutex>
#include <unordered_set>

namespace {

// Every figure alive. A copy of a chain point keeps links to figures that may have gone before
// it (an undo copy outliving its chain); it must not touch them when it goes itself.
struct LiveFigures {
    // Guards figures; Register, IsLive and the destructor each take it before touching the set.
    std::mutex mutex;
    // Addresses only: an entry appears when a constructor runs and goes when the destructor erases
    // it.
    std::unordered_set<const CElement*> figures;
};

// A function-local static is built on first use, so a figure constructed during static
// initialization still finds the registry ready.
LiveFigures& Live()
{
    static LiveFigures live;
    return live;
}

// Called by both constructors; inserting an address already present leaves the set unchanged.
void Register(const CElement* figure)
{
    LiveFigures& live = Live();
    std::lock_guard lock(live.mutex);
    live.figures.insert(figure);
}

// Says only whether some figure currently lives at this address, not whether it is the same figure
// the link was made to.
bool IsLive(const CElement* figure)
{
    LiveFigures& live = Live();
    std::lock_guard lock(live.mutex);
    return live.figures.count(figure) != 0;
}

}  // namespace

// A relaxed load is enough: callers only compare the number with one they kept earlier, and it
// orders no other data.
std::uint64_t FigureEditCount()
{
    return CElement::s_editCount.load(std::memory_order_relaxed);
}

CElement::CElement(double x, double y, COLORREF penColor, int penWidth)
    : m_penColor(penColor), m_penWidth(penWidth), m_position(x, y), m_handleOffset(x, y)
{
    // Registers before the first MarkEdited, so a view that sees the new count can also find this
    // figure live.
    Register(this);
    MarkEdited();
}

CElement::CElement()
{
    Register(this);
    MarkEdited();
}

// Clearing LastChainPoint keeps a later record from linking to this address once the figure has
// gone.
CElement::~CElement()
{
    if (LastChainPoint == this)
        LastChainPoint = nullptr;
    LiveFigures& live = Live();
    std::lock_guard lock(live.mutex);
    live.figures.erase(this);
    MarkEdited();
}

const CFigureClass* CElement::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::Element);
}

// Storing writes nine values in a fixed order that loading reads back in the same order. Loading
// reads everything into locals and assigns only after every read has returned, so the figure takes
// no partial record.
void CElement::Serialize(platform::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteUInt32(m_penColor);
        ar.WriteUInt32(m_fillColor);
        ar.WriteInt32(m_penWidth);
        ar.WriteDouble(m_position.real());
        ar.WriteDouble(m_position.imag());
        ar.WriteDouble(m_handleOffset.real());
        ar.WriteDouble(m_handleOffset.imag());
        ar.WriteInt32(m_editMode);
        ar.WriteInt32(m_filled);
        return;
    }
    const COLORREF penColor = ar.ReadUInt32();
    const COLORREF fillColor = ar.ReadUInt32();
    // Pen width and coordinates come through the ReadFigure helpers, whereas colours, edit mode
    // and fill flag are read raw.
    const int penWidth = ReadFigurePenWidth(ar);
    const double x = ReadFigureValue(ar);
    const double y = ReadFigureValue(ar);
    const double hx = ReadFigureValue(ar);
    const double hy = ReadFigureValue(ar);
    const int editMode = ar.ReadInt32();
    const int filled = ar.ReadInt32();
    m_penColor = penColor;
    m_fillColor = fillColor;
    m_penWidth = penWidth;
    m_position = Vec2(x, y);
    m_handleOffset = Vec2(hx, hy);
    m_editMode = editMode;
    m_filled = filled;
    MarkEdited();
    // Links and owned objects are not part of this record; SerializeChainPart rebuilds the links
    // afterwards.
    m_prev = nullptr;
    m_next = nullptr;
    m_profileImage.reset();
    m_attachment.reset();
}

// Example: a pen width of kMaxFigurePenWidth + 1, or any coordinate that IsSaneFigureValue
// rejects, makes this false.
bool CElement::ValuesFitFile() const
{
    return m_penWidth >= -kMaxFigurePenWidth && m_penWidth <= kMaxFigurePenWidth &&
           IsSaneFigureValue(m_position.real()) && IsSaneFigureValue(m_position.imag()) &&
           IsSaneFigureValue(m_handleOffset.real()) && IsSaneFigureValue(m_handleOffset.imag());
}

// Loading example: records A(prev 0, next 1), B(1, 1), C(1, 0). A sets LastChainPoint = A. B links
// A<->B and sets it to B. C links B<->C and sets it to null.
void CElement::SerializeChainPart(platform::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteInt32(m_prev ? 1 : 0);
        ar.WriteInt32(m_next ? 1 : 0);
        return;
    }
    const int hasPrev = ar.ReadInt32();
    const int hasNext = ar.ReadInt32();
    // Chains are rebuilt from the order of the records: a point that had a previous point
    // follows the chain point read last.
    if (hasPrev != 0 && LastChainPoint) {
        m_prev = LastChainPoint;
        LastChainPoint->SetNext(this);
    }
    LastChainPoint = hasNext != 0 ? this : nullptr;
}

// The copied links name the other figure's neighbours, but those neighbours do not name the copy;
// Relink puts it into the chain. The handle offset is not copied.
void CElement::CopyFrom(const CElement& other)
{
    m_penColor = other.m_penColor;
    m_fillColor = other.m_fillColor;
    m_penWidth = other.m_penWidth;
    m_position = other.m_position;
    m_handleOffset = other.m_handleOffset;
    m_editMode = other.m_editMode;
    m_filled = other.m_filled;
    m_prev = other.m_prev;
    m_next = other.m_next;
    m_showLink = other.m_showLink;
    m_highlighted = other.m_highlighted;
    MarkEdited();
}

// Example: with m_filled set, the pen colour is left as it was and only the fill colour changes.
void CElement::SetColor(COLORREF color)
{
    if (m_filled)
        m_fillColor = color;
    else
        m_penColor = color;
    MarkEdited();
}

// Each neighbour is checked with IsLive before writing through it, so a copy that outlives its
// chain writes nothing for neighbours that have gone. The link is shown only when a live next
// point exists.
void CElement::Relink()
{
    if (m_prev && IsLive(m_prev))
        m_prev->SetNext(this);
    if (m_next && IsLive(m_next)) {
        m_next->SetPrev(this);
        ShowLink();
    }
}

void CElement::UnlinkFromNeighbours()
{
    // Only neighbours that still exist and point back at this point are joined: a copy's
    // links name the original's neighbours, which must keep the original.
    if (m_prev && IsLive(m_prev) && m_prev->GetNext() == this)
        m_prev->SetNext(m_next && IsLive(m_next) ? m_next : nullptr);
    // Example: in the chain A-B-C, unlinking B leaves A.next = C and C.prev = A, and C's link is
    // shown.
    if (m_next && IsLive(m_next) && m_next->GetPrev() == this) {
        m_next->SetPrev(m_prev && IsLive(m_prev) ? m_prev : nullptr);
        m_next->ShowLink();
    }
    // A link hidden for one drawing must not come back hidden with the point (undo).
    ShowLink();
}

void CElement::Unlink()
{
    UnlinkFromNeighbours();
}

// Forgets both links without telling the neighbours, and always returns 0.
int CElement::ClearLinks()
{
    m_prev = nullptr;
    m_next = nullptr;
    return 0;
}

// The class comes from GetRuntimeClass, so a family's override yields a copy of that family, and
// virtual CopyFrom fills in its fields. Returns null when the class has no factory.
std::unique_ptr<CElement> CElement::Clone() const
{
    const CFigureClass* cls = GetRuntimeClass();
    if (!cls->create)
        return nullptr;
    std::unique_ptr<CElement> copy = cls->create();
    copy->CopyFrom(*this);
    return copy;
}

std::unique_ptr<CElement> CElement::CloneAfter()
{
    return Clone();
}

int CElement::GetKind() const
{
    return GetRuntimeClass()->kind;
}

// The base has no sampling grid: zero columns and zero rows.
GridSize CElement::GetGridSize(int) const
{
    return {0, 0};
}

void CElement::SetPosition(double x, double y)
{
    m_position = Vec2(x, y);
    MarkEdited();
}
Vec2 CElement::GetPosition() const
{
    return m_position;
}
Vec2 CElement::GetEndPoint() const
{
    return m_position;
}

// EDIT_MOVE and any mode not listed fall to the move handle.
ViewPoint CElement::ActiveHandle(double zoom) const
{
    switch (m_editMode) {
        case EDIT_EXPAND:
            return GetExpandHandle(zoom);
        case EDIT_ROTATE:
            return GetRotateHandle(zoom);
        case EDIT_H_EXPAND:
            return GetHExpandHandle(zoom);
        case EDIT_V_EXPAND:
            return GetVExpandHandle(zoom);
        default:
            return GetMoveHandle(zoom);
    }
}

ViewPoint CElement::Draw(CDrawSurface& dc, double zoom, const CElement* selected, int tracking)
{
    DrawFigure(dc, zoom, selected, tracking);
    return dc.LogicalToDevice(ActiveHandle(zoom));
}

// Colour priority is selected, then XOR drawing, then highlighted, then the pen colour. A filled
// figure that is not being tracked paints with a solid brush and a null pen; otherwise it draws
// with a null brush and a solid pen.
void CElement::DrawFigure(CDrawSurface& dc, double zoom, const CElement* selected, int tracking)
{
    const bool painted = m_filled && tracking == 0;
    COLORREF color = m_penColor;
    if (selected == this)
        color = SELECTED_COLOR;
    else if (dc.IsXorMode())
        color = TrackingPenColor;
    else if (m_highlighted)
        color = HIGHLIGHT_COLOR;

    {
        // A pen or brush the surface cannot make leaves out what it would draw.
        ScopedBrush brush(dc, painted ? DrawBrush::Solid(GetBrushColor(1)) : DrawBrush::Null());
        if (brush) {
            // A dot with zero pen width is one pixel in the pen colour, whatever colour was chosen
            // above.
            if (m_penWidth == 0 && GetKind() == ID_FIG_DOT) {
                dc.SetPixel(ImageToView(m_position, zoom), m_penColor);
            } else {
                ScopedPen pen(dc, painted ? DrawPen::Null() : DrawPen::Solid(m_penWidth, color));
                if (pen)
                    DrawShape(dc, zoom, selected);
            }
        }
    }

    // The dotted guide from pivot to active handle is drawn only for the selected figure or when
    // tracking is 1. The transparent background is switched on just around that guide.
    if (selected == this || tracking == 1) {
        ScopedBrush brush(dc, DrawBrush::Null());
        ScopedPen pen(dc, DrawPen::Dotted(m_penWidth, color));
        if (pen) {
            dc.SetTransparentBackground(true);
            DrawGuideLine(dc, GetPivotPoint(zoom), ActiveHandle(zoom), zoom);
            dc.SetTransparentBackground(false);
        }
    }
}

bool CElement::GetMarker(double, FigureMarker&) const
{
    return false;
}

// In the base, the expand, move and pivot points all sit at the position; only the rotate handle
// adds m_handleOffset.
ViewPoint CElement::GetExpandHandle(double zoom) const
{
    return ImageToView(m_position, zoom);
}
ViewPoint CElement::GetMoveHandle(double zoom) const
{
    return ImageToView(m_position, zoom);
}
ViewPoint CElement::GetHExpandHandle(double zoom) const
{
    return GetExpandHandle(zoom);
}
ViewPoint CElement::GetVExpandHandle(double zoom) const
{
    return GetExpandHandle(zoom);
}

ViewPoint CElement::GetRotateHandle(double zoom) const
{
    return ImageToView(m_position + m_handleOffset, zoom);
}

ViewPoint CElement::GetExpandHandleDP(const CDrawSurface& dc, double zoom) const
{
    return dc.LogicalToDevice(GetExpandHandle(zoom));
}

ViewPoint CElement::GetMoveHandleDP(const CDrawSurface& dc, double zoom) const
{
    return dc.LogicalToDevice(GetMoveHandle(zoom));
}

ViewPoint CElement::GetHExpandHandleDP(const CDrawSurface& dc, double zoom) const
{
    return dc.LogicalToDevice(GetHExpandHandle(zoom));
}

ViewPoint CElement::GetVExpandHandleDP(const CDrawSurface& dc, double zoom) const
{
    return dc.LogicalToDevice(GetVExpandHandle(zoom));
}

ViewPoint CElement::GetRotateHandleDP(const CDrawSurface& dc, double zoom) const
{
    return dc.LogicalToDevice(GetVExpandHandle(zoom));
}

void CElement::RotateTo(double, double)
{
}
double CElement::NormalizeAngle(double)
{
    return 0.0;
}

// Any other mode is stored unchanged.
void CElement::SetEditMode(int mode)
{
    m_editMode = (mode == 6 || mode == 9 || mode == 10) ? EDIT_MOVE : mode;
}

void CElement::BeginRotate()
{
}

void CElement::MoveBy(double dx, double dy)
{
    m_position += Vec2(dx, dy);
    MarkEdited();
}

void CElement::DragHandleTo(double, double)
{
}

// Example: at zoom 0.5, or at any zoom while dragging, the margin is 10; at zoom 2 while not
// dragging it is 3.
ViewRect CElement::GetInvalidRect(double zoom, int dragging) const
{
    const double margin = (zoom < 1.0 || dragging) ? 10.0 : 3.0;
    return InvalidRectAround(m_position, m_position, margin, zoom);
}

// Example: a handle at device (100, 50) gives {98, 48, 103, 53}, a 5-pixel square. This call also
// rewrites m_handleOffset, so it changes state even though it only looks up a rectangle.
ViewRect CElement::GetHandleRect(const CDrawSurface& dc, double zoom, ViewPoint& handle)
{
    ViewPoint d;
    switch (m_editMode) {
        case EDIT_EXPAND:
            d = GetExpandHandleDP(dc, zoom);
            break;
        case EDIT_ROTATE:
            d = GetRotateHandleDP(dc, zoom);
            break;
        case EDIT_H_EXPAND:
            d = GetHExpandHandleDP(dc, zoom);
            break;
        case EDIT_V_EXPAND:
            d = GetVExpandHandleDP(dc, zoom);
            break;
        default:
            d = GetMoveHandleDP(dc, zoom);
            break;
    }
    handle = d;
    // The device point goes back to logical coordinates and then to image coordinates before the
    // position is subtracted.
    m_handleOffset = ViewToImage(dc.DeviceToLogical(d), zoom) - m_position;
    return {d.x - 2, d.y - 2, d.x + 3, d.y + 3};
}

// Unlike DrawFigure, this never uses the XOR tracking colour. The handle is returned even when the
// pen cannot be made.
ViewPoint CElement::DrawHandle(CDrawSurface& dc, double zoom, const CElement* selected)
{
    COLORREF color = m_penColor;
    if (selected == this)
        color = SELECTED_COLOR;
    else if (m_highlighted)
        color = HIGHLIGHT_COLOR;
    ScopedPen pen(dc, DrawPen::Solid(m_penWidth, color));
    ViewPoint handle;
    const ViewRect r = GetHandleRect(dc, zoom, handle);
    if (pen) {
        const ViewPoint topLeft = dc.DeviceToLogical({r.left, r.top});
        const ViewPoint bottomRight = dc.DeviceToLogical({r.right, r.bottom});
        dc.Rectangle({topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
    }
    return handle;
}

int CElement::IsFilled() const
{
    return m_filled;
}
int CElement::IsPaint() const
{
    return 0;
}
int CElement::IsDot() const
{
    return 0;
}
int CElement::IsChain() const
{
    return 0;
}
int CElement::IsLine() const
{
    return 0;
}
int CElement::IsBox() const
{
    return 0;
}

// The null pen leaves only the brush to paint, and the outline is drawn at zoom 1. The base
// DrawOutlineAt draws nothing.
void CElement::FillRegion(CDrawSurface& dc, double originX, double originY, int selector)
{
    ScopedBrush brush(dc, DrawBrush::Solid(GetBrushColor(selector)));
    if (!brush)
        return;
    ScopedPen pen(dc, DrawPen::Null());
    DrawOutlineAt(dc, m_position.real() - originX, m_position.imag() - originY, 1.0);
}

void CElement::SetPenColor(COLORREF color)
{
    m_penColor = color;
    MarkEdited();
}
void CElement::SetFillColor(COLORREF color)
{
    m_fillColor = color;
}

// A filled base figure draws nothing here; an unfilled one draws a point marker.
void CElement::DrawShape(CDrawSurface& dc, double zoom, const CElement*)
{
    if (m_filled)
        return;
    const ViewPoint v = ImageToView(m_position, zoom);
    DrawMarker(dc, v);
}

ViewPoint CElement::GetPivotPoint(double zoom) const
{
    return ImageToView(m_position, zoom);
}
ViewPoint CElement::GetFarEndPoint(double zoom) const
{
    return ImageToView(m_position, zoom);
}

void CElement::DrawOutlineAt(CDrawSurface&, double, double, double)
{
}

void CElement::DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double)
{
    dc.MoveTo(from);
    dc.LineTo(to);
}

void CElement::DrawLine(CDrawSurface& dc, ViewPoint from, ViewPoint to)
{
    dc.MoveTo(from);
    dc.LineTo(to);
}

void CElement::SetPrev(CElement* prev)
{
    m_prev = prev;
}
void CElement::SetNext(CElement* next)
{
    m_next = next;
}
CElement* CElement::GetPrev() const
{
    return m_prev;
}
CElement* CElement::GetNext() const
{
    return m_next;
}
void CElement::HideLink()
{
    m_showLink = 0;
}
void CElement::ShowLink()
{
    m_showLink = 1;
}

void CElement::SampleFillColor(const CDib*)
{
}
void CElement::DrawOutline(CDrawSurface&, double)
{
}

double CElement::GetWidth() const
{
    return 0.0;
}
int CElement::GetColumns() const
{
    return 1;
}
double CElement::GetHeight() const
{
    return 0.0;
}
// The base Build*Samples calls build nothing and return the stored count, which the base itself
// never changes from 0.
int CElement::GetSampleCount() const
{
    return m_sampleCount;
}
int CElement::GetRows() const
{
    return 1;
}
void CElement::SetAngle(double)
{
}
double CElement::GetAngle() const
{
    return 0.0;
}
double CElement::GetAngleDegrees() const
{
    return 0.0;
}
double CElement::GetLength() const
{
    return 0.0;
}
void CElement::SetLength(double)
{
}
ViewRect CElement::GetImageRect(const CDib*, double) const
{
    return {0, 0, 1, 1};
}
Vec2 CElement::GetImageOrigin() const
{
    return {0.0, 0.0};
}
int CElement::GetPointCount() const
{
    return 0;
}
Vec2 CElement::GetPoint(int, int) const
{
    return m_position;
}

// The base has no sample buffers: every sampling call returns null or 0.
const double* CElement::SampleAreaLimited(const CDib*, int&, int&)
{
    return nullptr;
}
const double* CElement::SampleArea(const CDib*, int&)
{
    return nullptr;
}
int CElement::SampleAreaColor(const CDib*, int)
{
    return 0;
}
int CElement::SampleGrey(const CDib*)
{
    return 0;
}
const double* CElement::SampleColor(const CDib*)
{
    return nullptr;
}
double* CElement::AllocAreaBuffer()
{
    return nullptr;
}
double* CElement::AllocSampleBuffer()
{
    return nullptr;
}
double* CElement::AllocColorBuffer()
{
    return nullptr;
}
int CElement::GetOutsideCount() const
{
    return 0;
}
int CElement::AverageRows()
{
    return 0;
}
const double* CElement::GetProfile() const
{
    return nullptr;
}

COLORREF CElement::GetPenColor() const
{
    return m_penColor;
}
COLORREF CElement::GetFillColor() const
{
    return m_fillColor;
}
// The mask keeps the low three bytes of the fill colour and drops the top byte; the selector is
// ignored.
COLORREF CElement::GetBrushColor(int) const
{
    return m_fillColor & 0x00FFFFFF;
}

int CElement::BuildLineSamples(int)
{
    return m_sampleCount;
}
int CElement::BuildAreaSamples()
{
    return m_sampleCount;
}
int CElement::BuildRowSamples(int)
{
    return m_sampleCount;
}

double CElement::MeanBrightness(const CDib*, double&)
{
    return 0.0;
}
double CElement::GetMeanBrightness(const CDib*)
{
    return 0.0;
}
double CElement::GetTotalBrightness(const CDib*)
{
    return 0.0;
}
// Only the pointer is dropped; the figure never owned the image.
void CElement::ForgetImage()
{
    m_lastImage = nullptr;
}

// Unscaled example: 12.345 becomes " 12.3". Scaled values are multiplied by UnitScale and the
// scale, then given two decimals. Both keep a leading space.
std::string CElement::FormatCoordinate(double value, int scaled, double scale)
{
    return scaled ? platform::Format(" %.2f", value * UnitScale * scale)
                  : platform::Format(" %.1f", value);
}

// The base has no size or angle, so those fields get placeholders. "Hy" shows the y part and "Vx"
// the x part.
void CElement::FormatFields(CFigureFields& fields, int scaled, double scale) const
{
    fields.label1 = fields.label2 = "--";
    fields.value1 = fields.value2 = fields.angle = "----";
    fields.hy = FormatCoordinate(m_position.imag(), scaled, scale);
    fields.vx = FormatCoordinate(m_position.real(), scaled, scale);
}

// Rejects a parse that consumes no characters or gives a non-finite value, and marks the field so
// the user sees which one failed.
bool CElement::ReadField(std::string& field, double& value)
{
    std::size_t used = 0;
    const double v = platform::ToDouble(field, &used);
    if (used == 0 || !std::isfinite(v)) {
        field = "????";
        return false;
    }
    value = v;
    return true;
}

// Only scaled input is converted; unscaled input is taken as pixels and range-checked the same
// way.
bool CElement::FieldToPixels(std::string& field, double typed, int scaled, double scale,
                             double& pixels)
{
    const double v = scaled ? typed * UnitScaleInverse / scale : typed;
    if (!IsSaneFigureValue(v)) {
        field = "????";
        return false;
    }
    pixels = v;
    return true;
}

int CElement::ParseFields(CFigureFields& fields, int scaled, double scale)
{
    double y = 0, x = 0;
    bool ok = ReadField(fields.hy, y) && FieldToPixels(fields.hy, y, scaled, scale, y);
    if (!(ReadField(fields.vx, x) && FieldToPixels(fields.vx, x, scaled, scale, x)))
        ok = false;
    if (!ok)
        return 0;
    m_position = Vec2(x, y);
    MarkEdited();
    return 1;
}

// Both getters return non-owning pointers; the figure keeps ownership and deletes them with
// itself.
CDib* CElement::GetProfileImage() const
{
    return m_profileImage.get();
}
CFigureAttachment* CElement::GetAttachment() const
{
    return m_attachment.get();
}
