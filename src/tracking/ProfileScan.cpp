/*
 * Samples an 8-bit image into profiles for the tracers. SetImage captures the pixel pointer,
 * stride and bounds; SampleTrackImage does bilinear lookups and counts inside and outside hits;
 * ScanWith averages each profile sample over a band along the direction, optionally through the
 * kernel and with shading removed. Scan picks one of four entry points by scanRoutine. The counts
 * restart with each scan and decide whether it ran off the image, while samplesTaken keeps
 * growing.
 */
#include "tracking/ProfileScan.h"

#include "figure/Filter.h"
#include "image/Dib.h"

#include <algorithm>

CProfileScanner::CProfileScanner(const TracerSettings& settings, const CDib* image)
    : m_settings(settings)
{
    SetImage(image);
}

void CProfileScanner::SetImage(const CDib* image)
{
    // Reset first so a null, non-8-bit or empty image leaves limits of -1, which every bounds test
    // fails, and m_bits is never read.
    m_bits = nullptr;
    m_stride = 0;
    m_rowLimit = m_columnLimit = -1;
    if (image && image->Is8Bit() && image->GetWidth() > 0 && image->GetHeight() > 0) {
        m_bits = image->GetBits();
        m_stride = image->GetStride();
        m_rowLimit = image->GetHeight() - 1;
        m_columnLimit = image->GetWidth() - 1;
    }
}

TrackingNotice CProfileScanner::TakeNotice()
{
    // Scans only ever set the notice, so it stays until taken, even across later scans that stay
    // inside.
    const TrackingNotice notice = m_notice;
    m_notice = TrackingNotice::None;
    return notice;
}

int CProfileScanner::IsOutsideTrackImage(double row, double column) const
{
    // A negated range test, so a NaN coordinate counts as outside.
    return !(row >= 0 && row <= m_rowLimit && column >= 0 && column <= m_columnLimit);
}

double CProfileScanner::SampleTrackImage(double r, double c)
{
    if (!(r >= 0 && r <= m_rowLimit && c >= 0 && c <= m_columnLimit)) {
        ++outsideCount;
        return fillValue;
    }
    ++insideCount;
    const int r0 = static_cast<int>(r), c0 = static_cast<int>(c);
    // Example: r = 3.25, c = 7.5 give r0 = 3, c0 = 7 and weights 0.75/0.25 across rows, 0.5/0.5
    // across columns. Truncation equals floor since both are at least 0.
    const double fr = r - r0, fc = c - c0;
    const unsigned char* top = m_bits + static_cast<std::size_t>(r0) * m_stride + c0;
    // A neighbour beyond the last row or column has weight 0 and is not read.
    const double v00 = top[0];
    const double v01 = fc != 0 ? top[1] : 0.0;
    // An integral row needs no row below, so the last row is never read past.
    if (fr == 0)
        return (1 - fc) * v00 + fc * v01;
    const unsigned char* below = top + m_stride;
    const double v10 = below[0];
    const double v11 = fc != 0 ? below[1] : 0.0;
    return (1 - fr) * ((1 - fc) * v00 + fc * v01) + fr * ((1 - fc) * v10 + fc * v11);
}

double CProfileScanner::Kernel(Vec2 q)
{
    double v = Sample(q);
    // The centre has weight 1 besides the taps; the sum stays unnormalised and ScanWith divides by
    // kernelNormaliser.
    for (int t = 0; t < m_settings.kernelTaps; ++t)
        v += m_settings.kernelWeights[static_cast<std::size_t>(t)] *
             Sample(q + kNeighbourRing[static_cast<std::size_t>(t)]);
    return v;
}

template <bool UseKernel, bool Shading>
int CProfileScanner::ScanWith(Vec2 point, Vec2 normal, Vec2 direction, double* buffer, int half,
                              int count, int behind, int band)
{
    insideCount = outsideCount = 0;
    if (Shading)
        bandValue = 0.0;
    // The clamp keeps buffer writes inside a ProfileArray; a band of at least 1 keeps the plain
    // divisor non-zero.
    count = std::clamp(count, 0, kProfileSamples);
    band = std::max(band, 1);
    const double divisor = UseKernel ? m_settings.kernelNormaliser * band : double(band);
    const Vec2 across = m_settings.shadingOffset * normal;
    // Sample k = half, band step i = behind lands exactly on `point`: half 20 and behind 2 put it
    // at k 20, i 2.
    const Vec2 start = point - double(half) * normal - double(behind) * direction;
    auto term = [&](Vec2 p, double& centre) {
        centre = UseKernel ? Kernel(p) : Sample(p);
        if (!Shading)
            return centre;
        const double a = UseKernel ? Kernel(p + across) : Sample(p + across);
        const double b = UseKernel ? Kernel(p - across) : Sample(p - across);
        // A brightness that changes linearly across the normal cancels between a and b and leaves
        // only the ridge's excess.
        return centre - (a + b) / 2;
    };
    for (int k = 0; k < count; ++k) {
        const Vec2 line = start + double(k) * normal;
        double sum = 0.0, centres = 0.0;
        for (int i = 0; i < band; ++i) {
            double centre;
            sum += term(line + double(i) * direction, centre);
            centres += centre;
        }
        buffer[k] = sum / divisor;
        if (Shading)
            bandValue = (bandValue + centres) / divisor;
    }
    samplesTaken += static_cast<long long>(insideCount) + outsideCount;
    // More than three quarters outside: 100 inside and 301 outside trips it, 100 and 300 do not.
    if (3LL * insideCount < outsideCount) {
        m_notice = TrackingNotice::ScanOutOfArea;
        return 1;
    }
    return 0;
}

int CProfileScanner::ScanProfile(Vec2 point, Vec2 normal, Vec2 direction, double* buffer, int half,
                                 int count, int, int behind, int band)
{
    return ScanWith<false, false>(point, normal, direction, buffer, half, count, behind, band);
}

int CProfileScanner::ScanProfileFiltered(Vec2 point, Vec2 normal, Vec2 direction, double* buffer,
                                         int half, int count, int, int behind, int band)
{
    return ScanWith<true, false>(point, normal, direction, buffer, half, count, behind, band);
}

int CProfileScanner::ScanProfileShaded(Vec2 point, Vec2 normal, Vec2 direction, double* buffer,
                                       int half, int count, int, int behind, int band)
{
    return ScanWith<false, true>(point, normal, direction, buffer, half, count, behind, band);
}

int CProfileScanner::ScanProfileFilteredShaded(Vec2 point, Vec2 normal, Vec2 direction,
                                               double* buffer, int half, int count, int, int behind,
                                               int band)
{
    return ScanWith<true, true>(point, normal, direction, buffer, half, count, behind, band);
}

int CProfileScanner::Scan(Vec2 point, Vec2 normal, Vec2 direction, double* buffer, int half,
                          int count, int ahead, int behind, int band)
{
    using Routine = int (CProfileScanner::*)(Vec2, Vec2, Vec2, double*, int, int, int, int, int);
    // Ordered by scanRoutine's bits, kernel 1 and shading 2; the clamp lets any setting pick a
    // routine.
    static constexpr Routine kRoutines[4] = {
        &CProfileScanner::ScanProfile, &CProfileScanner::ScanProfileFiltered,
        &CProfileScanner::ScanProfileShaded, &CProfileScanner::ScanProfileFilteredShaded};
    const Routine routine = kRoutines[std::clamp(m_settings.scanRoutine, 0, 3)];
    return (this->*routine)(point, normal, direction, buffer, half, count, ahead, behind, band);
}
