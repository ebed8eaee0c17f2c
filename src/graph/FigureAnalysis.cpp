/*
 * Runs the measurements tied to figures drawn on the current 8-bit image: a density profile across
 * a box, a ridge walk that refines a line onto a ridge, and a density histogram inside an ellipse.
 * CFigureAnalysis reads the image through m_image and opens the graph through m_showGraphFrame.
 * For each run it builds tracer settings from the document's parameters and scans profiles with a
 * CTracerContext made for that run. Each display first sets or widens the document's graph scale,
 * then adds its curves and figures to the document. Results reach the views and the message pane
 * through UpdateAllViews hints.
 */
#include "graph/FigureAnalysis.h"

#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/Dot.h"
#include "figure/Element.h"
#include "figure/Filter.h"
#include "figure/Line.h"
#include "figure/ToolTable.h"
#include "graph/PlotScale.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "shell/ShellDoc.h"
#include "tracking/ChainRun.h"
#include "tracking/TracerContext.h"
#include "tracking/ViewRuns.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A scan that failed: the reason when it ran out of the image (as the tracer says it), then
// that the measuring points are invalid.
void ReportFailedScan(CProfileScanner& scanner)
{
    ShowTrackingNotice(DocExtras(), scanner.TakeNotice());
    platform::MessageBox(kInputPointsInvalid);
}

// The normal of a direction: turned by -90 degrees (times (0, -1) as complex numbers).
Vec2 NormalOf(Vec2 u)
{
    // Multiplying by -i turns (x, y) into (y, -x), so u = (1, 0) gives n = (0, -1).
    return u * Vec2(0.0, -1.0);
}

}  // namespace

DensityHistogram BuildDensityHistogram(const double* samples, int count)
{
    DensityHistogram h;
    if (!samples || count <= 0)
        return h;
    for (int i = 0; i < count; ++i) {
        const double v = samples[i];
        // Samples are truncated into 0..255, and non-finite ones count as level 0: 2.9 goes to 2,
        // -5 to 0 and 300 to 255.
        const int level =
            std::isfinite(v) ? static_cast<int>(std::clamp(std::trunc(v), 0.0, 255.0)) : 0;
        ++h.counts[static_cast<std::size_t>(level)];
    }
    h.samples = count;
    // The counts add up to the sample count, so the percentages sum to 100.
    for (int level = 0; level < 256; ++level)
        h.percent[static_cast<std::size_t>(level)] =
            100.0 * h.counts[static_cast<std::size_t>(level)] / count;
    return h;
}

bool FitRidgeDrifts(const std::array<double, 7>& y, const std::array<bool, 7>& accepted,
                    double& offset, double& slope)
{
    const int n = static_cast<int>(std::count(accepted.begin(), accepted.end(), true));
    // With all seven accepted, the offset uses the weights of a least-squares quadratic's centre
    // value over positions -3..3. The slope uses those of a least-squares cubic's slope at the
    // centre.
    if (n == 7) {
        offset =
            (-2 * y[0] + 3 * y[1] + 6 * y[2] + 7 * y[3] + 6 * y[4] + 3 * y[5] - 2 * y[6]) / 21.0;
        slope = (22 * y[0] - 67 * y[1] - 58 * y[2] + 58 * y[4] + 67 * y[5] - 22 * y[6]) / 252.0;
        return true;
    }
    // With fewer than four accepted drifts, the fit reports failure and leaves offset and slope as
    // they were.
    if (n < 4)
        return false;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < 7; ++i) {
        if (!accepted[static_cast<std::size_t>(i)])
            continue;
        const double k = i - 3;
        sx += k;
        sy += y[static_cast<std::size_t>(i)];
        sxx += k * k;
        sxy += k * y[static_cast<std::size_t>(i)];
    }
    // This is a straight line fitted over the accepted positions k = i - 3, and the offset is its
    // value at k = 0. Example: k = -3, -1, 1, 3 with y = k give sx = 0, sxx = 20 and sxy = 20, so
    // the offset is 0 and the slope is 1.
    const double d = n * sxx - sx * sx;
    if (d == 0.0)
        return false;
    offset = (sy * sxx - sxy * sx) / d;
    slope = (n * sxy - sy * sx) / d;
    return true;
}

CFigureAnalysis::CFigureAnalysis(CZorvelDoc& doc) : m_doc(doc)
{
}

CFigureAnalysis::~CFigureAnalysis() = default;

CElement* CFigureAnalysis::Figure(int kind) const
{
    CFigureList* list = m_doc.GetFigureList(kind, LAYER_BMP);
    // Returns the last figure of that kind in the bitmap layer, or null when there is none.
    return list && !list->empty() ? list->back() : nullptr;
}

bool CFigureAnalysis::CanRun(int kind) const
{
    const CDib* image = m_image ? m_image() : nullptr;
    // A run needs an 8-bit image, no worker running and at least one figure of the kind.
    if (!image || !image->Is8Bit() || m_doc.m_bWorkerRunning)
        return false;
    CFigureList* list = m_doc.GetFigureList(kind, LAYER_BMP);
    return list && !list->empty();
}

void CFigureAnalysis::Message(int hint, const std::string& text)
{
    // The text goes to the views by address as the hint object, and it lives only for this call.
    m_doc.UpdateAllViews(nullptr, hint, &text);
}

void CFigureAnalysis::ShowGraph()
{
    if (m_showGraphFrame)
        m_showGraphFrame();
}

void CFigureAnalysis::OnDoScanDensity()
{
    if (CElement* box = Figure(ID_FIG_BXPROFILE))
        ScanDensity(box, true);
}

void CFigureAnalysis::OnDoCustomizeBox()
{
    if (CElement* box = Figure(ID_FIG_BXPROFILE))
        ScanDensity(box, false);
}

void CFigureAnalysis::OnDoAllScanDensity()
{
    CFigureList* list = m_doc.GetFigureList(ID_FIG_BXPROFILE, LAYER_BMP);
    if (!list)
        return;
    // A snapshot: nothing here adds boxes, but the list is not walked while it may change.
    const FigureList boxes = list->Pointers();
    for (CElement* box : boxes)
        ScanDensity(box, true);
}

void CFigureAnalysis::OnDoRidgeWalk()
{
    if (CElement* line = Figure(ID_FIG_LPEAK))
        WalkRidge(line);
}

void CFigureAnalysis::OnDoDensityHistogram()
{
    if (CElement* ellipse = Figure(ID_FIG_ELHIST))
        ShowDensityHistogram(ellipse);
}

bool CFigureAnalysis::PrepareSettings(TracerSettings& settings)
{
    // Scan sizes and limits come from the parameter record, window guiding from the document's
    // parameters, course and shading from the process parameters, and the kernel switch from the
    // filter. A refused combination shows the builder's message as a warning.
    const CParamRecord& p = m_doc.GetParamRecord();
    const CDocParams& d = m_doc.m_docParams;
    TracerInputs in;
    in.scanLength = p.scan_length;
    in.scanWidth = p.scan_width;
    in.sigmaLimit = p.flagellar_radius_u_limit;
    in.driftLimit = p.scan_drift_limit;
    in.failureLimit = p.failure_in_tracking;
    in.step = p.advance_in_tracking;
    in.scanLCourse = theProcessParams.scan_l_course;
    in.windowGuide = d.window_guide_enable;
    in.strongGuide = d.advance_force_guide;
    in.windowIndex1 = d.window_guide_index1;
    in.windowIndex2 = d.window_guide_index2;
    in.windowSigma1 = d.window_guide_sigma1;
    in.windowSigma2 = d.window_guide_sigma2;
    in.kernel = theFilter.m_enabled;
    in.shading = theProcessParams.scan_shading;
    std::string message;
    if (!BuildTracerSettings(in, theFilter, settings, message)) {
        platform::MessageBox(message, platform::kAppCaption, platform::Icon::Warning);
        return false;
    }
    return true;
}

// ----- scan density --------------------------------------------------------------------------

void CFigureAnalysis::ScanDensity(CElement* box, bool keep)
{
    const CDib* image = m_image ? m_image() : nullptr;
    if (!box || !image)
        return;
    CParamRecord& p = m_doc.GetParamRecord();
    const int savedLength = p.scan_length, savedWidth = p.scan_width;
    // Half the box's size, rounded: a width of 41 gives floor(21) = 21 as the scan length, which
    // is kept at least 2. The height gives the half width the same way.
    const int halfLength = static_cast<int>(std::floor(box->GetWidth() * 0.5 + 0.5));
    const int halfWidth = static_cast<int>(std::floor(box->GetHeight() * 0.5 + 0.5));
    p.scan_length = std::max(halfLength, 2);
    p.scan_width = std::max(halfWidth, 0);
    TracerSettings settings;
    // The settings are built after the box's sizes are written, so the scan uses them.
    if (PrepareSettings(settings)) {
        CTracerContext context(settings, image);
        m_ptMeasureA = box->GetPoint(0, 0);
        m_ptMeasureB = box->GetPoint(4, 0);
        if (box->BuildAreaSamples()) {
            ShowFigureImage(box);
            // The guided profile runs only when the plain one succeeded and window guiding is on.
            if (DisplayProfile(context, box, false) && settings.windowGuide)
                DisplayProfile(context, box, true);
        }
    }
    // With keep set, the saved parameters are restored. Otherwise the box's sizes stay as the new
    // scan length and width, and the tracking pane is told to load them.
    if (keep) {
        p.scan_length = savedLength;
        p.scan_width = savedWidth;
    } else {
        m_doc.UpdateAllViews(nullptr, HINT_TRACK_PANE_LOAD);
    }
}

void CFigureAnalysis::ShowFigureImage(CElement* figure)
{
    ShowGraph();
    const CDib* image = m_image ? m_image() : nullptr;
    int outside = 0, limit = 0;
    const double* samples = image ? figure->SampleAreaLimited(image, outside, limit) : nullptr;
    const int columns = figure->GetColumns(), rows = figure->GetRows();
    // The samples must fill a whole rows x columns grid; otherwise nothing is shown.
    if (!samples || columns <= 0 || rows <= 0 ||
        static_cast<long long>(columns) * rows > figure->GetSampleCount())
        return;
    auto area = std::make_unique<CDib>(columns, rows, 8);
    if (area->IsEmpty() || !area->MakeGreySection()) {
        platform::MessageBox("Out of memory!\n");
        return;
    }
    // Samples are clamped into 0..255 before they go into the 8-bit area image.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            area->SetValue(r, c, std::clamp(samples[r * columns + c], 0.0, 255.0));
    m_doc.UpdateAllViews(nullptr, HINT_DIBVIEW_NEW_IMAGE, area.get());
}

void CFigureAnalysis::EnsureProfileScale(int half)
{
    // Example: half 20 gives 41 columns, from -20 to 20. An existing graph is only ever widened,
    // never narrowed.
    const int width = 2 * half + 1;
    if (!m_doc.m_pPlotScale) {
        m_doc.SetGraphScale(width, 256, -half, half, 0.0, 255.0);
        return;
    }
    if (m_doc.m_nGraphWidth >= width)
        return;
    // A longer profile widens the graph; the curves so far are plotted again on the new scale.
    m_doc.m_nGraphWidth = width;
    m_doc.m_nGraphHeight = 256;
    RescaleGraph(width, -half, half);
    m_doc.UpdateAllViews(nullptr, HINT_GRAPH_NEW_DATA);
    m_doc.UpdateAllViews(nullptr, HINT_DIBVIEW_REDRAW, &m_doc.m_nGraphWidth);
}

void CFigureAnalysis::RescaleGraph(int width, double x0, double x1)
{
    m_doc.m_nGraphWidth = width;
    m_doc.m_nGraphHeight = 256;
    CPlotScale& scale = *m_doc.m_pPlotScale;
    scale.Set(width, 256, x0, x1, 0.0, 255.0);
    scale.BuildAxes(m_doc.m_axisFigures, kGraphGrid5, kGraphGrid10, kGraphFrame, 1);
    // The curve figures are cleared first, so each stored curve is drawn once on the new scale.
    m_doc.m_curveFigures.Clear();
    for (const CGraphCurve& curve : m_doc.m_graphList) {
        std::vector<double> x, y;
        for (const GraphPoint& pt : curve.m_points) {
            x.push_back(pt.x);
            y.push_back(pt.y);
        }
        scale.AddPolylineXY(m_doc.m_curveFigures, x.data(), y.data(), curve.Count(), curve.m_color,
                            1);
    }
    m_doc.RebuildGraphFigures();
}

void CFigureAnalysis::PlotBoxProfile(CElement* box)
{
    const double* profile = box ? box->GetProfile() : nullptr;
    const int columns = box ? box->GetColumns() : 0;
    if (!profile || columns < 1)
        return;
    ShowGraph();
    // With no scale yet, one is fitted to this profile; a narrower profile keeps the wider scale
    // and only redraws.
    if (!m_doc.m_pPlotScale) {
        m_doc.SetGraphScale(columns, 256, 0.0, columns - 1.0, 0.0, 255.0);
    } else if (m_doc.m_nGraphWidth < columns) {
        // A wider profile widens the graph; the curves so far are plotted again on the new scale.
        RescaleGraph(columns, 0.0, columns);
        m_doc.UpdateAllViews(nullptr, HINT_DIBVIEW_REDRAW, &m_doc.m_nGraphWidth);
    } else if (m_doc.m_nGraphWidth > columns) {
        m_doc.UpdateAllViews(nullptr, HINT_DIBVIEW_REDRAW, &m_doc.m_nGraphWidth);
    }
    std::vector<double> x(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i)
        x[static_cast<std::size_t>(i)] = i;
    m_doc.AddGraphCurve(x.data(), profile, columns, box->GetPenColor(), 1);
}

int CFigureAnalysis::DisplayProfile(CTracerContext& context, CElement* box, bool guide)
{
    Message(HINT_MESSAGE_APPEND, "Display profile\n");
    const TracerSettings& s = context.Settings();
    const int L = s.halfLength, N = s.profileCount, w = s.bandHalfWidth;
    EnsureProfileScale(L);
    const Vec2 d = m_ptMeasureB - m_ptMeasureA;
    // A zero or non-finite distance between A and B gives no direction, so the points are reported
    // invalid.
    if (std::abs(d) == 0.0 || !std::isfinite(std::abs(d))) {
        platform::MessageBox(kInputPointsInvalid);
        return 0;
    }
    const Vec2 u = d / std::abs(d);
    const Vec2 n = NormalOf(u);
    std::vector<double> values(static_cast<std::size_t>(N));
    CProfileScanner& scanner = context.Scanner();
    // The scanner's band value is added to every sample after the scan; it is reset first so no
    // value is left from an earlier scan.
    scanner.bandValue = 0.0;
    // A failed scan reports why and returns 0 without adding a curve.
    if (scanner.Scan(m_ptMeasureA, n, u, values.data(), L, N, w, w, 2 * w + 1) != 0) {
        ReportFailedScan(scanner);
        return 0;
    }
    for (double& v : values)
        v += scanner.bandValue;
    // Index 0 sits at x = -L, so the profile is plotted centred on position 0.
    std::vector<double> x(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i)
        x[static_cast<std::size_t>(i)] = i - L;

    CProfilePeaks& peaks = context.Peaks();
    int result;
    std::string text;
    const COLORREF pen = box->GetPenColor();
    if (!guide) {
        m_doc.AddGraphCurve(x.data(), values.data(), N, pen, 1);
        result = peaks.MeasureProfilePeak(values.data());
        text = platform::Format("  base:     %f (HTML_chocolate)\n  peak:     %f\n",
                                peaks.stats.mean, peaks.stats.maximum);
    } else {
        result = peaks.MeasureProfilePeakGuided(values.data());
        // The guided curve uses the pen with each colour byte inverted: 0x0000FF gives 0xFFFF00.
        m_doc.AddGraphCurve(x.data(), values.data(), N, pen ^ 0xFFFFFF, 1);
        text = platform::Format("  Guide mode\n  window_guide_sigma:     %f\n",
                                m_doc.m_docParams.window_guide_sigma2);
    }
    const PeakStats& st = peaks.stats;
    const double driftLimit = s.driftLimit, sigmaLimit = s.sigmaLimit;
    std::string title, details;
    // The hint goes to the views with the message; any result not listed keeps the error hint.
    int hint = HINT_MESSAGE_ERROR;
    switch (result) {
        case PEAK_ACCEPTED:
            title = "On flagellum\n";
            hint = HINT_MESSAGE_HIT;
            details = platform::Format(
                "  drift:    %f\n   (limit)  %f\n  sigma:    %f\n   (limit)  %f\n\n", st.centroid,
                driftLimit, st.sigma, sigmaLimit);
            break;
        case PEAK_CORE_ACCEPTED:
            title = "Probably on flagellum\n";
            hint = HINT_MESSAGE_OK;
            details = platform::Format(
                "  drift:    %f/ %f\n  sigma:    %f\n   (limit)  %f\n  base_up:  %f "
                "(HTML_deeppink)\n  drift_1:  %f\n  sigma_1:  %f\n\n",
                st.centroid, driftLimit, st.sigma, sigmaLimit, st.refinedMean, st.refinedCentroid,
                st.refinedSigma);
            break;
        case PEAK_TOO_WIDE:
            title = "Out of flagellum\n";
            details = platform::Format(
                "  drift:    %f\n   (limit)  %f\n *sigma:    %f\n   (limit)  %f\n  base_up:  %f "
                "(HTML_deeppink)\n ?drift_1:  %f\n ?sigma_1:  %f\n\n",
                st.centroid, driftLimit, st.sigma, sigmaLimit, st.refinedMean, st.refinedCentroid,
                st.refinedSigma);
            break;
        default:
            title = "Out of flagellum\n";
            details = platform::Format(
                "**drift:    %f\n   (limit)  %f\n  sigma:    %f\n   (limit)  %f\n\n", st.centroid,
                driftLimit, st.sigma, sigmaLimit);
            break;
    }
    Message(hint, title + text + details);
    if (!guide) {
        const double ends[2] = {static_cast<double>(-L), static_cast<double>(L)};
        const double base[2] = {st.mean, st.mean};
        m_doc.AddGraphCurve(ends, base, 2, kChocolate, 1);
        // The raised baseline, mean + refinedMean, is drawn only for the two results whose
        // messages report base_up.
        if (result == PEAK_CORE_ACCEPTED || result == PEAK_TOO_WIDE) {
            const double up[2] = {st.mean + st.refinedMean, st.mean + st.refinedMean};
            m_doc.AddGraphCurve(ends, up, 2, kDeepPink, 1);
        }
    }
    m_doc.UpdateAllViews(nullptr, HINT_GRAPH_NEW_DATA);
    return 1;
}

// ----- ridge walking -------------------------------------------------------------------------

void CFigureAnalysis::WalkRidge(CElement* line)
{
    const CDib* image = m_image ? m_image() : nullptr;
    if (!line || !image)
        return;
    TracerSettings settings;
    if (!PrepareSettings(settings))
        return;
    CTracerContext context(settings, image);
    m_ptMeasureA = line->GetPoint(0, 0);
    m_ptMeasureB = line->GetPoint(1, 0);
    ShowGraph();
    WalkRidgeCourse(context);
}

int CFigureAnalysis::WalkRidgeCourse(CTracerContext& context)
{
    Message(HINT_MESSAGE_APPEND, "Display course\n");
    const TracerSettings& s = context.Settings();
    const int Lw = s.ridgeHalfLength, Nw = 2 * Lw + 1, ww = s.ceilSigma;
    // The walk starts a fresh graph: colours restart from the first, old curves are cleared, and
    // the scale covers -Lw..Lw.
    m_doc.m_profileColorIndex.Set(m_doc.m_profileColorIndex.Start());
    m_doc.ClearGraph();
    m_doc.SetGraphScale(Nw, 256, -Lw, Lw, 0.0, 255.0);

    Vec2 a = m_ptMeasureA;
    const Vec2 d = m_ptMeasureB - a;
    if (std::abs(d) == 0.0 || !std::isfinite(std::abs(d))) {
        platform::MessageBox(kInputPointsInvalid);
        return 0;
    }
    Vec2 u = d / std::abs(d);
    Vec2 n = NormalOf(u);
    // The course step (the tracking pane's direction step), not the tracer's advance.
    const double step = TrackingValues().directionStep;
    const int pen = m_doc.m_nPenWidth;
    constexpr COLORREF kChainColors[2] = {0x008000, 0xFF0000};
    constexpr COLORREF kAxisColors[2] = {0xFFFF00, 0x00FFFF};
    std::vector<double> values(static_cast<std::size_t>(Nw)), x(static_cast<std::size_t>(Nw));
    for (int i = 0; i < Nw; ++i)
        x[static_cast<std::size_t>(i)] = i - Lw;
    CProfileScanner& scanner = context.Scanner();
    CProfilePeaks& peaks = context.Peaks();

    for (int pass = 0; pass < 2; ++pass) {
        // Emptying the chain slot means the first chain point of each pass links to no earlier
        // point.
        m_doc.SetChainSlot(ID_FIG_CHAIN, nullptr, LAYER_BMP);
        const Vec2 sv = step * u;
        std::array<double, 7> drift{};
        std::array<bool, 7> accepted{};
        for (int k = -3; k <= 3; ++k) {
            // Seven positions at k = -3..3 steps along u around a; each is scanned across along n.
            const Vec2 p = a + static_cast<double>(k) * sv;
            scanner.bandValue = 0.0;
            if (scanner.Scan(p, n, u, values.data(), Lw, Nw, ww, ww, 2 * ww + 1) != 0) {
                ReportFailedScan(scanner);
                return 0;
            }
            const COLORREF color =
                m_doc.m_profileColors[static_cast<std::size_t>(m_doc.m_profileColorIndex.Get())];
            m_doc.m_profileColorIndex.PostIncrement();
            auto box = std::make_unique<CBoxProfile>(p.real(), p.imag(), p.real() + Lw,
                                                     p.imag() + ww, color, pen);
            const Vec2 toward = p - u;
            box->RotateTo(toward.real(), toward.imag());
            if (CElement* added = m_doc.RegisterFigure(std::move(box), 1, 0))
                m_doc.UpdateAllViews(nullptr, HINT_REDRAW_FIGURE, added);
            const int result = peaks.MeasureProfilePeakFrom(values.data(), -Lw, Nw);
            m_doc.AddGraphCurve(x.data(), values.data(), Nw, color, 1);
            switch (result) {
                case PEAK_ACCEPTED:
                    Message(HINT_MESSAGE_HIT, "On flagellum.\n");
                    break;
                case PEAK_CORE_ACCEPTED:
                    Message(HINT_MESSAGE_OK, "On flagellum with baseline adjested.\n");
                    break;
                default:
                    Message(HINT_MESSAGE_ERROR, "Out of flagellum.\n");
                    break;
            }
            // Every result but PEAK_NONE keeps its drift for the fit, including those reported as
            // out of flagellum.
            if (result == PEAK_NONE) {
                Message(HINT_MESSAGE_ERROR, "Not confirmed.\n");
                continue;
            }
            const std::size_t slot = static_cast<std::size_t>(k + 3);
            drift[slot] = peaks.stats.centroid;
            accepted[slot] = true;
            // The chain point lies at the measured drift across from the scan position, linked to
            // the point already in the slot.
            const Vec2 q = p + drift[slot] * n;
            CElement** chainSlot = m_doc.GetChainSlot(ID_FIG_CHAIN, m_doc.m_nActiveLayer);
            CElement* prev = chainSlot ? *chainSlot : nullptr;
            auto point =
                std::make_unique<CChain>(q.real(), q.imag(), kChainColors[pass], pen, prev);
            if (CElement* added = m_doc.RegisterFigure(std::move(point), 1, 0))
                m_doc.UpdateAllViews(nullptr, HINT_REDRAW_FIGURE, added);
            Message(HINT_MESSAGE_HIT, "Confirmed.\n");
        }
        double offset = 0, slope = 0;
        // Too few kept drifts end the walk: the figures drawn so far stay, and the graph is
        // refreshed.
        if (!FitRidgeDrifts(drift, accepted, offset, slope)) {
            Message(HINT_MESSAGE_ERROR, kRidgeNotFound);
            m_doc.UpdateAllViews(nullptr, HINT_GRAPH_NEW_DATA);
            return 0;
        }
        // The offset moves a across onto the fitted line. The slope, a drift per step of length
        // step, turns u: step 2 and slope 2 turn it 45 degrees toward n.
        a += offset * n;
        u = (step * u + slope * n) / std::sqrt(step * step + slope * slope);
        n = NormalOf(u);
        // A 30-unit axis line marks the refined course, and the next pass starts from this a and
        // u.
        const Vec2 b = a + 30.0 * u;
        if (CElement* added =
                m_doc.RegisterFigure(std::make_unique<CLine>(a.real(), a.imag(), b.real(), b.imag(),
                                                             kAxisColors[pass], pen),
                                     1, 0))
            m_doc.UpdateAllViews(nullptr, HINT_REDRAW_FIGURE, added);
    }
    m_doc.SetChainSlot(ID_FIG_CHAIN, nullptr, LAYER_BMP);
    Message(HINT_MESSAGE_HIT, kRidgeFound);

    // The profile across the ridge found, at the tracer's own length.
    const int L = s.halfLength, N = s.profileCount, w = s.bandHalfWidth;
    auto last =
        std::make_unique<CBoxProfile>(a.real(), a.imag(), a.real() + L, a.imag() + w, 0x00FFFF, 2);
    const Vec2 toward = a - u;
    last->RotateTo(toward.real(), toward.imag());
    if (CElement* added = m_doc.RegisterFigure(std::move(last), 1, 0))
        m_doc.UpdateAllViews(nullptr, HINT_REDRAW_FIGURE, added);
    std::vector<double> profile(static_cast<std::size_t>(N)), px(static_cast<std::size_t>(N));
    scanner.bandValue = 0.0;
    if (scanner.Scan(a, n, u, profile.data(), L, N, w, w, 2 * w + 1) != 0) {
        ReportFailedScan(scanner);
        return 0;
    }
    if (s.windowGuide)
        peaks.MeasureProfilePeakGuided(profile.data());
    else
        peaks.MeasureProfilePeak(profile.data());
    for (int i = 0; i < N; ++i)
        px[static_cast<std::size_t>(i)] = i - L;
    m_doc.AddGraphCurve(px.data(), profile.data(), N, 0x00FFFF, 1);
    m_doc.UpdateAllViews(nullptr, HINT_GRAPH_NEW_DATA);
    return 1;
}

// ----- density histogram ---------------------------------------------------------------------

void CFigureAnalysis::ShowDensityHistogram(CElement* ellipse)
{
    if (!ellipse)
        return;
    ShowGraph();
    if (ellipse->BuildAreaSamples())
        DisplayDensityHistogram(ellipse);
}

int CFigureAnalysis::DisplayDensityHistogram(CElement* ellipse)
{
    Message(HINT_MESSAGE_APPEND, "Display density histogram\n");
    Message(HINT_MESSAGE_HIT, "Level\t number\t     %\n");
    // The scale holds 256 levels across and percentages from 0 to 100 upwards.
    m_doc.SetGraphScale(256, 101, 0.0, 255.0, 0.0, 100.0);
    const CDib* image = m_image ? m_image() : nullptr;
    int outside = 0, limit = 0;
    const double* samples = image ? ellipse->SampleAreaLimited(image, outside, limit) : nullptr;
    const int count = ellipse->GetSampleCount();
    // With no samples, or a zero count, the invalid-points message is shown and nothing is drawn.
    if (!samples || count <= 0) {
        platform::MessageBox(kInputPointsInvalid);
        return 0;
    }
    const DensityHistogram h = BuildDensityHistogram(samples, count);
    std::vector<double> bx, by;
    for (int level = 0; level < 256; ++level) {
        const double pc = h.percent[static_cast<std::size_t>(level)];
        if (pc == 0.0)
            continue;
        // Each non-empty level becomes a vertical segment from 0 up to its percentage, drawn with
        // width 3.
        bx.insert(bx.end(), {double(level), double(level)});
        by.insert(by.end(), {0.0, pc});
    }
    if (m_doc.m_pPlotScale)
        m_doc.m_pPlotScale->AddSegments(m_doc.m_curveFigures, bx.data(), by.data(),
                                        static_cast<int>(bx.size()), ellipse->GetPenColor(), 3);
    m_doc.RebuildGraphFigures();
    if (!bx.empty()) {
        std::vector<GraphPoint> points;
        for (std::size_t i = 0; i < bx.size(); ++i)
            points.push_back({bx[i], by[i]});
        // The bars are also stored as a graph curve under the next id, so RescaleGraph plots them
        // again.
        m_doc.m_graphList.emplace_back(std::move(points), m_doc.m_nNextGraphId++,
                                       ellipse->GetPenColor());
    }
    int small = 8, normal = 0;
    // The 256-line table is sent in a small font, and the normal font is set again after it.
    m_doc.UpdateAllViews(nullptr, HINT_MESSAGE_FONT, &small);
    std::string table;
    for (int level = 0; level < 256; ++level)
        table += platform::Format("%5d\t%7d\t\t%8.1f\n", level,
                                  h.counts[static_cast<std::size_t>(level)],
                                  h.percent[static_cast<std::size_t>(level)]);
    Message(HINT_MESSAGE_HIT, table);
    m_doc.UpdateAllViews(nullptr, HINT_MESSAGE_FONT, &normal);
    m_doc.UpdateAllViews(nullptr, HINT_GRAPH_NEW_DATA);
    return 1;
}
