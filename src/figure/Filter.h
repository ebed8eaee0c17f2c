#pragma once
// The smoothing kernel that grey sampling may apply: the centre sample plus n weighted taps on
// the 8-neighbour ring. The settings are shared by the user-interface thread and the tracking
// worker; tap points are the caller's own scratch space, so concurrent samples never share them.

#include "figure/Vec2.h"

#include <array>
#include <vector>

// The smoothing check box and its weight edit, the same controls on every pane that shows them.
enum FilterControl : int {
    IDC_FILTER_ON = 1199,
    IDC_FILTER_WEIGHT = 1200,
};

// The eight offsets around a pixel: x outer, y inner, the centre left out.
extern const std::array<Vec2, 8> kNeighbourRing;

class CFilter {
public:
    static constexpr int kMaxTaps = 8;

    // At most kMaxTaps taps.
    explicit CFilter(int tapCount = 8);

    // Sets every tap weight; the weight is not clamped here (see SetWeightClamped).
    void SetWeight(double weight);
    // Clamps into [weight minimum, weight maximum] first, as typed or read values are.
    void SetWeightClamped(double weight);
    // Writes the tap points around (x, y) into `taps` (at least TapCount() entries). Every caller
    // places its own taps: samples on the user-interface thread and the tracking worker run at
    // the same time.
    void Place(double x, double y, Vec2* taps) const;

    int TapCount() const { return m_tapCount; }
    double Weight() const { return m_weight; }
    double TapWeight(int i) const { return m_tapWeights[static_cast<std::size_t>(i)]; }
    double WeightSum() const { return m_weightSum; }
    const Vec2* Offsets() const { return m_offsets; }

    int m_enabled = 0;
    double m_weightMin = 0.0;
    double m_weightMax = 1.0;

private:
    int m_tapCount;
    double m_weight = 1.0;
    std::vector<double> m_tapWeights;
    double m_weightSum;
    const Vec2* m_offsets;
};

extern CFilter theFilter;
