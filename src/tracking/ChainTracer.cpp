/*
 * Runs one chain trace over the tracer's own copy of an 8-bit image. Run calls Begin to reset the
 * report and take the inputs, then TraceChainGuided walks the start path, and only when that
 * returns 0 does TraceChainAuto follow the ridge alone. Both phases share m_current, m_direction
 * and m_normal (kept paired by SetDirection), the context's scanner and peak measurer, and the
 * report counters. Each placed point is posted, counted and followed by a wait and a stop test in
 * CountAndWait. The end tests keep their approach state in m_near and m_previousDistance, which
 * Begin clears.
 */
#include "tracking/ChainTracer.h"

#include "image/Dib.h"
#include "platform/Numbers.h"

#include <climits>
#include <cmath>
#include <new>

namespace {

// Left in the report by FrameOut.
constexpr const char* kFrameOutText = "\tフレームアウトしました!\n";
// Formatted with failureLimit when the automatic phase gives up after too many misses in a row.
constexpr const char* kFailureText = "\t連続失敗回数が %d を越えました!\n";
constexpr const char* kHandoverText = "\tguide → auto at %d";

// The normal of a unit direction (r, c): (c, -r), the direction times 0 - 1i.
Vec2 NormalOf(Vec2 direction)
{
    // Example: direction (0, 1) gives normal (1, 0); swapping and negating keeps the length, so a
    // unit direction gives a unit normal.
    return Vec2(direction.imag(), -direction.real());
}

}  // namespace

long long ChainCoordinate(double v)
{
    // Far beyond any image; keeps the conversion defined.
    constexpr double kLimit = 9.0e15;
    const double scaled = std::floor(v * 1000.0 + 0.5);
    // The negated test also catches NaN, which compares false with everything; scaled != scaled
    // then tells NaN apart from a large negative value.
    if (!(scaled > -kLimit))
        return scaled != scaled ? 0 : static_cast<long long>(-kLimit);
    if (scaled > kLimit)
        return static_cast<long long>(kLimit);
    return static_cast<long long>(scaled);
}

double SGPoint7(const double* v)
{
    // The weights sum to 21, so a constant input returns that same constant.
    return (-2 * v[0] + 3 * v[1] + 6 * v[2] + 7 * v[3] + 6 * v[4] + 3 * v[5] - 2 * v[6]) / 21.0;
}

double SGSlope7(const double* v)
{
    // v[3] has weight 0 and the weights sum to 0, so a constant offset adds nothing. For v[j] = j
    // the sum is -67 - 116 + 232 + 335 - 132 = 252, which gives slope 1.
    return (22 * v[0] - 67 * v[1] - 58 * v[2] + 58 * v[4] + 67 * v[5] - 22 * v[6]) / 252.0;
}

// Ordinary least squares over the flagged samples only; flags other than exactly 1 are skipped.
// With fewer than two flagged samples det is 0, so the result is 0 and value and slope are left
// untouched.
int FitLineFlagged(const int* flags, const double* values, double x0, int count, double& value,
                   double& slope)
{
    double n = 0, sx = 0, sxx = 0, sy = 0, sxy = 0;
    for (int j = 0; j < count; ++j) {
        if (flags[j] != 1)
            continue;
        const double x = x0 + j, y = values[j];
        n += 1;
        sx += x;
        sxx += x * x;
        sy += y;
        sxy += x * y;
    }
    const double det = n * sxx - sx * sx;
    if (det == 0)
        return 0;
    // This is the intercept at x = 0. With x0 = -3 and count 7, as the automatic phase calls it, x
    // = 0 is the middle sample.
    value = (sy * sxx - sxy * sx) / det;
    slope = (n * sxy - sx * sy) / det;
    return 1;
}

// m_status stays Ready only when the image has 8-bit pixels and a positive size and both the copy
// and the context were built. Otherwise m_context stays null, and Run and both phases test IsReady
// before they touch it.
CChainTracer::CChainTracer(const TracerSettings& settings, const CDib& image)
{
    if (!image.Is8Bit() || image.GetWidth() <= 0 || image.GetHeight() <= 0) {
        m_status = ChainTracerStatus::UnsuitableImage;
        return;
    }
    try {
        m_image = std::make_unique<CDib>();
        if (!m_image->CopyFrom(&image)) {
            m_status = ChainTracerStatus::OutOfMemory;
            return;
        }
        m_context = std::make_unique<CTracerContext>(settings, m_image.get());
    } catch (const std::bad_alloc&) {
        m_status = ChainTracerStatus::OutOfMemory;
    }
}

// m_image is declared before m_context, so the context is destroyed first, while the image it was
// built on still exists.
CChainTracer::~CChainTracer() = default;

void CChainTracer::SetDirection(Vec2 direction)
{
    m_direction = direction;
    m_normal = NormalOf(direction);
}

int CChainTracer::Begin(const ChainRunInputs& inputs)
{
    // A fresh ChainReport sets secondEndPass to -1 (one ending point). The near-state is cleared
    // so that an approach from an earlier run does not count.
    m_report = ChainReport{};
    m_near = 0;
    m_previousDistance = 0.0;
    m_path.clear();
    for (const Vec2& p : inputs.path)
        if (std::isfinite(p.real()) && std::isfinite(p.imag()))
            m_path.push_back(p);
    // The count is at least 1, so a pass recorded into firstEndPass or secondEndPass is never 0,
    // the value that means "not passed".
    m_report.pointCount = std::max(inputs.pointCount, 1);
    const Vec2 d = inputs.direction;
    // A non-finite direction becomes (0, 0), which also gives a zero normal until the first path
    // segment sets one.
    SetDirection(std::isfinite(d.real()) && std::isfinite(d.imag()) ? d : Vec2(0.0, 0.0));
    m_report.direction = m_direction;
    if (IsReady())
        m_context->Scanner().fillValue = 0.0;
    // The path is tested after filtering, so a path made only of non-finite points also returns 0.
    // Run then posts Done with nothing traced.
    if (inputs.endingCount <= 0 || m_path.empty())
        return 0;
    m_endings[0] = inputs.endings[0];
    if (inputs.endingCount >= 2) {
        m_endings[1] = inputs.endings[1];
        m_report.secondEndPass = 0;
    }
    m_current = m_path.front();
    return 1;
}

int CChainTracer::Run(const ChainRunInputs& inputs, CChainHandOver& handOver)
{
    int result = -1;
    if (IsReady() && Begin(inputs)) {
        const TracerSettings& s = m_context->Settings();
        // strongGuide only picks the guided phase's window; the automatic phase always uses
        // windowA for its main profile and windowC for its ridge profiles.
        const double* window = s.strongGuide ? s.windowB.data() : s.windowA.data();
        if (TraceChainGuided(handOver, m_path, window) == 0) {
            // Only a stop makes TraceChainAuto return nonzero. A guided phase that finished the
            // run leaves result at -1.
            result = TraceChainAuto(handOver) != 0 ? -1 : 0;
            m_context->Scanner().fillValue = 0.0;
        }
    }
    m_report.direction = m_direction;
    // Done is posted on every path, including a tracer that is not ready, so it is always the last
    // message.
    handOver.Post(ChainPost{ChainMessage::Done});
    return result;
}

void CChainTracer::PostPoint(CChainHandOver& handOver, ChainMessage message, Vec2 point)
{
    handOver.Post(ChainPost{message, ChainCoordinate(point.real()), ChainCoordinate(point.imag())});
}

void CChainTracer::PostNotice(CChainHandOver& handOver, TrackingNotice notice)
{
    ChainPost post{ChainMessage::Notice};
    post.notice = notice;
    handOver.Post(post);
}

bool CChainTracer::CountAndWait(CChainHandOver& handOver)
{
    // The point is counted before the wait, so a stop still counts the point already posted.
    ++m_report.pointCount;
    handOver.WaitContinue();
    if (!handOver.StopRequested())
        return false;
    m_report.stopped = 1;
    handOver.Post(ChainPost{ChainMessage::Stopped});
    return true;
}

void CChainTracer::FrameOut()
{
    m_report.frameOut = 1;
    m_report.endText = kFrameOutText;
}

int CChainTracer::ScanAndMeasure(CChainHandOver& handOver, Vec2 point, Vec2& out, int half,
                                 int count, int ahead, int behind, int band, const double* window,
                                 double* buffer)
{
    out = point;
    CProfileScanner& scanner = m_context->Scanner();
    // A nonzero Scan result means the scan cannot be used. Its notice is posted here, and the
    // caller ends the run with FrameOut.
    if (scanner.Scan(point, m_normal, m_direction, buffer, half, count, ahead, behind, band)) {
        PostNotice(handOver, scanner.TakeNotice());
        return -1;
    }
    if (!m_context->Peaks().MeasureForTrace(buffer, half, count, window))
        return 0;
    // centroid is the peak offset along the normal. Example: centroid -1.5 with normal (1, 0)
    // gives point - (1.5, 0).
    out = point + m_context->Stats().centroid * m_normal;
    return 1;
}

int CChainTracer::PassedEndPoint(int i)
{
    // i & 1 keeps the index at 0 or 1. One m_near serves both ending points, and it is cleared
    // after a pass, so the second ending point starts its own approach.
    const double d = std::abs(m_endings[static_cast<std::size_t>(i & 1)] - m_current);
    if (!m_near) {
        // Entering the endApproach radius only arms the test; the pass is reported at the first
        // step whose distance grows. Example: endApproach 5 and distances 7, 4, 2, 3 give 0, 0
        // (armed), 0, then 1.
        if (d < m_context->Settings().endApproach) {
            m_near = 1;
            m_previousDistance = d;
        }
        return 0;
    }
    // Once the test is armed, the radius no longer matters; equal distances keep it armed.
    if (d <= m_previousDistance) {
        m_previousDistance = d;
        return 0;
    }
    m_near = 0;
    return 1;
}

int CChainTracer::PassedEndPointAuto()
{
    // firstEndPass 0 means ending point 1 has not been passed. Passing it ends the run only when
    // there is no second ending point (secondEndPass -1).
    if (m_report.firstEndPass == 0) {
        if (!PassedEndPoint(0))
            return 0;
        m_report.firstEndPass = m_report.pointCount;
        return m_report.secondEndPass == -1 ? 1 : 0;
    }
    // This is reached only with two ending points, where secondEndPass stays 0 until the second
    // pass is recorded.
    if (m_report.secondEndPass != 0)
        return 1;
    if (!PassedEndPoint(1))
        return 0;
    m_report.secondEndPass = m_report.pointCount;
    return 1;
}

bool CChainTracer::EndReachedGuided()
{
    if (m_report.firstEndPass == 0) {
        if (PassedEndPoint(0)) {
            m_report.firstEndPass = m_report.pointCount;
            return m_report.secondEndPass == -1;
        }
        return false;
    }
    if (m_report.secondEndPass != 0)
        return true;
    if (PassedEndPoint(1)) {
        m_report.secondEndPass = m_report.pointCount;
        return true;
    }
    return false;
}

int CChainTracer::AverageDirection(Vec2 sum)
{
    const double length = std::abs(sum);
    // A zero or NaN length, such as opposite directions summing to 0, returns 1 and changes
    // nothing. Example: (1, 0) + (0, 1) has length 1.414 and becomes (0.707, 0.707).
    if (!(length > 0))
        return 1;
    SetDirection(sum / length);
    return 0;
}

// Each segment is aimed from m_current, which after the first step is the last placed point rather
// than the path vertex. The scan positions advance along that straight line while m_current
// follows the hits. A segment shorter than 1.5 steps places nothing and leaves m_current where it
// was.
int CChainTracer::TraceChainGuided(CChainHandOver& handOver, const std::vector<Vec2>& path,
                                   const double* window)
{
    if (!IsReady() || path.empty())
        return 1;
    const TracerSettings& s = m_context->Settings();
    CProfileScanner& scanner = m_context->Scanner();
    CProfilePeaks& peaks = m_context->Peaks();
    double* profile = m_context->ProfileBuffer();
    const int L = s.halfLength, N = s.profileCount, W = s.bandHalfWidth;

    const Vec2 p0 = path.front();
    m_current = p0;
    bool bandGrowth = true;
    int behind = W;
    int consecutiveHits = 0;
    for (std::size_t q = 1; q < path.size(); ++q) {
        const Vec2 d = path[q] - m_current;
        const double length = std::abs(d);
        if (!(length > 0))
            continue;
        SetDirection(d / length);
        const Vec2 stepVector = s.step * m_direction;
        // The count is the rounded number of steps minus one, so the last scan falls about one
        // step short of the vertex. Example: length 10 and step 2 give floor(5.5) - 1 = 4 scans,
        // at 2, 4, 6 and 8.
        const double steps = std::floor(length / s.step + 0.5) - 1;
        if (!(steps >= 1))
            continue;
        const int n = steps > INT_MAX ? INT_MAX : static_cast<int>(steps);
        Vec2 scan = m_current + stepVector;
        for (int repeat = 0; repeat < n; ++repeat) {
            // The band reaches no further back than the first path point until it is W long.
            if (bandGrowth) {
                const double reach = std::abs(scan - p0);
                // Example with W = 5: a reach of 3.7 gives behind 3 and a band of 5 + 3 + 1 = 9.
                // From a reach of 6 on, behind stays W and the band is 2W + 1 = 11.
                behind = reach >= W + 1.0 ? W + 1 : static_cast<int>(reach);
                if (behind > W) {
                    behind = W;
                    bandGrowth = false;
                }
            }
            if (scanner.Scan(scan, m_normal, m_direction, profile, L, N, W, behind,
                             W + behind + 1)) {
                PostNotice(handOver, scanner.TakeNotice());
                FrameOut();
                return 1;
            }
            Vec2 point = scan;
            if (peaks.MeasureForTrace(profile, L, N, window)) {
                point = scan + m_context->Stats().centroid * m_normal;
                ++m_report.hits;
                PostPoint(handOver, ChainMessage::Hit, point);
                // With windowGuide set, the guided phase never hands over and runs to the end of
                // the path.
                if (!s.windowGuide) {
                    ++consecutiveHits;
                    // Handover needs the third hit in a row, with the scan farther from the first
                    // path point than three direction steps plus ceilSigma.
                    if (consecutiveHits > 2 &&
                        std::abs(scan - p0) > 3 * s.directionStep + s.ceilSigma) {
                        // Handed over to the automatic phase without waiting.
                        ++m_report.pointCount;
                        m_current = point;
                        m_report.handoverText =
                            platform::Format(kHandoverText, m_report.pointCount);
                        return 0;
                    }
                }
            } else {
                ++m_report.misses;
                consecutiveHits = 0;
                // A miss is posted at the unshifted scan position and breaks the run of hits.
                PostPoint(handOver, ChainMessage::Miss, scan);
            }
            if (CountAndWait(handOver))
                return 1;
            // The end tests and the next segment's direction start from the placed point.
            m_current = point;
            if (EndReachedGuided())
                return 1;
            scan += stepVector;
        }
    }
    // When the path runs out, the automatic phase follows, unless the count is still 1. That
    // happens when the run started at 1 and placed no point; the run is then finished.
    return m_report.pointCount == 1 ? 1 : 0;
}

// Each step predicts, refines the direction in two passes of ridge profiles, places the point from
// the main profile at the prediction, posts a hit or a miss, waits, and tests the ending points.
// It returns 1 only for a stop and 0 for every other end, including a tracer that is not ready.
int CChainTracer::TraceChainAuto(CChainHandOver& handOver)
{
    if (!IsReady())
        return 0;
    const TracerSettings& s = m_context->Settings();
    CProfileScanner& scanner = m_context->Scanner();
    const PeakStats& stats = m_context->Stats();
    double* profile = m_context->ProfileBuffer();
    double* ridge = m_context->RidgeBuffer();
    const int L = s.halfLength, N = s.profileCount, W = s.bandHalfWidth;
    const int V = s.ridgeHalfLength, ceilS = s.ceilSigma;
    int failures = 0;
    for (;;) {
        // 1. Predict one step ahead.
        m_current += s.step * m_direction;
        Vec2 p = m_current;
        // These are saved so that step 3 can fall back to the direction from before the passes.
        const Vec2 d0 = m_direction, n0 = m_normal;

        // 2. Two passes of direction estimation from seven short ridge profiles.
        bool failed = false;
        for (int pass = 0; pass < 2 && !failed; ++pass) {
            const Vec2 h = s.directionStep * m_direction;
            // Seven ridge profiles are taken from -3h to 3h around p, one directionStep apart, so
            // the slope comes out as offset change per directionStep.
            Vec2 q = p - 3.0 * h;
            double offsets[7] = {0, 0, 0, 0, 0, 0, 0};
            int flags[7] = {0, 0, 0, 0, 0, 0, 0};
            int found = 0;
            for (int j = 0; j < 7; ++j) {
                Vec2 ignored;
                const int r = ScanAndMeasure(handOver, q, ignored, V, 2 * V + 1, ceilS, ceilS,
                                             2 * ceilS + 1, s.windowC.data(), ridge);
                if (r == -1) {
                    FrameOut();
                    return 0;
                }
                if (r == 1) {
                    offsets[j] = stats.centroid;
                    flags[j] = 1;
                    ++found;
                }
                q += h;
            }
            double a = 0.0, b = 0.0;
            if (found == 7) {
                a = SGPoint7(offsets);
                b = SGSlope7(offsets);
            } else if (found <= 3 || !FitLineFlagged(flags, offsets, -3.0, 7, a, b)) {
                failed = true;
                break;
            }
            p += a * m_normal;
            // b is the offset change per directionStep. Example: direction (1, 0), normal (0, -1),
            // b = 0.5 and directionStep 2 give (2, -0.5), which normalises to (0.970, -0.243).
            const Vec2 turned = b * m_normal + s.directionStep * m_direction;
            SetDirection(turned / std::abs(turned));
        }

        int result = 0;
        if (!failed) {
            // 3. The new direction, averaged with the old one.
            if (AverageDirection(m_direction + d0)) {
                m_direction = d0;
                m_normal = n0;
            }
            // 4. The point on the ridge of the main profile at the prediction.
            result = ScanAndMeasure(handOver, m_current, p, L, N, W, s.secondBandHalfWidth,
                                    2 * W + 1, s.windowA.data(), profile);
            // When the scanner's insideCount is below its outsideCount, the run ends as a
            // frame-out with its own notice. This is tested before the -1 result.
            if (scanner.insideCount < scanner.outsideCount) {
                PostNotice(handOver, TrackingNotice::TraceOutOfArea);
                FrameOut();
                return 0;
            }
            if (result == -1) {
                FrameOut();
                return 0;
            }
        }
        if (result == 1) {
            // 5. A hit; samples outside the image read the background of this profile.
            scanner.fillValue = (profile[0] + profile[2 * L]) / 2;
            ++m_report.hits;
            failures = 0;
            PostPoint(handOver, ChainMessage::Hit, p);
        } else {
            // 6. A miss, or the end after too many in a row.
            ++m_report.misses;
            // failures counts the misses before this one. With failureLimit 2, the misses seen
            // with failures 0, 1 and 2 are posted, and the fourth miss in a row ends the run
            // unposted, though it is counted in misses.
            if (failures > s.failureLimit) {
                m_report.endText = platform::Format(kFailureText, s.failureLimit);
                return 0;
            }
            ++failures;
            // If only the second pass failed, p still carries the first pass's shift, and the miss
            // is posted there.
            PostPoint(handOver, ChainMessage::Miss, p);
        }
        // 7.
        if (stats.variance >= 0)
            m_report.sigmaSum += std::sqrt(stats.variance);
        // These use the step's last measurement, which after a failed pass is a ridge profile.
        m_report.peakSum += stats.maximum;
        m_report.baseSum += stats.mean;
        if (CountAndWait(handOver))
            return 1;
        // 8.
        m_current = p;
        // m_current becomes the placed point before the end test, so the distances are measured
        // from hits, or from the posted place on a miss.
        if (PassedEndPointAuto())
            return 0;
    }
}
