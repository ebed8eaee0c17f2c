#pragma once
// Profile scanning: a row of samples along the normal of the tracing direction, each the mean of
// a short band of image samples along the direction. Four routines differ in two switches: the
// sampling kernel (centre plus its weighted 8-neighbour taps) and shading removal (less the mean
// of two samples S pixels to either side along the normal).
//
// Points are (row, column) in image pixels: the real part is the row from the top, the
// imaginary part the column. Samples are bilinear on the image's 8-bit samples; a point outside
// the image reads the outside fill value.

#include "figure/Vec2.h"
#include "tracking/TracerSettings.h"

class CDib;

class CProfileScanner {
public:
    // The image is not owned; its height - 1 and width - 1 are the row and column limits. An
    // image without 8-bit pixels has none: every sample lies outside.
    CProfileScanner(const TracerSettings& settings, const CDib* image);
    CProfileScanner(const CProfileScanner&) = delete;
    CProfileScanner& operator=(const CProfileScanner&) = delete;

    void SetImage(const CDib* image);

    // All routines: `count` samples into `buffer`, the first `half` samples before `point`
    // along `normal`; each the mean of `band` samples along `direction`, from `behind` samples
    // before the profile line (callers pass band = ahead + behind + 1). Returns 0, or 1 when
    // more than three quarters of the samples lay outside the image (the buffer is filled all
    // the same; the notice ScanOutOfArea is left for the caller to show). A count beyond the
    // profile arrays is cut to them.
    int Scan(Vec2 point, Vec2 normal, Vec2 direction, double* buffer, int half, int count,
             int ahead, int behind, int band);
    int ScanProfile(Vec2 point, Vec2 normal, Vec2 direction, double* buffer, int half, int count,
                    int ahead, int behind, int band);
    int ScanProfileFiltered(Vec2 point, Vec2 normal, Vec2 direction, double* buffer, int half,
                            int count, int ahead, int behind, int band);
    int ScanProfileShaded(Vec2 point, Vec2 normal, Vec2 direction, double* buffer, int half,
                          int count, int ahead, int behind, int band);
    int ScanProfileFilteredShaded(Vec2 point, Vec2 normal, Vec2 direction, double* buffer, int half,
                                  int count, int ahead, int behind, int band);

    // One bilinear sample, counted as inside or outside.
    double SampleTrackImage(double row, double column);
    // 1 when the point lies outside the bounds (a coordinate that is not a number too).
    int IsOutsideTrackImage(double row, double column) const;

    double RowLimit() const { return m_rowLimit; }
    double ColumnLimit() const { return m_columnLimit; }
    // The notice of the last scan that ran out of the image, cleared when taken.
    TrackingNotice TakeNotice();

    int insideCount = 0;
    int outsideCount = 0;
    double fillValue = 0.0;  // read for samples outside the image
    double bandValue = 0.0;  // of the shading routines, for the profile measurement
    // Every sample taken since the scanner was made, for the benchmarks.
    long long samplesTaken = 0;

private:
    template <bool Kernel, bool Shading>
    int ScanWith(Vec2 point, Vec2 normal, Vec2 direction, double* buffer, int half, int count,
                 int behind, int band);
    double Kernel(Vec2 q);
    double Sample(Vec2 q) { return SampleTrackImage(q.real(), q.imag()); }

    const TracerSettings& m_settings;
    const unsigned char* m_bits = nullptr;
    std::size_t m_stride = 0;
    double m_rowLimit = -1;
    double m_columnLimit = -1;
    TrackingNotice m_notice = TrackingNotice::None;
};
