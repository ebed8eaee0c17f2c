/*
 * Holds the logic of the zoom-and-speed and FFT-options bars and formats their readouts. Slider
 * moves arrive through OnSliderMoved and are clamped to the bars' ranges. The zoom index is stored
 * in the bar, while speed, shift and FFT scale go to theDisplaySettings; a changed value is
 * broadcast to the document's views. The attached View only mirrors these values, and every call
 * that would touch it returns early when none is set. Until InitSliders runs, zoom positions clamp
 * to the full table range m_zoomMin..m_zoomMax starts with.
 */
#include "shell/ZoomSpeedBar.h"

#include "document/ZorvelDoc.h"
#include "image/RGBquad.h"
#include "platform/Numbers.h"

#include <algorithm>

// Each interval is 1000 / fps milliseconds, rounded; for example 0.3 fps gives 3333 ms. A higher
// index means faster playback, which SpeedUp and SlowDown rely on.
const std::array<SpeedEntry, kSpeedCount> kSpeedTable = {{
    {3333, "0.3 fps"}, {2500, "0.4 fps"}, {2000, "0.5 fps"}, {1667, "0.6 fps"}, {1250, "0.8 fps"},
    {1000, "1.0 fps"}, {833, "1.2 fps"},  {625, "1.6 fps"},  {500, "2.0 fps"},  {400, "2.5 fps"},
    {333, "3.0 fps"},  {250, "4.0 fps"},  {200, "5.0 fps"},  {167, "6.0 fps"},  {125, "8.0 fps"},
    {100, " 10 fps"},  {83, " 12 fps"},   {63, " 16 fps"},   {50, " 20 fps"},   {40, " 25 fps"},
    {33, " 30 fps"},   {17, " 60 fps"},
}};

int ZoomIndexOf(double factor)
{
    for (int i = 0; i < kZoomCount; ++i)
        if (kZoomFactors[static_cast<std::size_t>(i)] == factor)
            return i;
    return -1;
}

std::string OriginalIntensityText(int value)
{
    return value == -1 ? std::string("---") : platform::Format("%d ", value);
}

std::string OnScreenIntensityText(COLORREF color)
{
    const int sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
    // Averages the three channels by multiplying by 0.334 and truncating. White gives 765 × 0.334
    // = 255.51, shown as "255 ".
    return platform::Format("%d ", static_cast<int>(sum * 0.334));
}

std::string FrameTimeText(int ms)
{
    return platform::Format("%5d ms", ms);
}

// ---------------------------------------------------------------------------------------------

CZoomSpeedBar& ZoomSpeedBar()
{
    static CZoomSpeedBar bar;
    return bar;
}

int CZoomSpeedBar::SpeedIndex() const
{
    // The stored index is clamped on every read, so an out-of-range value can never index past
    // kSpeedTable.
    return std::clamp(theDisplaySettings.playbackSpeedIndex, 0, kSpeedCount - 1);
}

const char* CZoomSpeedBar::SpeedLabel() const
{
    return kSpeedTable[static_cast<std::size_t>(SpeedIndex())].label;
}

int CZoomSpeedBar::SpeedIntervalMs() const
{
    return kSpeedTable[static_cast<std::size_t>(SpeedIndex())].intervalMs;
}

int CZoomSpeedBar::DisplayShift() const
{
    return theDisplaySettings.displayShift;
}

bool CZoomSpeedBar::UseOriginalIntensity() const
{
    return theDisplaySettings.useOriginalIntensity;
}

void CZoomSpeedBar::InitSliders(int zoomMin, int zoomMax)
{
    // Calls made before SetView leave m_slidersReady false, so a later call with a view still
    // initialises.
    if (m_slidersReady || !m_view)
        return;
    m_slidersReady = true;
    m_zoomMin = std::clamp(zoomMin, 0, kZoomCount - 1);
    // zoomMax is clamped to no less than zoomMin, so a reversed pair collapses to the single
    // position zoomMin.
    m_zoomMax = std::clamp(zoomMax, m_zoomMin, kZoomCount - 1);
    m_view->SetZoomRange(m_zoomMin, m_zoomMax);
    m_view->ShowValues();
}

void CZoomSpeedBar::SetZoomPosition(int index)
{
    if (!m_view)
        return;
    m_zoomIndex = std::clamp(index, m_zoomMin, m_zoomMax);
    m_view->ShowValues();
}

void CZoomSpeedBar::SetSpeed(int index)
{
    theDisplaySettings.playbackSpeedIndex = std::clamp(index, 0, kSpeedCount - 1);
}

void CZoomSpeedBar::SpeedUp()
{
    if (!m_view)
        return;
    // The clamp in SetSpeed holds the index at the table's ends (SpeedUp at 21 stays at 21), yet
    // the view is refreshed either way.
    SetSpeed(SpeedIndex() + 1);
    m_view->ShowValues();
}

void CZoomSpeedBar::SlowDown()
{
    if (!m_view)
        return;
    SetSpeed(SpeedIndex() - 1);
    m_view->ShowValues();
}

void CZoomSpeedBar::ShowFrameTime(int ms)
{
    if (m_view)
        m_view->ShowFrameTime(FrameTimeText(ms));
}

void CZoomSpeedBar::ShowIntensity(int value, COLORREF color)
{
    if (m_view)
        m_view->ShowIntensity(OriginalIntensityText(value), OnScreenIntensityText(color));
}

void CZoomSpeedBar::OnSliderMoved(int zoom, int speed, int shift)
{
    zoom = std::clamp(zoom, m_zoomMin, m_zoomMax);
    // Only an actual change is stored and broadcast, so re-reporting the same positions sends no
    // hints.
    if (zoom != m_zoomIndex) {
        m_zoomIndex = zoom;
        m_zoomHint = zoom;
        if (m_doc)
            m_doc->UpdateAllViews(nullptr, HINT_IMAGE_ZOOM, &m_zoomHint);
    }
    speed = std::clamp(speed, 0, kSpeedCount - 1);
    if (speed != SpeedIndex()) {
        SetSpeed(speed);
        if (m_view)
            m_view->ShowValues();
    }
    shift = std::clamp(shift, 0, 8);
    if (shift != theDisplaySettings.displayShift) {
        theDisplaySettings.displayShift = shift;
        if (m_doc)
            m_doc->UpdateAllViews(nullptr, HINT_ZOOM_SPEED_CHANGED);
    }
}

void CZoomSpeedBar::SetUseOriginalIntensity(bool on)
{
    // The calculation dialogs' check of the same text sets it too: the bar shows it then.
    const bool changed = theDisplaySettings.useOriginalIntensity != on;
    theDisplaySettings.useOriginalIntensity = on;
    if (changed && m_view)
        m_view->ShowValues();
}

// ---------------------------------------------------------------------------------------------

int CFftOptionsBar::Scale() const
{
    return theDisplaySettings.fftDisplayScale;
}

void CFftOptionsBar::InitSlider(int minimum, int maximum)
{
    if (!m_view)
        return;
    if (!m_sliderReady) {
        m_sliderReady = true;
        m_min = minimum;
        // A maximum below the minimum collapses the range to the single value minimum.
        m_max = std::max(minimum, maximum);
        m_view->SetRange(m_min, m_max);
    }
    m_view->ShowScale(Scale());
}

void CFftOptionsBar::SyncSlider()
{
    if (m_view)
        m_view->ShowScale(Scale());
}

void CFftOptionsBar::OnSliderMoved(int position)
{
    // Positions clamp to the range set by the first InitSlider; before that call the defaults 0..5
    // apply.
    theDisplaySettings.fftDisplayScale = std::clamp(position, m_min, m_max);
    if (m_doc)
        m_doc->UpdateAllViews(nullptr, HINT_DIBVIEW_FFT);
}
