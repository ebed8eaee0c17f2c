#pragma once
// The image view's measurements on a figure of the image layer, shown in the graph window, the
// auxiliary image pane and the message window: the scan density of a scan box (BxProfile), the
// ridge walk along an L-Peak line, and the density histogram inside an ElHist ellipse. They let
// the user check on one image what the flagellum tracer would see.
// The commands work on the last figure of the kind's list on the image layer; the keys P and L
// reach the operations with the figure under edit.

#include "figure/Vec2.h"
#include "image/Dib.h"
#include "tracking/TracerSettings.h"

#include <functional>
#include <string>
#include <vector>

class CElement;
class CTracerContext;
class CZorvelDoc;

inline constexpr int ID_DO_SCAN_DENSITY = 33031;
inline constexpr int ID_DO_CUSTOMIZE_BOX = 33033;
inline constexpr int ID_DO_RIDGE_WALK = 33034;
inline constexpr int ID_DO_DENSITY_HISTOGRAM = 33035;
inline constexpr int ID_DO_DIRECTION_BY_FFT = 33036;
inline constexpr int ID_DO_ALL_SCAN_DENSITY = 33037;

inline constexpr const char* kInputPointsInvalid = "Input points invalid!\n";
inline constexpr const char* kRidgeNotFound = "尾根を見つけられませんでした。\n";
inline constexpr const char* kRidgeFound = "尾根を見つけました。\n";
inline constexpr COLORREF kChocolate = 0x1E69D2;
inline constexpr COLORREF kDeepPink = 0x9314FF;

// A histogram of 256 levels over samples: levels are the samples' integer parts limited to
// 0 .. 255 (not wrapped); percent = 100 x count / samples.
struct DensityHistogram {
    std::vector<int> counts = std::vector<int>(256, 0);
    std::vector<double> percent = std::vector<double>(256, 0.0);
    int samples = 0;
};
DensityHistogram BuildDensityHistogram(const double* samples, int count);

// The ridge walk's fit of the drifts at the seven positions k = -3 .. 3: the cubic
// Savitzky-Golay centre and slope with all seven, a straight line with four to six; false with
// three or fewer (or a singular line).
bool FitRidgeDrifts(const std::array<double, 7>& drift, const std::array<bool, 7>& accepted,
                    double& offset, double& slope);

class CFigureAnalysis {
public:
    explicit CFigureAnalysis(CZorvelDoc& doc);
    ~CFigureAnalysis();

    // The image the measurements read (the image view's displayed image); null: none.
    std::function<const CDib*()> m_image;
    // Shows the graph window without activating it.
    std::function<void()> m_showGraphFrame;
    // The figure a command of the kind works on: the last one of the image layer; null.
    CElement* Figure(int kind) const;

    // Command state: a grey image, a figure of the kind, no worker running.
    bool CanRun(int kind) const;
    void OnDoScanDensity();
    void OnDoCustomizeBox();
    void OnDoAllScanDensity();
    void OnDoRidgeWalk();
    void OnDoDensityHistogram();
    void OnDoDirectionByFft() {}

    // The operations (the keys P and L of the image view reach them too).
    void ScanDensity(CElement* box, bool keep);
    void WalkRidge(CElement* line);
    void ShowDensityHistogram(CElement* ellipse);
    void ShowFigureImage(CElement* figure);
    // The B key: a scan box's row-averaged profile (CElement::AverageRows done) as a curve over
    // its columns, the graph made or widened to the column count.
    void PlotBoxProfile(CElement* box);

    // The measuring points of the last measurement.
    Vec2 m_ptMeasureA{0.0, 0.0};
    Vec2 m_ptMeasureB{0.0, 0.0};

private:
    bool PrepareSettings(TracerSettings& settings);
    int DisplayProfile(CTracerContext& context, CElement* box, bool guide);
    int WalkRidgeCourse(CTracerContext& context);
    int DisplayDensityHistogram(CElement* ellipse);
    void EnsureProfileScale(int half);
    // Graph width and x range set, axes built, the curves so far plotted again.
    void RescaleGraph(int width, double x0, double x1);
    void Message(int hint, const std::string& text);
    void ShowGraph();

    CZorvelDoc& m_doc;
};
