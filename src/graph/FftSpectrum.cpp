/*
 * Loads a square image region into a CFFT2d and transforms it to amplitudes scaled to a fixed full
 * scale. It turns the result into 8-bit spectrum images, a radial-profile graph or an inverse
 * image, and also draws sine-grating test patterns. LoadRegion clears the object's transformed
 * flag and ComputeSpectrum sets it. RenderSpectrum and InverseTransform return null while the flag
 * is clear, so a region must be loaded and computed before either is called.
 */
#include "graph/FftSpectrum.h"

#include "image/Dib.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <new>

namespace {

using Complex = std::complex<double>;

// |z| without overflow for any finite z: the plain root while the squares stay finite.
inline double Magnitude(const Complex& z)
{
    const double re = z.real(), im = z.imag();
    const double s = re * re + im * im;
    // For re = 1e200 the sum of squares overflows to infinity, and hypot gives the magnitude
    // instead.
    return std::isfinite(s) ? std::sqrt(s) : std::hypot(re, im);
}

}  // namespace

std::unique_ptr<CDib> MakeGreyImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // The nothrow new turns an allocation failure into a null result instead of an exception.
    auto image = std::unique_ptr<CDib>(new (std::nothrow) CDib(width, height, 8));
    if (!image || image->IsEmpty() || !image->MakeGreySection())
        return nullptr;
    return image;
}

void LoadRegion(CFFT2d& fft, const CDib& source)
{
    if (!fft.IsReady())
        return;
    // Any frame but a plain 8-bit one is read through GetValue: its samples, or the grey the
    // view shows of its colours.
    const CDib* image = &source;
    const int n = fft.m_size;
    const int width = image->GetWidth(), height = image->GetHeight();
    int top = fft.m_regionTop, left = fft.m_regionLeft;
    // Bounds from the offsets as given; negative offsets then pad with zeros.
    const long long rowEnd = std::min<long long>(static_cast<long long>(top) + n, height);
    const long long colEnd = std::min<long long>(static_cast<long long>(left) + n, width);
    // Example: n = 8 and top = -3 give padRows 3 and rowEnd = min(5, height). With top reset to 0,
    // image rows 0 to 4 fill region rows 3 to 7, and region rows 0 to 2 stay zero.
    const int padRows =
        top < 0 ? static_cast<int>(std::min<long long>(-static_cast<long long>(top), n)) : 0;
    const int padCols =
        left < 0 ? static_cast<int>(std::min<long long>(-static_cast<long long>(left), n)) : 0;
    if (top < 0)
        top = fft.m_regionTop = 0;
    if (left < 0)
        left = fft.m_regionLeft = 0;
    Complex* data = fft.m_grid.get();
    std::fill_n(data, static_cast<std::size_t>(n) * n, Complex(0.0, 0.0));
    const bool addressable = image->IsAddressable();
    // An image that is not addressable gives no rows or columns, so the whole region stays zero.
    const int rows = addressable ? static_cast<int>(std::max<long long>(0, rowEnd - top)) : 0;
    const int cols = addressable ? static_cast<int>(std::max<long long>(0, colEnd - left)) : 0;
    const double* factor = fft.m_factors.get();
    const bool plain8 = image->GetBitCount() == 8 && !image->GetSamples16();
    for (int r = 0; r + padRows < n && r < rows; ++r) {
        const int rr = r + padRows;  // region row
        const std::uint8_t* bits = plain8 ? image->RowPtr(top + r) : nullptr;
        for (int c = 0; c + padCols < n && c < cols; ++c) {
            const int cc = c + padCols;  // region column
            const double v = bits ? bits[left + c] : image->GetValue(top + r, left + c);
            // The grid is written transposed (column rr within row cc), while the factor table is
            // read in region row order.
            data[static_cast<std::size_t>(cc) * n + rr] =
                Complex(v * factor[static_cast<std::size_t>(rr) * n + cc], 0.0);
        }
    }
    // The previous spectrum no longer matches the loaded region, so rendering and inversion refuse
    // it until ComputeSpectrum runs again.
    fft.m_spectrumReady = 0;
}

int GetLowBandMarks(const CFFT2d& fft, int& first)
{
    const int lower = fft.m_bandFrom, h = fft.m_half;
    if (lower < 0 || lower > h - 2) {
        first = 0;
        return 0;
    }
    // Example: h = 64 and a lower limit of 2 give first = 61 and count = 7, so indices 61 to 67
    // are centred on h.
    first = h - lower - 1;
    return 2 * lower + 3;
}

void ComputeSpectrum(CFFT2d& fft)
{
    if (!fft.IsReady())
        return;
    fft.Transform2d();
    const std::size_t cells = static_cast<std::size_t>(fft.m_size) * fft.m_size;
    const Complex* f = fft.m_gridT.get();
    double* a = fft.m_amplitude.get();
    const double inv = fft.m_invSize;
    double maximum = 0.0;
    for (std::size_t i = 0; i < cells; ++i) {
        a[i] = Magnitude(f[i]) * inv;
        maximum = std::max(maximum, a[i]);
    }
    // An all-zero region has a maximum of 0; using 1 keeps the scale finite, and the display stays
    // all zero.
    if (maximum <= 0.0)
        maximum = 1.0;
    fft.m_maxAmplitude = maximum;
    fft.m_displayScale = kSpectrumFullScale / maximum;
    double* p = fft.m_display.get();
    const double scale = fft.m_displayScale;
    for (std::size_t i = 0; i < cells; ++i)
        p[i] = a[i] * scale;
    fft.m_spectrumReady = 1;
}

std::unique_ptr<CDib> RenderSpectrum(const CFFT2d& fft, int range)
{
    if (!fft.IsReady() || !fft.m_spectrumReady)
        return nullptr;
    const int n = fft.m_size;
    auto image = MakeGreyImage(n, n);
    if (!image)
        return nullptr;
    const int k = std::clamp(range, 0, 5);
    // Example: range 2 gives top = 1023 and divisor = 4, so any P of 1023 or more shows as 255 and
    // P = 400 shows as 100. Range 0 maps P directly onto 0..255.
    const double top = std::ldexp(1.0, 8 + k) - 1.0;
    const double divisor = std::ldexp(1.0, k);
    const double* p = fft.m_display.get();
    for (int r = 0; r < n; ++r) {
        std::uint8_t* row = image->RowPtr(r);
        const double* src = p + static_cast<std::size_t>(r) * n;
        for (int c = 0; c < n; ++c)
            row[c] = static_cast<std::uint8_t>(std::min(src[c], top) / divisor);
    }
    return image;
}

std::unique_ptr<CDib> InverseTransform(CFFT2d& fft)
{
    if (!fft.IsReady() || !fft.m_spectrumReady)
        return nullptr;
    const std::size_t n = static_cast<std::size_t>(fft.m_size);
    // The two inverse grids are allocated on first use and kept in the object for later
    // inversions.
    if (!fft.m_gridInv)
        fft.m_gridInv.reset(new (std::nothrow) Complex[n * n]());
    if (!fft.m_gridInv2)
        fft.m_gridInv2.reset(new (std::nothrow) Complex[n * n]());
    if (!fft.m_gridInv || !fft.m_gridInv2)
        return nullptr;
    auto image = MakeGreyImage(fft.m_size, fft.m_size);
    if (!image)
        return nullptr;
    // A row transform, a transpose and a second row transform give the two-dimensional inverse.
    // m_gridT is only passed as the source, and ExchangeTwiddles is called once before the row
    // passes and once after them.
    fft.Transpose(fft.m_gridT.get(), fft.m_gridInv.get());
    fft.ExchangeTwiddles();
    fft.TransformRows(fft.m_gridInv.get());
    fft.Transpose(fft.m_gridInv.get(), fft.m_gridInv2.get());
    fft.TransformRows(fft.m_gridInv2.get());
    fft.ExchangeTwiddles();
    const double scale = fft.m_invSizeSquared;
    for (std::size_t r = 0; r < n; ++r) {
        std::uint8_t* row = image->RowPtr(static_cast<int>(r));
        const Complex* src = fft.m_gridInv2.get() + r * n;
        // Values above 255 (16-bit sources) are shown as white, not wrapped.
        for (std::size_t c = 0; c < n; ++c)
            row[c] = static_cast<std::uint8_t>(std::min(Magnitude(src[c]) * scale, 255.0));
    }
    return image;
}

SpectrumGraph BuildSpectrumGraph(CFFT2d& fft, int excludeAxes)
{
    SpectrumGraph graph;
    const double* p = fft.GetRadialProfile(excludeAxes);
    if (!p)
        return graph;
    const int n = fft.m_size, h = fft.m_half;
    double peak = 0.0;
    // The peak search skips radii 0 to 2, so the lowest frequencies do not set the scale. d brings
    // that peak to 100; with h < 4 or a zero peak, the profile is used unscaled.
    for (int i = 3; i < h; ++i)
        peak = std::max(peak, p[i]);
    const double d = (h < 4 || peak == 0.0) ? 1.0 : 100.0 / peak;
    graph.x.resize(static_cast<std::size_t>(n));
    graph.y.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int x = i - h;
        graph.x[static_cast<std::size_t>(i)] = x;
        // Example: n = 8 and h = 4 give x = -4 .. 3. x = -2 reads p[2], and x = -4 reads p[3], the
        // same value as x = -3.
        graph.y[static_cast<std::size_t>(i)] = d * p[x == -h ? h - 1 : std::abs(x)];
    }
    return graph;
}

std::unique_ptr<CDib> MakeTestPattern(const TestPatternSettings& s)
{
    const int index = std::clamp(s.sizeIndex, 0, kFftSizeCount - 1);
    const int size = kFftSizes[static_cast<std::size_t>(index)].size;
    auto image = MakeGreyImage(size, size);
    if (!image)
        return nullptr;
    const double w = static_cast<double>(image->GetWidth());
    // This puts waveNumber periods across the width: a width of 512 with waveNumber 10 gives a
    // period of 51.2 pixels.
    const double omega = 2.0 * M_PI / (w / s.waveNumber);
    const Complex rot = std::polar(1.0, -s.direction * M_PI / 180.0);
    const Complex stepRot = std::polar(1.0, -s.step * M_PI / 180.0);
    // A step of 0 (or not a number) would ask for endless gratings: it gives one.
    const double turns = std::abs(std::trunc(179.999 / s.step));
    const int gratings =
        s.superpose && std::isfinite(turns) ? static_cast<int>(std::min(turns, 3600.0)) + 1 : 1;
    const Complex centre(s.centreX, s.centreY);
    const double a = 127.5 * s.amplitude;
    for (int row = 0; row < size; ++row) {
        std::uint8_t* bits = image->RowPtr(row);
        const double y = size - 1 - row;  // counted upwards from the bottom row
        for (int x = 0; x < size; ++x) {
            const Complex z(x, y);
            double value;
            if (gratings < 2) {
                value = 127.5 + a * std::sin(omega * (z * rot).imag());
            } else {
                Complex zj = (z - centre) * rot;
                double sum = 127.5 + a * std::sin(omega * zj.imag());
                for (int j = 1; j < gratings; ++j) {
                    zj = (zj - centre) * stepRot;
                    sum += 127.5 + a * std::sin(omega * zj.imag());
                }
                value = sum / gratings;
            }
            // Amplitudes above 1 swing beyond 0..255 and are clipped here.
            bits[x] = static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
        }
    }
    return image;
}
