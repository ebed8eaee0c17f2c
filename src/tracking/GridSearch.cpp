/*
 * Builds the offset tables of the ten grid sizes once and runs the grid search over them. SetGrid
 * sizes the candidate and value arrays, and SetCentre places each candidate at the centre plus
 * step times its offset. SetValue records one score per candidate, and GetBest returns the
 * candidate with the lowest score.
 */
#include "tracking/GridSearch.h"

#include <limits>
#include <new>

namespace {

struct GridTables {
    std::array<std::vector<Vec2>, kGridSizeCount> offsets;
    GridTables()
    {
        for (int s = 0; s < kGridSizeCount; ++s) {
            // Example: s = 0 gives r = 1 and w = 3, so nine offsets run from (-1, -1) to (1, 1),
            // and k = 4 is (0, 0), the centre.
            const int r = s + 1, w = 2 * r + 1;
            auto& grid = offsets[static_cast<std::size_t>(s)];
            grid.reserve(static_cast<std::size_t>(w) * w);
            for (int k = 0; k < w * w; ++k)
                grid.emplace_back(-r + k / w, -r + k % w);
        }
    }
};

const GridTables& Tables()
{
    // Built on the first call and shared by every search after it.
    static const GridTables tables;
    return tables;
}

}  // namespace

const Vec2* GridOffsets(int sizeIndex)
{
    if (!IsGridSizeIndex(sizeIndex))
        return nullptr;
    return Tables().offsets[static_cast<std::size_t>(sizeIndex)].data();
}

CGridSearch::CGridSearch(int sizeIndex)
{
    SetGrid(sizeIndex);
}

int CGridSearch::SetGrid(int sizeIndex)
{
    if (!IsGridSizeIndex(sizeIndex))
        return 0;
    const int count = GridPointCount[static_cast<std::size_t>(sizeIndex)];
    // The new arrays are built first and swapped in only on success, so a failed allocation leaves
    // the old grid and counts as they were.
    try {
        std::vector<Vec2> candidates(static_cast<std::size_t>(count));
        std::vector<double> values(static_cast<std::size_t>(count),
                                   std::numeric_limits<double>::infinity());
        m_candidates.swap(candidates);
        m_values.swap(values);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    m_sizeIndex = sizeIndex;
    m_pointCount = count;
    return 1;
}

void CGridSearch::SetCentre(double x, double y, double step)
{
    const Vec2* offsets = GridOffsets(m_sizeIndex);
    for (int i = 0; i < m_pointCount; ++i) {
        const Vec2 g = offsets[i];
        // Values are not reset here, so scores from an earlier placement stay until SetValue
        // overwrites them.
        m_candidates[static_cast<std::size_t>(i)] = Vec2(x + step * g.real(), y + step * g.imag());
    }
}

int CGridSearch::SetValue(double value, int index)
{
    if (index < 0 || index >= m_pointCount)
        return 0;
    m_values[static_cast<std::size_t>(index)] = value;
    return 1;
}

Vec2 CGridSearch::GetBest()
{
    if (m_pointCount <= 0)
        return Vec2(0.0, 0.0);
    int best = 0;
    for (int i = 1; i < m_pointCount; ++i)
        if (m_values[static_cast<std::size_t>(i)] < m_values[static_cast<std::size_t>(best)])
            best = i;
    m_bestIndex = best;
    return m_candidates[static_cast<std::size_t>(best)];
}
