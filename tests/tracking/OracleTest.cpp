// The engine against numpy and scipy: box fits against scipy.optimize.least_squares (method
// 'lm') on the same residuals, with the standard errors from a forward-difference Jacobian;
// the grid search against a brute force over map_coordinates samples; peak statistics and
// profile scans against numpy; chain tracing on flagella drawn with numpy.

#include "TrackingTestSupport.h"

#include "figure/Box.h"
#include "support/TestSupport.h"
#include "tracking/FitModel.h"
#include "tracking/GridSearch.h"
#include "tracking/Powell.h"
#include "tracking/ProfilePeak.h"
#include "tracking/ProfileScan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace trackingtest;

namespace {

// Every script reads its inputs from the folder in argv[1]: image<i>.raw (uint8 rows) and
// raw float64 arrays, and writes out.raw.
constexpr const char* kPrelude = R"(
import sys, numpy as np
from scipy import ndimage
folder = sys.argv[1]
def doubles(name):
    return np.fromfile(folder + '/' + name, dtype=np.float64)
def image(i, height, width):
    return np.fromfile(folder + '/image%d.raw' % i, dtype=np.uint8).reshape(height, width).astype(np.float64)
def sample(img, rows, cols):
    return ndimage.map_coordinates(img, np.vstack([rows, cols]), order=1, mode='constant', cval=0.0)
def finish(values):
    np.asarray(values, dtype=np.float64).tofile(folder + '/out.raw')
)";

// The prelude and the body run as one script with the temporary folder as its only argument. A
// nonzero exit is reported with the script's stderr but does not stop the test, and out.raw is
// still read, so a failed script also surfaces in the callers' size checks.
std::vector<double> RunScript(const testsupport::TempDir& dir, const std::string& body)
{
    const auto result = testsupport::RunPython(std::string(kPrelude) + body, {dir.Path().string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return ReadDoubles(dir / "out.raw");
}

// Draws a Gaussian spot on a floor of 30 with a peak height of 150, where real() is the row and
// imag() the column. For example, at the centre a pixel is about 180 and at one sigma out about 30
// + 150·e^-0.5 ≈ 121, before noise. The generator is seeded, so the same seed gives the same
// image.
std::unique_ptr<CDib> Blob(int width, int height, Vec2 centre, double sigma, double noise,
                           unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> n(0.0, noise);
    return MakeGrey(width, height, [&](int r, int c) {
        const double dr = r - centre.real(), dc = c - centre.imag();
        return 30 + 150 * std::exp(-(dr * dr + dc * dc) / (2 * sigma * sigma)) + n(random);
    });
}

// A bright bar along the direction at `angle`, centred on `centre`.
std::unique_ptr<CDib> Bar(int width, int height, Vec2 centre, double angle, unsigned seed)
{
    // The pixel offset is turned by -angle so that its real part runs along the bar and its
    // imaginary part runs across it.
    std::mt19937 random(seed);
    std::normal_distribution<double> n(0.0, 2.0);
    return MakeGrey(width, height, [&](int r, int c) {
        const Vec2 local = VecRotate(Vec2(r, c) - centre, std::polar(1.0, -angle));
        // Across the bar the profile is exp(-across²/18), a Gaussian of sigma 3. Along it a
        // logistic step falls to half at |along| = 12, so the bar is about 24 pixels long. The
        // centre sits near 20 + 180 = 200 before noise.
        const double along = local.real(), across = local.imag();
        return 20 +
               180 * std::exp(-across * across / 18.0) / (1 + std::exp(std::fabs(along) - 12)) +
               n(random);
    });
}

// Interleaves real and imaginary parts, so numpy's reshape(-1, 2) gives back (row, column) pairs.
std::vector<double> Flatten(const std::vector<Vec2>& points)
{
    std::vector<double> out;
    for (const Vec2& p : points) {
        out.push_back(p.real());
        out.push_back(p.imag());
    }
    return out;
}

}  // namespace

// The first three fits move a blob by a sub-pixel offset and fit position only. The fourth moves
// and turns a bar and fits the angle too. scipy fits the same residuals from the same start for
// comparison.
TEST(TrackingOracle, BoxFitsAgreeWithScipyLeastSquares)
{
    REQUIRE_PYTHON_MODULE("scipy");
    testsupport::TempDir dir;
    struct Fit {
        std::unique_ptr<CDib> image;
        std::vector<Vec2> offsets;
        std::vector<double> target, start, fitted, errors, steps;
        double chi = 0;
        bool angle = false;
        Vec2 truth;
    };
    std::vector<Fit> fits;
    // Gaussian blobs moved by sub-pixel offsets, and a turned bar for the angle model.
    const Vec2 start(50, 60);
    const Vec2 moves[] = {{0.63, -0.41}, {-1.27, 0.88}, {0.05, 1.9}};
    for (int i = 0; i < 4; ++i) {
        Fit f;
        // Only the last case (i == 3) uses the bar and the three-parameter angle model; the box is
        // elongated to match the bar.
        f.angle = i == 3;
        CBox box(start.real(), start.imag(), start.real() + (f.angle ? 14 : 15),
                 start.imag() + (f.angle ? 5 : 15), 0, 1);
        // With the filter off, the samples are plain reads, which the script reproduces with
        // map_coordinates of order 1.
        box.SetUseFilter(0);
        const int n = box.BuildAreaSamples();
        auto first = f.angle ? Bar(120, 100, start, 0.0, 3) : Blob(120, 100, start, 6, 3, 1);
        int outside = 0;
        // The target is the box sampled on the first frame at the start position; the model is
        // then fitted on the second frame.
        const double* s = box.SampleArea(first.get(), outside);
        f.target.assign(s, s + n);
        f.truth = f.angle ? start + Vec2(0.4, -0.3) : start + moves[i];
        // The second frame uses a different noise seed from the first, so the two frames do not
        // share noise.
        f.image = f.angle ? Bar(120, 100, f.truth, 0.06, 4) : Blob(120, 100, f.truth, 6, 3, 2 + i);
        std::unique_ptr<CBoxFitModel> model;
        if (f.angle)
            model = std::make_unique<CBoxAngleFitModel>(f.target.data(), n, 1e-6, 3, &box,
                                                        f.image.get());
        else
            model =
                std::make_unique<CBoxFitModel>(f.target.data(), n, 1e-6, 2, &box, f.image.get());
        // No grid search is passed, so the fit begins from the model's own initial parameters,
        // which are recorded as the start for scipy.
        ASSERT_EQ(model->Prepare(nullptr), 0);
        const int params = model->GetParamCount();
        f.start.assign(model->GetParams(), model->GetParams() + params);
        // The steps are taken before fitting because the script uses them as forward-difference
        // increments. After the fit, GetSteps is read again as the standard errors.
        f.steps.assign(model->GetSteps(), model->GetSteps() + params);
        CPowellQuiet fit(model.get(), 100, 0.001);
        // Every case must converge, or the comparisons below would measure an unfinished fit.
        ASSERT_EQ(fit.FitMarquardt(f.chi), FIT_CONVERGED) << i;
        f.fitted.assign(model->GetParams(), model->GetParams() + params);
        f.errors.assign(model->GetSteps(), model->GetSteps() + params);
        // The sample points are (row, column) offsets from the box position. The script rotates
        // them by the angle parameter and adds the position, mirroring the model.
        f.offsets = box.GetSamplePoints();
        fits.push_back(std::move(f));
    }
    for (std::size_t i = 0; i < fits.size(); ++i) {
        const Fit& f = fits[i];
        WriteBytes(dir / ("image" + std::to_string(i) + ".raw"), BytesOf(*f.image));
        WriteDoubles(dir / ("offsets" + std::to_string(i) + ".raw"), Flatten(f.offsets));
        WriteDoubles(dir / ("target" + std::to_string(i) + ".raw"), f.target);
        std::vector<double> x = f.start;
        // x packs start, fitted and steps, each n long, which the script slices back as x[:n],
        // x[n:2n] and x[2n:3n].
        x.insert(x.end(), f.fitted.begin(), f.fitted.end());
        x.insert(x.end(), f.steps.begin(), f.steps.end());
        WriteDoubles(dir / ("x" + std::to_string(i) + ".raw"), x);
    }
    // The error estimate is sqrt(diag((JᵀJ)⁻¹)) without a residual-variance factor, with J built
    // from our steps at our fitted parameters. Each fit returns 2n + 2 values: n parameters, n
    // errors, our sum of squares and scipy's. That gives 6 values per blob, 8 for the bar and 26
    // in all.
    const std::vector<double> out = RunScript(dir, R"(
from scipy.optimize import least_squares
values = []
for i in range(4):
    img = image(i, 100, 120)
    offsets = doubles('offsets%d.raw' % i).reshape(-1, 2)
    target = doubles('target%d.raw' % i)
    n = 3 if i == 3 else 2
    x = doubles('x%d.raw' % i)
    start, ours, steps = x[:n], x[n:2*n], x[2*n:3*n]
    def residuals(a):
        angle = a[2] if n == 3 else 0.0
        c, s = np.cos(angle), np.sin(angle)
        rows = a[0] + offsets[:, 0] * c - offsets[:, 1] * s
        cols = a[1] + offsets[:, 0] * s + offsets[:, 1] * c
        return sample(img, rows, cols) - target
    fit = least_squares(residuals, start, method='lm', xtol=1e-12, ftol=1e-12, gtol=1e-12)
    r0 = residuals(ours)
    J = np.empty((len(r0), n))
    for k in range(n):
        shifted = ours.copy()
        shifted[k] = ours[k] + steps[k]
        J[:, k] = (residuals(shifted) - r0) / steps[k]
    errors = np.sqrt(np.abs(np.diag(np.linalg.inv(J.T @ J))))
    values += list(fit.x) + list(errors) + [np.sum(r0 ** 2), np.sum(fit.fun ** 2)]
finish(values)
)");
    std::size_t at = 0;
    for (std::size_t i = 0; i < fits.size(); ++i) {
        const Fit& f = fits[i];
        const std::size_t n = f.fitted.size();
        // Checked before indexing, so a short output fails cleanly instead of reading past the
        // end.
        ASSERT_GE(out.size(), at + 2 * n + 2);
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_NEAR(f.fitted[k], out[at + k], k < 2 ? 0.01 : 0.001) << i << " a" << k;
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_NEAR(f.errors[k] / out[at + n + k], 1.0, 1e-6) << i << " error " << k;
        const double ours = out[at + 2 * n], scipy = out[at + 2 * n + 1];
        const double dof = static_cast<double>(f.target.size() - n);
        // chi is the sum of squares divided by the degrees of freedom (samples minus parameters),
        // so chi·dof must give back the sum the script computed at our parameters.
        EXPECT_NEAR(f.chi * dof / ours, 1.0, 1e-9) << i;  // our sum at our minimum
        // Our minimum may be at most 0.01 above scipy's.
        EXPECT_LE(ours, scipy + 0.01) << i;               // and it is the minimum
        // The fit found the known offset (within the blur that bilinear reads of a frame moved
        // by a fraction of a pixel add, and the noise of two frames).
        EXPECT_NEAR(f.fitted[0], f.truth.real(), 0.2) << i;
        EXPECT_NEAR(f.fitted[1], f.truth.imag(), 0.2) << i;
        if (f.angle) {
            // The bar was turned by 0.06 between the frames.
            EXPECT_NEAR(f.fitted[2], 0.06, 0.01);
        }
        // Each fit's block is 2n + 2 values long.
        at += 2 * n + 2;
    }
}

// CGridSearch(3) lays a 9 × 9 grid of 81 points, whose centre index is (81 - 1)/2 = 40. The script
// builds the grid with k // 9 as the outer x and k % 9 as the inner y, matching the layout where y
// varies fastest.
TEST(TrackingOracle, GridSearchAgreesWithABruteForce)
{
    REQUIRE_PYTHON_MODULE("scipy");
    testsupport::TempDir dir;
    auto first = Blob(100, 90, Vec2(45, 50), 5, 4, 11);
    // The blob moves by (3.3, -3.9) between frames, more than one grid step of 2.25, so the best
    // grid point should leave the centre.
    auto next = Blob(100, 90, Vec2(48.3, 46.1), 5, 4, 12);
    WriteBytes(dir / "image0.raw", BytesOf(*next));
    std::vector<double> expected;  // per case: best index, then the values
    std::vector<double> setup;     // per case: centre, step, weighted
    std::vector<std::vector<double>> targets, weights;
    std::vector<Vec2> offsets;
    const Vec2 centres[] = {{45, 50}, {44.5, 51.25}, {47, 47}};
    for (int i = 0; i < 3; ++i) {
        CBox box(45, 50, 49, 54, 0, 1);  // 9 x 9: grid step 2.25
        box.SetUseFilter(0);
        const int n = box.BuildAreaSamples();
        int outside = 0;
        const double* s = box.SampleArea(first.get(), outside);
        std::vector<double> target(s, s + n);
        std::vector<double> w(static_cast<std::size_t>(n));
        // The weights come from the target, but only the third case uses them; the script
        // substitutes ones in the other cases.
        ComputeBoxTraceWeights(target.data(), n, 30.0, 1, 1, w.data());
        // The box is moved to the case's centre before Prepare, so the grid is laid around that
        // point.
        box.SetPosition(centres[i].real(), centres[i].imag());
        const bool weighted = i == 2;
        std::unique_ptr<CBoxFitModel> model =
            weighted ? std::make_unique<CBoxFitModelWeighted>(target.data(), w.data(), n, 1e-6, 2,
                                                              &box, next.get())
                     : std::make_unique<CBoxFitModel>(target.data(), n, 1e-6, 2, &box, next.get());
        CGridSearch grid(3);
        // Prepare fills the grid's values and its best index, which are recorded as the expected
        // result.
        ASSERT_EQ(model->Prepare(&grid), 0);
        expected.push_back(grid.GetBestIndex());
        expected.insert(expected.end(), grid.GetValues().begin(), grid.GetValues().end());
        // The step is recorded as 9 · 0.25 = 2.25, the box's grid step noted above.
        setup.insert(setup.end(),
                     {centres[i].real(), centres[i].imag(), 9 * 0.25, double(weighted)});
        targets.push_back(target);
        weights.push_back(w);
        // Every case uses the same box size, so the last case's sample points serve for all three.
        offsets = box.GetSamplePoints();
    }
    WriteDoubles(dir / "setup.raw", setup);
    WriteDoubles(dir / "offsets.raw", Flatten(offsets));
    for (int i = 0; i < 3; ++i) {
        WriteDoubles(dir / ("target" + std::to_string(i) + ".raw"),
                     targets[static_cast<std::size_t>(i)]);
        WriteDoubles(dir / ("weights" + std::to_string(i) + ".raw"),
                     weights[static_cast<std::size_t>(i)]);
    }
    // Each score is the sum of ((sample - target)·w)², so a weight multiplies the difference
    // before squaring. np.argmin returns the first lowest score, the same tie rule as GetBest.
    const std::vector<double> out = RunScript(dir, R"(
img = image(0, 90, 100)
setup = doubles('setup.raw').reshape(-1, 4)
offsets = doubles('offsets.raw').reshape(-1, 2)
r = 4
grid = [(-r + k // 9, -r + k % 9) for k in range(81)]
values = []
for i, (x, y, step, weighted) in enumerate(setup):
    target = doubles('target%d.raw' % i)
    w = doubles('weights%d.raw' % i) if weighted else np.ones_like(target)
    scores = []
    for gx, gy in grid:
        s = sample(img, x + step * gx + offsets[:, 0], y + step * gy + offsets[:, 1])
        scores.append(np.sum(((s - target) * w) ** 2))
    values += [int(np.argmin(scores))] + scores
finish(values)
)");
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t c = 0; c < 3; ++c) {
        // Each case occupies 82 values: its best index followed by its 81 scores.
        const std::size_t at = c * 82;
        EXPECT_EQ(expected[at], out[at]) << "case " << c;
        for (std::size_t k = 1; k < 82; ++k)
            ASSERT_NEAR(expected[at + k] / out[at + k], 1.0, 1e-9) << c << " " << k;
    }
    // expected[0] is case 0's best index. Because the blob moved, it must differ from the centre
    // index of 40.
    EXPECT_NE(expected[0], GridCentreIndex[3]);  // the blob moved: the grid search moved too
}

// There are 30 random Gaussian profiles over indices -20..20. Each is measured plain and guided,
// and each measurement is refined, giving 7 fields per measurement and 30 · 2 · 7 = 420 values.
TEST(TrackingOracle, PeakStatisticsAgreeWithNumpy)
{
    REQUIRE_PYTHON_MODULE("numpy");
    testsupport::TempDir dir;
    TracerInputs inputs;
    inputs.sigmaLimit = 2.5;
    const TracerSettings settings = Settings(inputs);
    std::mt19937 random(21);
    std::uniform_real_distribution<double> centre(-8, 8), width(0.8, 6), level(-20, 60);
    std::normal_distribution<double> noise(0, 3);
    std::vector<double> profiles, ours;
    CProfilePeaks peaks(settings);
    for (int p = 0; p < 30; ++p) {
        const double c = centre(random), w = width(random), base = level(random);
        std::vector<double> profile(41);
        for (int k = 0; k < 41; ++k) {
            const double i = k - 20;
            profile[static_cast<std::size_t>(k)] =
                base + 90 * std::exp(-(i - c) * (i - c) / (2 * w * w)) + noise(random);
        }
        profiles.insert(profiles.end(), profile.begin(), profile.end());
        for (bool guided : {false, true}) {
            std::vector<double> copy = profile;
            if (guided)
                peaks.MeasureProfilePeakGuided(copy.data());
            else
                peaks.MeasureProfilePeak(copy.data());
            // The stats are copied before refining, so the first four fields compared are the
            // unrefined measurement.
            const PeakStats first = peaks.stats;
            peaks.RefineProfilePeak();
            ours.insert(ours.end(), {first.mean, first.maximum, first.centroid, first.variance,
                                     peaks.stats.refinedMean, peaks.stats.refinedCentroid,
                                     peaks.stats.refinedVariance});
        }
    }
    WriteDoubles(dir / "profiles.raw", profiles);
    // The first 41 entries of windowA are the window the script applies to the excess in the
    // guided case.
    WriteDoubles(dir / "window.raw",
                 std::vector<double>(settings.windowA.begin(), settings.windowA.begin() + 41));
    // The peak is the excess above the profile mean, clipped at zero and multiplied by the window
    // when guided. The centroid and variance are the moments of the index weighted by that excess.
    // The refined values repeat this on the excess above the excess's own mean. The maximum is
    // clamped at zero, so a profile lying entirely below zero reports 0.
    const std::vector<double> out = RunScript(dir, R"(
profiles = doubles('profiles.raw').reshape(-1, 41)
window = doubles('window.raw')
index = np.arange(41) - 20.0
values = []
def moments(weights):
    total = weights.sum()
    c = (index * weights).sum() / total
    return c, (index * index * weights).sum() / total - c * c
for p in profiles:
    for guided in (False, True):
        mean = p.mean()
        d = np.where(p - mean > 0, p - mean, 0.0) * (window if guided else 1.0)
        c, v = moments(d)
        rmean = d.mean()
        e = np.maximum(d - rmean, 0.0)
        rc, rv = moments(e)
        values += [mean, max(p.max(), 0.0), c, v, rmean, rc, rv]
finish(values)
)");
    ASSERT_EQ(out.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i)
        EXPECT_NEAR(ours[i], out[i], 1e-9 * (1 + std::fabs(out[i]))) << i / 7 << " field " << i % 7;
}

TEST(TrackingOracle, ProfileScansAgreeWithNumpyBilinearSampling)
{
    REQUIRE_PYTHON_MODULE("scipy");
    testsupport::TempDir dir;
    const int width = 97, height = 61;
    std::mt19937 random(5);
    auto image = MakeGrey(width, height, [&](int, int) { return random() % 256; });
    WriteBytes(dir / "image0.raw", BytesOf(*image));
    TracerSettings plain, shaded;
    shaded.scanRoutine = 2;
    shaded.shadingOffset = 2.5;
    CProfileScanner a(plain, image.get()), b(shaded, image.get());
    // Points stay at least 20 pixels from every edge. The farthest read reaches about 12.5 along
    // the normal and 3 along the direction, so every sample lies inside the image.
    std::uniform_real_distribution<double> row(20, height - 21), column(20, width - 21),
        angle(-3.14, 3.14);
    std::vector<double> setup, ours;
    for (int s = 0; s < 20; ++s) {
        const Vec2 point(row(random), column(random));
        const Vec2 direction = std::polar(1.0, angle(random));
        // The normal is the direction turned a quarter turn, the same normal that the script
        // builds as (dc, -dr).
        const Vec2 normal(direction.imag(), -direction.real());
        double p[21], q[21];
        ASSERT_EQ(a.Scan(point, normal, direction, p, 10, 21, 2, 1, 4), 0);
        ASSERT_EQ(b.Scan(point, normal, direction, q, 10, 21, 2, 1, 4), 0);
        setup.insert(setup.end(), {point.real(), point.imag(), direction.real(), direction.imag()});
        ours.insert(ours.end(), p, p + 21);
        ours.insert(ours.end(), q, q + 21);
    }
    WriteDoubles(dir / "setup.raw", setup);
    // The script reads each scan this way. It starts 10 normals and 1 direction back from the
    // point and takes 21 positions along the normal. Each output value is the mean of 4 reads
    // stepping along the direction. The shaded routine subtracts the mean of reads 2.5 pixels to
    // either side along the normal.
    const std::vector<double> out = RunScript(dir, R"(
img = image(0, 61, 97)
values = []
for pr, pc, dr, dc in doubles('setup.raw').reshape(-1, 4):
    point, d = np.array([pr, pc]), np.array([dr, dc])
    n = np.array([dc, -dr])
    start = point - 10 * n - 1 * d
    k = np.arange(21)[:, None, None]
    i = np.arange(4)[None, :, None]
    p = start + k * n + i * d
    s = lambda q: sample(img, q[..., 0].ravel(), q[..., 1].ravel()).reshape(21, 4)
    plain = s(p).mean(axis=1)
    shaded = (s(p) - (s(p + 2.5 * n) + s(p - 2.5 * n)) / 2).mean(axis=1)
    values += list(plain) + list(shaded)
finish(values)
)");
    ASSERT_EQ(out.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i)
        ASSERT_NEAR(ours[i], out[i], 1e-9) << i;
}

// Each curve yields 8 values: three start points and one ending point. The third curve's ending
// point, (-50, -50), lies outside the image, so that run can only finish by leaving the frame.
TEST(TrackingOracle, ChainTracingFollowsFlagellaDrawnWithNumpy)
{
    REQUIRE_PYTHON_MODULE("scipy");
    testsupport::TempDir dir;
    // Three flagella (a straight one, an arc, a sine that runs out of the image), each drawn
    // as a ridge with a Gaussian cross-section of sigma 1.4 on a noisy background. For each:
    // the dense true curve, the start path (three points along its beginning) and the ending
    // point.
    const std::vector<double> out = RunScript(dir, R"(
from scipy.spatial import cKDTree
height, width = 120, 160
rng = np.random.default_rng(3)
t = np.linspace(0.0, 1.0, 8001)
curves = [
    np.stack([25 + 70 * t, 20 + 110 * t], axis=1),
    np.stack([100 - 75 * np.sin(np.pi * 0.8 * t), 80 - 75 * np.cos(np.pi * 0.8 * t)], axis=1),
    np.stack([60 + 18 * np.sin(2 * np.pi * (20 + 200 * t) / 90), 20 + 200 * t], axis=1),
]
rows, cols = np.mgrid[0:height, 0:width]
pixels = np.stack([rows.ravel(), cols.ravel()], axis=1).astype(np.float64)
values = []
for i, curve in enumerate(curves):
    # Pixels farther than 8 from the curve are background (exp(-32 / 1.96) is nothing).
    d, _ = cKDTree(curve).query(pixels, distance_upper_bound=8.0)
    img = 25 + 140 * np.exp(-np.minimum(d, 8.0) ** 2 / (2 * 1.4 ** 2)) + rng.normal(0, 4, d.shape)
    np.clip(np.round(img), 0, 255).astype(np.uint8).tofile(folder + '/image%d.raw' % i)
    inside = curve[(curve[:, 0] >= 0) & (curve[:, 0] <= height - 1) & (curve[:, 1] >= 0) & (curve[:, 1] <= width - 1)]
    inside[::4].tofile(folder + '/curve%d.raw' % i)
    length = np.concatenate([[0], np.cumsum(np.hypot(*np.diff(curve, axis=0).T))])
    path = [curve[np.searchsorted(length, s)] for s in (0.0, 6.0, 12.0)]
    ending = curve[np.searchsorted(length, length[-1] - 12)] if i < 2 else np.array([-50.0, -50.0])
    values += list(np.ravel(path)) + list(ending)
finish(values)
)");
    // The script returns 3 curves × 8 values = 24 values.
    ASSERT_EQ(out.size(), 3u * 8);
    const TracerSettings settings = Settings();
    for (int i = 0; i < 3; ++i) {
        const double* v = out.data() + 8 * i;
        auto bytes = testsupport::ReadFile(dir / ("image" + std::to_string(i) + ".raw"));
        // The dimensions are passed width first: 160 columns by 120 rows, matching the script.
        auto image = GreyFromBytes(160, 120, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        const std::vector<double> flat = ReadDoubles(dir / ("curve" + std::to_string(i) + ".raw"));
        std::vector<Vec2> curve;
        // curve.raw holds every fourth in-frame point of the 8001-point curve as (row, column)
        // pairs, dense enough for the nearest-point distance below.
        for (std::size_t k = 0; k + 1 < flat.size(); k += 2)
            curve.emplace_back(flat[k], flat[k + 1]);
        ChainRunInputs inputs;
        inputs.path = {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}};
        inputs.endings[0] = Vec2(v[6], v[7]);
        inputs.endingCount = 1;
        CChainTracer tracer(settings, *image);
        RecordingHandOver h;
        // This caps the length of the run, so a tracer that never stops cannot hang the test.
        h.stopAfter = 5000;  // a guard
        tracer.Run(inputs, h);
        const ChainReport& r = tracer.Report();
        const std::vector<Vec2> points = h.Points();
        ASSERT_GT(points.size(), 60u) << i;
        double worst = 0;
        // worst is the largest distance from any traced point to its nearest sampled curve point,
        // so every traced point must lie within one pixel of the drawn ridge.
        for (const Vec2& p : points) {
            double nearest = 1e9;
            for (const Vec2& c : curve)
                nearest = std::min(nearest, std::abs(p - c));
            worst = std::max(worst, nearest);
        }
        EXPECT_LT(worst, 1.0) << "curve " << i;
        EXPECT_EQ(r.stopped, 0);
        EXPECT_EQ(r.misses, 0) << "curve " << i;
        if (i < 2) {
            // Ends by passing the ending point, just beyond it.
            EXPECT_GT(r.firstEndPass, 0) << "curve " << i;
            EXPECT_EQ(r.endText, "\n");
            EXPECT_EQ(r.frameOut, 0);
            // The ending was placed 12 units of arc length before the curve's end, and the trace
            // must stop within 3 pixels of it.
            EXPECT_LT(std::abs(points.back() - inputs.endings[0]), 3.0) << "curve " << i;
        } else {
            // The sine runs out to column 220, past the 160-column image, so tracing must end by
            // leaving the frame near the right edge.
            EXPECT_EQ(r.frameOut, 1);
            EXPECT_EQ(r.endText, "\tフレームアウトしました!\n");
            EXPECT_GT(points.back().imag(), 150);
        }
    }
}
