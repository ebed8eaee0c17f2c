#pragma once
// The "Zoom & Speed" bar, the colour plate and the "FFT options" bar without their windows.
// The zoom and speed bar holds the image view's zoom index, the playback speed (an index into a
// table of 22 frame intervals), the display shift of 16-bit images and the use-original-
// intensity switch; the FFT options bar the display scale of the graph window's FFT. The three
// program-wide values live in theDisplaySettings, where the image code reads them.
//
// Each bar shows itself through a small view interface that its window fills in; without a
// window (not made yet, or in tests) every operation that would touch controls leaves them.

#include "image/Dib.h"
#include "imageview/ZoomMath.h"

#include <array>
#include <string>

class CZorvelDoc;

struct SpeedEntry {
    int intervalMs;
    const char* label;
};
inline constexpr int kSpeedCount = 22;
// Index 0 (3333 ms, "0.3 fps") .. 21 (17 ms, " 60 fps").
extern const std::array<SpeedEntry, kSpeedCount> kSpeedTable;

// The index of a factor, or -1 when it is none of them.
int ZoomIndexOf(double factor);

// " %d " texts of the intensity statics: the original value ("---" for -1) and the on-screen
// intensity (red + green + blue) x 0.334, truncated.
std::string OriginalIntensityText(int value);
std::string OnScreenIntensityText(COLORREF color);
// "%5d ms"
std::string FrameTimeText(int ms);

class CZoomSpeedBar {
public:
    class View {
    public:
        virtual ~View() = default;
        virtual void SetZoomRange(int minimum, int maximum) = 0;
        // The sliders, the speed label and the switch show the bar's values.
        virtual void ShowValues() = 0;
        virtual void ShowFrameTime(const std::string& text) = 0;
        virtual void ShowIntensity(const std::string& original, const std::string& onScreen) = 0;
    };

    void SetView(View* view) { m_view = view; }
    bool HasWindow() const { return m_view != nullptr; }
    // The document the bar's broadcasts go to (none: they are dropped).
    void SetDocument(CZorvelDoc* doc) { m_doc = doc; }

    // Only the first call acts: the zoom range, the speed and shift sliders at their values.
    void InitSliders(int zoomMin, int zoomMax);
    bool SlidersReady() const { return m_slidersReady; }
    void SetZoomPosition(int index);
    void SpeedUp();
    void SlowDown();
    void ShowFrameTime(int ms);
    void ShowIntensity(int value, COLORREF color);

    // The sliders were moved to these positions: a new zoom index is broadcast as
    // HINT_IMAGE_ZOOM, a new shift as HINT_ZOOM_SPEED_CHANGED; a new speed only shows its label.
    void OnSliderMoved(int zoom, int speed, int shift);
    void SetUseOriginalIntensity(bool on);

    int ZoomIndex() const { return m_zoomIndex; }
    int SpeedIndex() const;
    const char* SpeedLabel() const;
    int SpeedIntervalMs() const;
    int DisplayShift() const;
    bool UseOriginalIntensity() const;
    int ZoomMin() const { return m_zoomMin; }
    int ZoomMax() const { return m_zoomMax; }

private:
    void SetSpeed(int index);

    View* m_view = nullptr;
    CZorvelDoc* m_doc = nullptr;
    int m_zoomIndex = 0;
    // Where the zoom slider stands, broadcast through HINT_IMAGE_ZOOM (the receivers read it
    // during the broadcast).
    int m_zoomHint = 0;
    int m_zoomMin = 0;
    int m_zoomMax = kZoomCount - 1;
    bool m_slidersReady = false;
};

class CFftOptionsBar {
public:
    class View {
    public:
        virtual ~View() = default;
        virtual void SetRange(int minimum, int maximum) = 0;
        virtual void ShowScale(int scale) = 0;
    };

    void SetView(View* view) { m_view = view; }
    void SetDocument(CZorvelDoc* doc) { m_doc = doc; }
    // The first call sets the range and the position; every call shows the scale.
    void InitSlider(int minimum, int maximum);
    void SyncSlider();
    // The slider moved: the new scale is stored and HINT_DIBVIEW_FFT broadcast.
    void OnSliderMoved(int position);
    int Scale() const;

private:
    View* m_view = nullptr;
    CZorvelDoc* m_doc = nullptr;
    bool m_sliderReady = false;
    int m_min = 0;
    int m_max = 5;
};

// The program's bars (one each).
CZoomSpeedBar& ZoomSpeedBar();
