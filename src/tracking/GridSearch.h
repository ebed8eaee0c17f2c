#pragma once
// The neighbourhood grids of box tracing and the grid search over them: a square of candidate
// positions around a box's last place, one value per candidate, the lowest value wins (the
// earliest candidate on ties, so a NaN at index 0 stays the best).

#include "figure/Filter.h"
#include "figure/Vec2.h"

#include <array>
#include <vector>

// The 8 neighbours of a pixel, x outer and y inner; also the taps of the sampling kernel.
inline const std::array<Vec2, 8>& NeighbourRing8 = kNeighbourRing;

// Size indices 0..9: half-width s + 1, width 2s + 3.
inline constexpr int kGridSizeCount = 10;

inline constexpr std::array<int, kGridSizeCount> GridWidth = {3, 5, 7, 9, 11, 13, 15, 17, 19, 21};
inline constexpr std::array<int, kGridSizeCount> GridPointCount = {9,   25,  49,  81,  121,
                                                                   169, 225, 289, 361, 441};
inline constexpr std::array<int, kGridSizeCount> GridCentreIndex = {4,  12,  24,  40,  60,
                                                                    84, 112, 144, 180, 220};

inline bool IsGridSizeIndex(int sizeIndex)
{
    return sizeIndex >= 0 && sizeIndex < kGridSizeCount;
}

// The offsets of a size index, point k = (-r + k / w, -r + k mod w); null for another index.
const Vec2* GridOffsets(int sizeIndex);

class CGridSearch {
public:
    // A size index outside 0..9, or memory that ran out, leaves the search not ready (no
    // candidates); the caller stops its run with a message.
    explicit CGridSearch(int sizeIndex);

    bool IsReady() const { return m_pointCount > 0; }
    int GetCount() const { return m_pointCount; }
    // Switches to another size, candidates zeroed; 0 (the grid as it was) for a size index
    // outside 0..9 or when memory ran out.
    int SetGrid(int sizeIndex);
    // Candidate i = (x, y) + step * offset i.
    void SetCentre(double x, double y, double step);
    // 0 (nothing stored) for an index outside the candidates.
    int SetValue(double value, int index);
    // The first candidate whose value is strictly below every earlier one; stores its index.
    // (0, 0) when the search holds no candidates.
    Vec2 GetBest();
    int GetBestIndex() const { return m_bestIndex; }

    int GetSizeIndex() const { return m_sizeIndex; }
    const std::vector<Vec2>& GetCandidates() const { return m_candidates; }
    // One value per candidate, +infinity where none was set.
    const std::vector<double>& GetValues() const { return m_values; }

private:
    int m_pointCount = 0;
    int m_bestIndex = 0;
    int m_sizeIndex = 0;
    std::vector<Vec2> m_candidates;
    std::vector<double> m_values;
};
