#pragma once
// numpy's radial FFT spectra of a region of 8-bit frames: the outside check the FFT batch's
// tests compare the written spectra with.

#include "platform/Numbers.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// numpy's radial profile of |fftshift(fft2(region x window))| / n over rings of integer radius,
// on the half plane with the axes left out, for the n x n region at (top, left) of every frame
// of `raw` (width x height bytes each; zeros past the image); the band lower .. upper - 1 of
// it, smoothed over 5 points by the least-squares quadratic (the two values at each end as they
// are) when `smooth` is 5. `window` is the program's window index (0: none).
// One list of values per frame.
inline std::vector<std::vector<double>> NumpyRingSpectra(const std::filesystem::path& raw,
                                                         int width, int height, int top,
                                                         int left, int n, int window, int lower,
                                                         int upper, int smooth = 0)
{
    const char* script = R"(
import sys, numpy as np
path, w, h, top, left, n, kind, lower, upper, smooth = sys.argv[1], *map(int, sys.argv[2:])
assert smooth in (0, 5)
frames = np.fromfile(path, np.uint8).reshape(-1, h, w).astype(float)
i = np.arange(n); d = 2 * np.pi / n
win = {0: np.ones(n), 1: 0.5 - 0.5 * np.cos(d * i), 2: 0.5 - 0.46 * np.cos(d * i),
       3: 0.42 - 0.5 * np.cos(d * i) + 0.08 * np.cos(2 * d * i)}[kind]
hh = n // 2
rows, cols = np.mgrid[0:n, 0:n]
ring = np.floor(np.sqrt((rows - hh) ** 2 + (cols - hh) ** 2) + 0.5).astype(int)
take = (((rows < hh) & (cols > hh)) | ((rows > hh) & (cols > hh))) & (ring < hh)
x = np.arange(-2, 3)
coef = np.linalg.pinv(np.vander(x, 3, increasing=True))[0]
for a in frames:
    region = np.zeros((n, n))
    part = a[top:top + n, left:left + n]
    region[:part.shape[0], :part.shape[1]] = part
    amp = np.abs(np.fft.fftshift(np.fft.fft2(region * np.outer(win, win)))) / n
    sums = np.bincount(ring[take], amp[take], minlength=hh)
    counts = np.bincount(ring[take], minlength=hh)
    band = np.where(counts > 0, sums / np.maximum(counts, 1), 0.0)[lower:upper]
    if smooth and len(band) > smooth:
        band[2:-2] = np.convolve(band, coef[::-1], 'valid')
    print(' '.join(repr(float(v)) for v in band))
)";
    std::vector<std::string> args{raw.string()};
    for (int v : {width, height, top, left, n, window, lower, upper, smooth})
        args.push_back(std::to_string(v));
    const ToolResult result = RunPython(script, args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::vector<double>> spectra;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<double>& values = spectra.emplace_back();
        std::istringstream text(line);
        for (std::string token; text >> token;)
            values.push_back(*platform::ParseDouble(token));
    }
    return spectra;
}

}  // namespace testsupport
