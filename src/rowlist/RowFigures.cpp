// CRowListLogic: figures built again from the points stored in rows, the kind and state image of
// a row, and the spreading of the checked rows' points as figures.

#include "rowlist/RowListLogic.h"

#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/BoxPaint.h"
#include "figure/ChainStereo.h"
#include "figure/Dot.h"
#include "figure/Ellipse.h"
#include "figure/EllipsePaint.h"
#include "figure/FigureGlobals.h"
#include "figure/Hshape.h"
#include "figure/Line.h"
#include "figure/LineWithChain.h"
#include "figure/Tshape.h"
#include "platform/Ui.h"

#include <numbers>

namespace {

// Only these eight kinds use the layer given by the caller when the tool entry is chosen; every
// other kind uses the document's active layer instead (see the choice of wanted in
// CreateFigureFromRow).
bool TakesLayerArgument(int kind)
{
    switch (kind) {
        case ID_FIG_DOT:
        case ID_FIG_LINE:
        case ID_FIG_BOX:
        case ID_FIG_ELLIPSE:
        case ID_FIG_CHAIN:
        case ID_FIG_TSHAPE:
        case ID_FIG_HSHAPE:
        case ID_FIG_LCHAIN:
            return true;
        default:
            return false;
    }
}

// A box-like figure from its measuring points: anchor 0, opposite corner 2, turned towards 1.
template <typename Figure, typename... Extra>
std::unique_ptr<CElement> FromThreePoints(const Vec2* p, COLORREF color, int width, Extra... extra)
{
    // Point 0 is the anchor and point 2 the opposite corner. Any extra arguments, such as a fill
    // colour, are passed on to the constructor. The figure is then turned towards point 1. Callers
    // make sure there are at least three points first.
    auto figure = std::make_unique<Figure>(p[0].real(), p[0].imag(), p[2].real(), p[2].imag(),
                                           color, width, extra...);
    figure->RotateTo(p[1].real(), p[1].imag());
    return figure;
}

// The H shape starts as a bar two units long, centred on point 0. It is turned towards point 1,
// and its bars are sized from the offset of point 2. For example, p0 = (10,10) and p2 = (14,7)
// give a size of (4,-3). The negative y adds pi to the angle, and SetBars then gets (4,-3).
std::unique_ptr<CElement> MakeHshape(const Vec2* p, COLORREF color, int width)
{
    // The bar through point 0 along the axis, then the sizes and the turn to point 1.
    const Vec2 size = p[2] - p[0];
    auto figure = std::make_unique<CHshape>(p[0].real() - 1.0, p[0].imag(), p[0].real() + 1.0,
                                            p[0].imag(), color, width);
    figure->RotateTo(p[1].real(), p[1].imag());
    if (size.imag() < 0)
        figure->SetAngle(figure->GetAngle() + std::numbers::pi);
    figure->SetBars(size.real(), size.imag());
    return figure;
}

}  // namespace

// =============================================================================================
// The row-side figure factory

CElement* CRowListLogic::AddFigure(std::unique_ptr<CElement> figure)
{
    // A null figure comes from an unmatched kind or a skipped case. Nothing is registered for it
    // and nullptr is returned.
    if (!figure)
        return nullptr;
    // The document takes ownership. The views are told to redraw only when registration returns a
    // figure, and that pointer is what the caller gets back.
    CElement* added = m_doc.RegisterFigure(std::move(figure), 0, 0);
    if (added)
        m_doc.UpdateAllViews(this, HINT_REDRAW_FIGURE, added);
    return added;
}

void CRowListLogic::CreateFigureFromRow(int kind, const Vec2* stored, int count, int layer,
                                        int option)
{
    // Null or empty point arrays are ignored. Each case below also checks the number of points it
    // needs.
    if (!stored || count < 1)
        return;
    int width = m_doc.m_nPenWidth;
    // A one-pixel dot is drawn as an ordinary dot with a pen width of 0.
    if (kind == kOnePixelDot) {
        kind = ID_FIG_DOT;
        width = 0;
    }
    // The sampling variants exist only for boxes and ellipses. In that case the tool entry is
    // looked up under ID_FIG_SAMPLING rather than under the kind.
    const bool sampling =
        option == ID_FIG_SAMPLING && (kind == ID_FIG_BOX || kind == ID_FIG_ELLIPSE);
    const int wanted = TakesLayerArgument(kind) ? layer : m_doc.m_nActiveLayer;

    // The kind's tool entry: the only one, or the one of the wanted layer.
    ToolEntry* bmp = m_doc.FindToolEntry(sampling ? ID_FIG_SAMPLING : kind, LAYER_BMP);
    ToolEntry* ref = m_doc.FindToolEntry(sampling ? ID_FIG_SAMPLING : kind, LAYER_REF);
    // When both layers have an entry, the wanted layer decides: LAYER_REF picks ref, and anything
    // else picks bmp. When only one layer has an entry, that one is used whatever layer was
    // wanted. When neither has one, no figure is made.
    ToolEntry* entry = bmp && ref ? (wanted == LAYER_REF ? ref : bmp) : (bmp ? bmp : ref);
    if (!entry)
        return;
    // The active layer is switched to the entry's layer before any figure is added.
    if (entry->layer != m_doc.m_nActiveLayer)
        m_doc.SetActiveLayer(entry->layer);
    const COLORREF color = entry->color;

    // The stored points are copied and scaled by UnitScaleInverse, so the row's own points stay
    // unchanged.
    std::vector<Vec2> p(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        p[static_cast<std::size_t>(i)] = stored[i] * UnitScaleInverse;
    const Vec2* q = p.data();

    // Chain points: linked after the current point of their chain, one figure each.
    auto addChain = [&](auto make, bool newChain) {
        // The slot holds the current figure of the chain for this kind and layer. Clearing it
        // starts a new chain. The slot is read again before each point, not once for the whole
        // loop.
        CElement** slot = m_doc.GetChainSlot(kind, entry->layer);
        if (newChain && slot)
            *slot = nullptr;
        for (const Vec2& point : p) {
            CElement* prev = slot ? *slot : nullptr;
            AddFigure(make(point, prev));
        }
    };

    switch (kind) {
        // Each point becomes its own figure: a CDot for ID_FIG_DOT, a CDotEnd otherwise.
        case ID_FIG_DOT:
        case ID_FIG_DEND:
            for (const Vec2& point : p) {
                if (kind == ID_FIG_DOT)
                    AddFigure(std::make_unique<CDot>(point.real(), point.imag(), color, width));
                else
                    AddFigure(std::make_unique<CDotEnd>(point.real(), point.imag(), color, width));
            }
            break;
        case ID_FIG_LINE:
        case ID_FIG_LREF:
            // A line needs two points. Only the first two are used, and any further points are
            // ignored.
            if (count < 2)
                break;
            if (kind == ID_FIG_LINE)
                AddFigure(std::make_unique<CLine>(q[0].real(), q[0].imag(), q[1].real(),
                                                  q[1].imag(), color, width));
            else
                AddFigure(std::make_unique<CLineRef>(q[0].real(), q[0].imag(), q[1].real(),
                                                     q[1].imag(), color, width));
            break;
        case ID_FIG_CHAIN: {
            // For chains, an option other than -1 is taken as the pen colour. The spreading calls
            // pass -1, so they use the entry's colour.
            const COLORREF pen = option != -1 ? static_cast<COLORREF>(option) : color;
            addChain(
                [&](Vec2 v, CElement* prev) {
                    return std::make_unique<CChain>(v.real(), v.imag(), pen, width, prev);
                },
                true);
            // A chain spread while a flagellum is tracked stays hidden while it is the only one.
            if (m_doc.m_bTracking && entry->count == 1)
                entry->shown = 0;
            break;
        }
        case ID_FIG_COSCON:
        case ID_FIG_CTRACE:
        case ID_FIG_CBASE:
        case ID_FIG_CRESTART:
            addChain(
                [&](Vec2 v, CElement* prev) -> std::unique_ptr<CElement> {
                    switch (kind) {
                        case ID_FIG_COSCON:
                            return std::make_unique<CChainOscon>(v.real(), v.imag(), color, width,
                                                                 prev);
                        case ID_FIG_CTRACE:
                            return std::make_unique<CChainTrace>(v.real(), v.imag(), color, width,
                                                                 prev);
                        case ID_FIG_CBASE:
                            return std::make_unique<CChainBase>(v.real(), v.imag(), color, width,
                                                                prev);
                        default:
                            return std::make_unique<CChainRestart>(v.real(), v.imag(), color, width,
                                                                   prev);
                    }
                },
                kind == ID_FIG_COSCON || kind == ID_FIG_CTRACE);
            break;
        case ID_FIG_CSTEREO: {
            // The points come in two halves: the first half holds the left ends and the second
            // half the right ends. With six points, half is 3 and the pairs are (0,3), (1,4) and
            // (2,5). An odd count, or fewer than two points, makes nothing.
            if (count < 2 || count % 2 != 0)
                break;
            CElement** slot = m_doc.GetChainSlot(kind, entry->layer);
            const int half = count / 2;
            for (int i = 0; i < half; ++i) {
                const Vec2 left = q[i], right = q[half + i];
                CElement* prev = slot ? *slot : nullptr;
                // Both ends take the left point's x. Setting the angle to pi/2 and the length to
                // right.y minus left.y makes the pair vertical. For example, y values of 10 and 4
                // give a length of -6.
                auto pair = std::make_unique<CChainStereo>(left.real(), left.imag(), left.real(),
                                                           right.imag(), color, width, prev);
                // Vertical, with a length that keeps the sign of the offset.
                pair->SetAngle(std::numbers::pi / 2);
                pair->SetLength(right.imag() - left.imag());
                CCyclicIndex& cycle = m_doc.m_stereoColorIndex;
                // The document's cyclic index moves on once per pair. The fill colour is set only
                // when the index falls inside m_stereoColors.
                const int index = cycle.PostIncrement();
                if (index >= 0 && index < static_cast<int>(m_doc.m_stereoColors.size()))
                    pair->SetFillColor(m_doc.m_stereoColors[static_cast<std::size_t>(index)]);
                AddFigure(std::move(pair));
            }
            break;
        }
        case ID_FIG_LCHAIN: {
            const Vec2 first = q[0], last = q[count - 1];
            // When the first and last points are equal, the end is placed 20 units to the right so
            // that the line still has a direction. Each point is stored relative to the first
            // point, divided by the line's direction.
            const Vec2 end = first == last ? first + Vec2(20.0, 0.0) : last;
            auto line = std::make_unique<CLineWithChain>(first.real(), first.imag(), end.real(),
                                                         end.imag(), color, width);
            const Vec2 direction = line->GetDirection();
            for (const Vec2& point : p)
                line->AppendCurvePoint((point - first) / direction);
            AddFigure(std::move(line));
            break;
        }
        case ID_FIG_TREFREF: {
            if (count < 3)
                break;
            // Figures in the ID_FIG_TREFREF list on the reference layer are removed from the back
            // until the list is empty or a removal fails. Then the new figure is added.
            if (CFigureList* list = m_doc.GetFigureList(ID_FIG_TREFREF, LAYER_REF))
                while (!list->empty())
                    if (!m_doc.RemoveFigure(list->back()))
                        break;
            // The active layer is checked again after the removals and before the figure is added.
            if (entry->layer != m_doc.m_nActiveLayer)
                m_doc.SetActiveLayer(entry->layer);
            AddFigure(FromThreePoints<CTshapeRefRef>(q, color, width));
            break;
        }
        default: {
            if (count < 3)
                break;
            std::unique_ptr<CElement> figure;
            // In the cases below, the option is read as a fill colour. Only the four paint kinds
            // pass it on.
            const COLORREF fill = static_cast<COLORREF>(option);
            switch (kind) {
                case ID_FIG_BOX:
                    figure = sampling ? FromThreePoints<CBoxSampling>(q, color, width)
                                      : FromThreePoints<CBox>(q, color, width);
                    break;
                case ID_FIG_ELLIPSE:
                    figure = sampling ? FromThreePoints<CEllipseSampling>(q, color, width)
                                      : FromThreePoints<CEllipse>(q, color, width);
                    break;
                case ID_FIG_TSHAPE:
                    figure = FromThreePoints<CTshape>(q, color, width);
                    break;
                case ID_FIG_HSHAPE:
                    figure = MakeHshape(q, color, width);
                    break;
                case ID_FIG_TREF:
                    figure = FromThreePoints<CTshapeRef>(q, color, width);
                    break;
                case ID_FIG_BXPAINTSMPL:
                    figure = FromThreePoints<CBoxPaintSmpl>(q, color, width, fill);
                    break;
                case ID_FIG_ELPAINTSMPL:
                    figure = FromThreePoints<CEllipsePaintSmpl>(q, color, width, fill);
                    break;
                case ID_FIG_BXPAINTVAL:
                    figure = FromThreePoints<CBoxPaintVal>(q, color, width, fill);
                    break;
                case ID_FIG_ELPAINTVAL:
                    figure = FromThreePoints<CEllipsePaintVal>(q, color, width, fill);
                    break;
                case ID_FIG_BOXTRACE:
                    figure = FromThreePoints<CBoxTrace>(q, color, width);
                    break;
                case ID_FIG_ELLIPSETRACE:
                    figure = FromThreePoints<CEllipseTrace>(q, color, width);
                    break;
                // An unknown kind leaves figure null, so the AddFigure call below does nothing.
                default:
                    break;
            }
            AddFigure(std::move(figure));
            break;
        }
    }
}

// =============================================================================================
// Kinds

void CRowListLogic::SetRowKind(int item, CRowRecord& row, int kind)
{
    // A kind of -1 keeps the row's kind, but the flags, the state image and the redraw are still
    // refreshed.
    if (kind != -1)
        row.m_nKind = kind;
    row.UpdateKindFlags();
    SetItemState(item, RestateImage(GetItemState(item), row.m_nKind));
    RedrawItem(item);
}

// =============================================================================================
// Spreading

void CRowListLogic::SpreadRowChains(int paneKind, int figureKind)
{
    // CollectWorkRows fills the document's work list, and a copy of that list is walked below.
    CollectWorkRows({paneKind, 0});
    const RowPtrList rows = m_doc.m_workList;
    if (rows.empty())
        return;
    platform::WaitCursor wait;
    // Pane kind 5 spreads stereo chains. The tip is clamped to the chain's point count and must be
    // even and at least 2. For example, a tip of 8 gives half 4: points 0 to 3 are passed first,
    // then points 4 to 7.
    if (paneKind == 5) {
        ToolEntry* entry = m_doc.FindToolEntry(figureKind, LAYER_REF);
        const COLORREF saved = entry ? entry->color : 0;
        const CCyclicIndex& cycle = m_doc.m_stereoColorIndex;
        int c = 0;
        for (const CRowRecord* row : rows) {
            const int tip = std::min(row->m_nChainTip, row->ChainPointCount());
            if (tip < 1 || tip % 2 != 0)
                continue;
            if (entry) {
                // A fresh index is built from the document cycle's bounds and period, starting at
                // c, the count of rows drawn so far. The document's own cycle is not advanced. The
                // entry's colour is replaced for each row and restored after the loop.
                CCyclicIndex index(cycle.Low(), cycle.High(), c, cycle.Period());
                index.Normalize();
                const auto i = static_cast<std::size_t>(index.Get());
                if (i < m_doc.m_stereoColors.size())
                    entry->color = m_doc.m_stereoColors[i];
            }
            const int half = tip / 2;
            CreateFigureFromRow(figureKind, row->m_chainPoints.data(), half, LAYER_REF, -1);
            CreateFigureFromRow(figureKind, row->m_chainPoints.data() + half, half, LAYER_REF, -1);
            ++c;
        }
        if (entry)
            entry->color = saved;
        return;
    }
    for (const CRowRecord* row : rows) {
        // When Terminate() is true, all of the chain's points are used. Otherwise only the points
        // up to the tip are used, clamped to the chain's count.
        const int n = std::min(Terminate() ? row->ChainPointCount() : row->m_nChainTip,
                               row->ChainPointCount());
        if (n > 0)
            CreateFigureFromRow(figureKind, row->m_chainPoints.data(), n, LAYER_REF, -1);
    }
}

// Each collected row with S points gives one box, built from those points on the reference layer.
void CRowListLogic::SpreadRowBoxes(int paneKind)
{
    CollectWorkRows({paneKind, 1});
    const RowPtrList rows = m_doc.m_workList;
    for (const CRowRecord* row : rows)
        if (row->SPointCount() > 0)
            CreateFigureFromRow(ID_FIG_BOX, row->m_sPoints.data(), row->SPointCount(), LAYER_REF,
                                -1);
}

// The work list is used as it stands, without collecting rows first. Rows with no group total are
// skipped.
void CRowListLogic::SpreadRowFigures(int figureKind)
{
    const RowPtrList rows = m_doc.m_workList;
    for (const CRowRecord* row : rows) {
        if (row->GroupTotal() <= 0)
            continue;
        // All of a row's dots are passed in one call, which makes one dot per point.
        if (figureKind == ID_FIG_DOT) {
            CreateFigureFromRow(ID_FIG_DOT, row->m_dots.data(),
                                static_cast<int>(row->m_dots.size()), LAYER_REF, -1);
            continue;
        }
        const PointRunList* runs = nullptr;
        switch (figureKind) {
            case ID_FIG_LINE:
                runs = &row->m_lines;
                break;
            case ID_FIG_BOX:
                runs = &row->m_boxes;
                break;
            case ID_FIG_ELLIPSE:
                runs = &row->m_ellipses;
                break;
            case ID_FIG_CHAIN:
                runs = &row->m_chains;
                break;
            case ID_FIG_TSHAPE:
                runs = &row->m_tshapes;
                break;
            case ID_FIG_HSHAPE:
                runs = &row->m_hshapes;
                break;
            default:
                break;
        }
        // Each stored run becomes its own figure. A figure kind not listed above gives nothing.
        if (runs)
            for (const CPointRun& run : *runs)
                CreateFigureFromRow(figureKind, run.m_points.data(), run.Count(), LAYER_REF, -1);
    }
}
