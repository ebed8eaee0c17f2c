#pragma once
// The auxiliary image pane's transform: a square region of an image loaded into a CFFT2d, its
// amplitude spectrum scaled so that the largest amplitude is 2^18 - 1, rendered as an 8-bit
// image at a display range, the radial profile for the graph, the inverse transform back to an
// image, and the sine-grating test patterns.

#include "graph/FftDialogRules.h"
#include "image/FFT.h"

#include <memory>
#include <vector>

class CDib;

// The largest scaled amplitude P.
inline constexpr double kSpectrumFullScale = 262143.0;

// Loads the region at the object's offsets (m_regionTop, m_regionLeft) times the factor table,
// transposed; a colour image is read in the grey the view shows of it (CDib::GetValue). Negative
// offsets pad with zero rows and columns and are stored back as 0. Clears the transformed flag.
void LoadRegion(CFFT2d& fft, const CDib& image);
// The first index and count of the low-band marks (0 when the lower limit is out of range).
int GetLowBandMarks(const CFFT2d& fft, int& first);
// The forward transform of the loaded region, amplitudes A = |F| / N, the maximum and scale, and
// the scaled amplitudes P; sets the transformed flag.
void ComputeSpectrum(CFFT2d& fft);
// The spectrum image at display range k (0 .. 5): min(P, 2^(8+k) - 1) / 2^k. Null without a
// transform or when the image cannot be made.
std::unique_ptr<CDib> RenderSpectrum(const CFFT2d& fft, int range);
// The inverse transform of the spectrum as an 8-bit image of |f| / N^2, limited to 255. Null
// without a transform or when memory runs out.
std::unique_ptr<CDib> InverseTransform(CFFT2d& fft);

// The graph of a transform: N points x_i = i - h with the mirrored, normalised radial profile.
struct SpectrumGraph {
    std::vector<double> x;
    std::vector<double> y;
};
SpectrumGraph BuildSpectrumGraph(CFFT2d& fft, int excludeAxes);

// An 8-bit grey test pattern of the settings' size: a sine grating, or gratings turned by the
// step and averaged. Null when the image cannot be made.
std::unique_ptr<CDib> MakeTestPattern(const TestPatternSettings& settings);

// A new 8-bit image with the grey colour table; null when it cannot be made.
std::unique_ptr<CDib> MakeGreyImage(int width, int height);
