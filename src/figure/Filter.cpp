/*
 * The shared smoothing kernel has n taps taken in order from the neighbour ring, all of one
 * weight, plus a centre of weight 1. WeightSum is therefore n × weight + 1; e.g. 8 taps at 0.5 sum
 * to 5.
 */
#include "figure/Filter.h"

#include <algorithm>

const std::array<Vec2, 8> kNeighbourRing = {
    Vec2{-1, -1}, Vec2{-1, 0}, Vec2{-1, 1}, Vec2{0, -1},
    Vec2{0, 1},   Vec2{1, -1}, Vec2{1, 0},  Vec2{1, 1},
};

CFilter theFilter(8);

// The tap count is clamped to 0..8, so the offsets never index past the ring.
CFilter::CFilter(int tapCount)
    : m_tapCount(std::clamp(tapCount, 0, kMaxTaps)),
      m_tapWeights(static_cast<std::size_t>(m_tapCount), 1.0),
      m_weightSum(m_tapCount * 1.0 + 1.0),
      m_offsets(kNeighbourRing.data())
{
}

void CFilter::SetWeight(double weight)
{
    m_weight = weight;
    std::fill(m_tapWeights.begin(), m_tapWeights.end(), weight);
    m_weightSum = m_tapCount * weight + 1.0;
}

void CFilter::SetWeightClamped(double weight)
{
    if (weight != weight)  // NaN keeps the old weight
        return;
    SetWeight(std::clamp(weight, m_weightMin, m_weightMax));
}

void CFilter::Place(double x, double y, Vec2* taps) const
{
    for (int i = 0; i < m_tapCount; ++i)
        taps[i] = Vec2(x + m_offsets[i].real(), y + m_offsets[i].imag());
}
