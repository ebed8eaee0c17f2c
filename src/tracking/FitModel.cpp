/*
 * Fits a figure's placement to image samples. CFitModel holds the parameter and step vectors with
 * saved copies; its virtual hooks report nothing in the base, and Prepare runs InitialGuess,
 * raises tiny steps and snapshots both vectors for Restore. The CBoxFitModel family fits a
 * figure's position, and with fitsAngle its angle, by moving the figure, sampling the image under
 * it and scoring with a sum of squared differences that may be weighted. ComputeBoxTraceWeights
 * builds such weights, and BoxFitVerdict adjusts a fit's result from its chi-square per degree of
 * freedom.
 */
#include "tracking/FitModel.h"

#include "figure/Element.h"
#include "tracking/GridSearch.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr double kSmallestStep = 2.220446049250313e-16;  // 2^-52
constexpr double kPiOver40 = 0.07853981633974483;
constexpr double kPiOver4 = 0.7853981633974483;

}  // namespace

// Only the caller's pointers are stored, so those arrays must outlive the model. m_ready is false
// for no parameters, no points, null data or a failed allocation.
CFitModel::CFitModel(const Vec2* abscissae, const double* data, const double* weights,
                     int pointCount, double errorLevel, int paramCount)
    : m_paramCount(paramCount),
      m_errorLevel(errorLevel),
      m_pointCount(pointCount),
      m_abscissae(abscissae),
      m_data(data),
      m_weights(weights)
{
    m_ready = paramCount >= 1 && pointCount >= 1 && data != nullptr && AllocateArrays();
}

CFitModel::~CFitModel() = default;

int CFitModel::AllocateArrays()
{
    try {
        const auto n = static_cast<std::size_t>(m_paramCount);
        m_params.assign(n, 0.0);
        m_savedParams.assign(n, 0.0);
        m_steps.assign(n, 0.0);
        m_savedSteps.assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// The base hooks give 0, null or no action; the box models override sampling, guessing and the
// error level.
int CFitModel::ComputeAll(const double*)
{
    return 0;
}
const double* CFitModel::Evaluate(double, double)
{
    return nullptr;
}
const double* CFitModel::EvaluateAt(const double*)
{
    return nullptr;
}
int CFitModel::GetParamCount() const
{
    return m_paramCount;
}
int CFitModel::GetPointCount() const
{
    return m_pointCount;
}
int CFitModel::GetDof() const
{
    // The result may be zero or negative when there are no more points than parameters.
    return m_pointCount - m_paramCount;
}
double* CFitModel::GetParams()
{
    return m_params.data();
}
double* CFitModel::GetSavedParams()
{
    return m_savedParams.data();
}
double* CFitModel::GetSteps()
{
    return m_steps.data();
}
double* CFitModel::GetSavedSteps()
{
    return m_savedSteps.data();
}
void CFitModel::SetErrorLevel(double)
{
}
double CFitModel::PointValue(const double*, Vec2)
{
    return 0.0;
}
double CFitModel::GetModelValue(int k)
{
    // Out-of-range indices, including every index while m_values2 is empty, read 0.
    if (k < 0 || static_cast<std::size_t>(k) >= m_values2.size())
        return 0.0;
    return m_values2[static_cast<std::size_t>(k)];
}
int CFitModel::InitialGuess(CGridSearch*)
{
    return 0;
}
void CFitModel::ApplyToFigure()
{
}

int CFitModel::Prepare(CGridSearch* grid)
{
    // A guess of -1 returns before steps are clamped or saved. Otherwise the guessed parameters
    // and clamped steps become the state Restore returns to.
    if (InitialGuess(grid) == -1)
        return -1;
    ClampSteps();
    m_savedParams = m_params;
    m_savedSteps = m_steps;
    return 0;
}

void CFitModel::Restore()
{
    m_params = m_savedParams;
    m_steps = m_savedSteps;
}

void CFitModel::ClampSteps()
{
    for (double& h : m_steps)
        if (!(h >= kSmallestStep))
            h = kSmallestStep;
}

int CFitModel::GetMaxOverflow() const
{
    return m_maxOverflow;
}

CBoxFitModel::CBoxFitModel(const double* data, int pointCount, double errorLevel, int paramCount,
                           CElement* figure, const CDib* image)
    : CBoxFitModel(data, nullptr, pointCount, errorLevel, paramCount, figure, image, false)
{
}

CBoxFitModel::CBoxFitModel(const double* data, const double* weights, int pointCount,
                           double errorLevel, int paramCount, CElement* figure, const CDib* image,
                           bool fitsAngle)
    : CFitModel(nullptr, data, weights, pointCount, errorLevel, paramCount),
      m_figure(figure),
      m_image(image),
      m_fitsAngle(fitsAngle)
{
    if (!m_ready)
        return;
    // && stops at the first false test, so BuildAreaSamples runs only for a figure and image that
    // exist and a parameter count of 2, or 3 when fitting the angle.
    m_ready = figure != nullptr && image != nullptr && paramCount == (fitsAngle ? 3 : 2) &&
              figure->BuildAreaSamples() == pointCount;
}

const double* CBoxFitModel::Sample()
{
    int outside = 0;
    const double* samples = m_figure->SampleArea(m_image, outside);
    // A figure whose grid no longer matches the data reads as lying wholly outside.
    if (!samples || m_figure->GetSampleCount() != m_pointCount) {
        if (m_missing.size() != static_cast<std::size_t>(m_pointCount))
            m_missing.assign(static_cast<std::size_t>(m_pointCount), 0.0);
        samples = m_missing.data();
        outside = m_pointCount;
    }
    // The largest outside count is kept across all samplings, the grid candidates included.
    m_maxOverflow = std::max(m_maxOverflow, outside);
    return samples;
}

const double* CBoxFitModel::Evaluate(double x, double y)
{
    // This moves the figure as a side effect, which InitialGuess undoes by setting the best
    // candidate afterwards.
    m_figure->SetPosition(x, y);
    return Sample();
}

const double* CBoxFitModel::EvaluateAt(const double* params)
{
    if (m_fitsAngle)
        m_figure->SetAngle(params[2]);
    m_figure->SetPosition(params[0], params[1]);
    return Sample();
}

int CBoxFitModel::StepScale() const
{
    // Example: a figure of 12 rows and 30 columns gives 12.
    return std::max(std::min(m_figure->GetRows(), m_figure->GetColumns()), 1);
}

void CBoxFitModel::SetErrorLevel(double level)
{
    m_errorLevel = level;
    // Example: scale 12 and level 0.5 give position steps of 6. The angle step level × π/4 is ten
    // times what InitialGuess sets.
    m_steps[0] = m_steps[1] = StepScale() * level;
    if (m_fitsAngle)
        m_steps[2] = level * kPiOver4;
}

double CBoxFitModel::Score(const double* samples) const
{
    double sum = 0.0;
    // The weights multiply the residual before squaring, so each term carries its weight squared.
    if (m_weights) {
        for (int k = 0; k < m_pointCount; ++k) {
            const double r = (samples[k] - m_data[k]) * m_weights[k];
            sum += r * r;
        }
    } else {
        for (int k = 0; k < m_pointCount; ++k) {
            const double r = samples[k] - m_data[k];
            sum += r * r;
        }
    }
    return sum;
}

int CBoxFitModel::InitialGuess(CGridSearch* grid)
{
    const int m = StepScale();
    if (m_fitsAngle) {
        m_params[2] = m_figure->GetAngle();
        // The angle starts at the figure's current angle, with a step ten times finer than
        // SetErrorLevel gives.
        m_steps[2] = m_errorLevel * kPiOver40;
    }
    // Without a ready grid, the figure's current position is the starting point.
    if (grid && grid->IsReady()) {
        const Vec2 centre = m_figure->GetPosition();
        grid->SetCentre(centre.real(), centre.imag(), m * 0.25);
        const std::vector<Vec2>& candidates = grid->GetCandidates();
        for (int i = 0; i < grid->GetCount(); ++i) {
            const Vec2 c = candidates[static_cast<std::size_t>(i)];
            // Each candidate is scored by moving the figure there and sampling.
            grid->SetValue(Score(Evaluate(c.real(), c.imag())), i);
        }
        const Vec2 best = grid->GetBest();
        // The figure is left at the best candidate, so the position read below is the grid's
        // choice.
        m_figure->SetPosition(best.real(), best.imag());
    }
    const Vec2 position = m_figure->GetPosition();
    m_params[0] = position.real();
    m_params[1] = position.imag();
    m_steps[0] = m_steps[1] = m * m_errorLevel;
    return 0;
}

void CBoxFitModel::ApplyToFigure()
{
    // The fitted parameters are written back, since Evaluate and EvaluateAt leave the figure at
    // whatever was evaluated last.
    m_figure->SetPosition(m_params[0], m_params[1]);
    if (m_fitsAngle)
        m_figure->SetAngle(m_params[2]);
}

CBoxFitModelWeighted::CBoxFitModelWeighted(const double* data, const double* weights,
                                           int pointCount, double errorLevel, int paramCount,
                                           CElement* figure, const CDib* image)
    : CBoxFitModel(data, weights, pointCount, errorLevel, paramCount, figure, image, false)
{
}

CBoxAngleFitModel::CBoxAngleFitModel(const double* data, int pointCount, double errorLevel,
                                     int paramCount, CElement* figure, const CDib* image)
    : CBoxFitModel(data, nullptr, pointCount, errorLevel, paramCount, figure, image, true)
{
}

CBoxAngleFitModel::CBoxAngleFitModel(const double* data, const double* weights, int pointCount,
                                     double errorLevel, int paramCount, CElement* figure,
                                     const CDib* image)
    : CBoxFitModel(data, weights, pointCount, errorLevel, paramCount, figure, image, true)
{
}

CBoxAngleFitModelWeighted::CBoxAngleFitModelWeighted(const double* data, const double* weights,
                                                     int pointCount, double errorLevel,
                                                     int paramCount, CElement* figure,
                                                     const CDib* image)
    : CBoxAngleFitModel(data, weights, pointCount, errorLevel, paramCount, figure, image)
{
}

// Each weight starts as the sample's distance d from level, scaled by the largest distance d_max,
// and becomes exp(-((1 - d / d_max) c)^p). Samples farthest from level weigh 1 and samples at
// level weigh exp(-c^p). Example: c = 2 and p = 2 give exp(-4) ≈ 0.018 at level and exp(-1) ≈
// 0.368 at d_max / 2.
int ComputeBoxTraceWeights(const double* target, int count, double level, int thresholdIndex,
                           int orderIndex, double* weights)
{
    static constexpr double kThreshold[3] = {1.33333333, 2.0, 4.0};
    static constexpr int kOrder[6] = {2, 4, 6, 8, 10, 12};
    // Out-of-range indices are clamped to the nearest table entry.
    const double c = kThreshold[std::clamp(thresholdIndex, 0, 2)];
    const int p = kOrder[std::clamp(orderIndex, 0, 5)];
    double largest = 0.0;
    for (int k = 0; k < count; ++k) {
        weights[k] = std::fabs(target[k] - level);
        largest = std::max(largest, weights[k]);
    }
    // All targets at level, an infinite largest distance, or no samples give uniform weights of 1
    // and return 0; a negative count fills nothing.
    if (!(largest > 0.0) || !std::isfinite(largest)) {
        std::fill(weights, weights + std::max(count, 0), 1.0);
        return 0;
    }
    for (int k = 0; k < count; ++k) {
        const double w = (1.0 - weights[k] / largest) * c;
        weights[k] = std::exp(-std::pow(w, p));
    }
    return 1;
}

int BoxFitVerdict(int result, double chiSquarePerDof, double limit)
{
    // The limit is tested first, so a fit over it gives -5 whatever its result. A NaN ratio is
    // never over the limit and falls through.
    if (chiSquarePerDof > limit)
        return -5;
    // A fit without a defined chi-square / dof has found nothing to accept.
    if ((result == 1 || result == -3) && !std::isfinite(chiSquarePerDof))
        return 0;
    return result;
}
