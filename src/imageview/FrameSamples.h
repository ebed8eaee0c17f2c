#pragma once
// CFrameSamples: one per-frame measurement result of the sequence step's hooks, appended to the
// run's result list; the run that set the hook turns the records into result columns.

#include <memory>
#include <utility>
#include <vector>

struct CFrameSamples {
    std::vector<std::pair<double, double>> points;  // (x, y)
    int frame = 0;
    int PointCount() const { return static_cast<int>(points.size()); }
};

using FrameSampleList = std::vector<std::unique_ptr<CFrameSamples>>;
