/*
 * Fits a model's parameters by least squares with four methods that share one set of buffers: a
 * damped (Marquardt) and an undamped Gauss-Newton iteration, a gradient search with parabolic
 * steps, and a Powell-style search that keeps a set of directions together with their residual
 * changes. Each method moves the model's own parameter array in place and judges progress by the
 * change in the sum of squared residuals against the tolerance. Unless it stops early, each method
 * ends in FinalErrors, which overwrites the steps with error estimates and reports chi-square per
 * degree of freedom. Three residual blocks hold the residuals at up to three points, indexed like
 * the sums m_s and positions m_t of the line searches. A fit runs only when the constructor
 * reached ready.
 */
#include "tracking/Powell.h"

#include "platform/Numbers.h"
#include "tracking/FitModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Bounds on the gradient search's inner loops, far beyond what a sum of squares needs: a sum
// that keeps falling in floating point must not hold the fit for ever.
constexpr int kMostHalvings = 2000;
constexpr int kMostExtensions = 100000;

// Weights that make every residual zero or undefined say nothing: the fit then weighs
// uniformly.
const double* UsableWeights(const double* w, int count)
{
    if (!w)
        return nullptr;
    bool anyNonZero = false;
    for (int k = 0; k < count; ++k) {
        // Example: {0, 0, 0} and {1, NaN, 2} both give null, while {0, 2, 0} is kept as it is.
        if (!std::isfinite(w[k]))
            return nullptr;
        anyNonZero = anyNonZero || w[k] != 0.0;
    }
    return anyNonZero ? w : nullptr;
}

bool AllFinite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

}  // namespace

CPowell::CPowell(CFitModel* model, std::string* log, int maxIterations, double tolerance)
    : CPowell(model, log, maxIterations, tolerance, false)
{
}

CPowell::CPowell(CFitModel* model, std::string* log, int maxIterations, double tolerance,
                 bool weighted)
    : m_model(model), m_log(log), m_maxIterations(maxIterations), m_tolerance(tolerance)
{
    // A missing or unready model, a count below 1 or a failed allocation all return with m_ready
    // false, and every Fit method then returns FIT_NOT_CONVERGED with out NaN.
    if (!model || !model->IsReady())
        return;
    m_n = model->GetParamCount();
    m_N = model->GetPointCount();
    if (m_n < 1 || m_N < 1)
        return;
    // These pointers alias the arrays the model returns, so fits move the model's parameters in
    // place and FinalErrors overwrites its steps.
    m_a = model->GetParams();
    m_h = model->GetSteps();
    m_y = model->GetData();
    m_modelWeights = UsableWeights(model->GetWeights(), m_N);
    // The usable weights are kept even for an unweighted fitter, because the model's per-point
    // value paths in ChiSquare always apply them.
    m_w = weighted ? m_modelWeights : nullptr;
    // May be zero or negative when there are no more points than parameters; FinalErrors then
    // reports NaN.
    m_dof = static_cast<double>(m_N) - m_n;
    try {
        const auto n = static_cast<std::size_t>(m_n), N = static_cast<std::size_t>(m_N);
        m_A.assign(n * n, 0.0);
        // Three blocks of N residuals, one for each slot of the sums m_s and positions m_t used by
        // the line searches.
        m_residuals.assign(3 * N, 0.0);
        m_M.assign(n * n, 0.0);
        // n rows of N values; row i is the change of the residuals along parameter (or direction)
        // i.
        m_J.assign(n * N, 0.0);
        m_P.assign(n * n, 0.0);
        m_trial.assign(n, 0.0);
        m_d.assign(n, 0.0);
        m_beta.assign(n, 0.0);
        m_scratch.assign(n, 0.0);
        m_g.assign(n, 0.0);
        m_normal.assign(n * n, 0.0);
    } catch (const std::bad_alloc&) {
        return;
    }
    m_ready = true;
}

CPowell::~CPowell() = default;

double CPowell::ChiSquare(const double* params, double* residuals)
{
    double sum = 0.0;
    // In this bulk path the weights apply only when this is a weighted fitter.
    if (const double* v = m_model->EvaluateAt(params)) {
        if (m_w) {
            for (int k = 0; k < m_N; ++k) {
                const double r = (v[k] - m_y[k]) * m_w[k];
                residuals[k] = r;
                sum += r * r;
            }
        } else {
            for (int k = 0; k < m_N; ++k) {
                const double r = v[k] - m_y[k];
                residuals[k] = r;
                sum += r * r;
            }
        }
        return sum;
    }
    // The model's own value paths weigh every residual, whichever the fitter's class.
    const bool all = m_model->ComputeAll(params) != 0;
    const Vec2* x = m_model->GetAbscissae();
    for (int k = 0; k < m_N; ++k) {
        const double value =
            all ? m_model->GetModelValue(k) : m_model->PointValue(params, x ? x[k] : Vec2());
        double r = value - m_y[k];
        if (m_modelWeights)
            r *= m_modelWeights[k];
        residuals[k] = r;
        sum += r * r;
    }
    return sum;
}

double CPowell::SumAt(const double* params, double* residuals)
{
    // Non-finite parameters never reach the model. Their sum is +infinity, so every comparison
    // rejects them, and the residual block keeps what it held.
    if (!AllFinite(params, m_n))
        return kInfinity;
    return ChiSquare(params, residuals);
}

void CPowell::FiniteDifferences(double* alpha, bool gradient)
{
    // Forward differences: row i of J is (r(a + h_i e_i) - r(a)) / h_i, so a zero step gives
    // infinite or NaN entries. Block 0 and m_s[0] end up holding the residuals and sum at a, which
    // callers rely on.
    double* r0 = Block(0);
    double* r1 = Block(1);
    m_s[0] = ChiSquare(m_a, r0);
    for (int i = 0; i < m_n; ++i) {
        double* p = Row(m_P, i);
        std::copy(m_a, m_a + m_n, p);
        p[i] = m_a[i] + m_h[i];
        m_s[1] = ChiSquare(p, r1);
        double* j = JRow(i);
        const double h = m_h[i];
        for (int k = 0; k < m_N; ++k)
            j[k] = (r1[k] - r0[k]) / h;
        if (gradient)
            m_g[static_cast<std::size_t>(i)] = -0.5 * (m_s[1] - m_s[0]) / h;
    }
    if (!alpha)
        return;
    // alpha = J J^T over the n rows (the usual J^T J), filled as a full symmetric matrix from its
    // lower triangle.
    for (int i = 0; i < m_n; ++i) {
        const double* ji = JRow(i);
        for (int l = 0; l <= i; ++l) {
            const double* jl = JRow(l);
            double sum = 0.0;
            for (int k = 0; k < m_N; ++k)
                sum += ji[k] * jl[k];
            alpha[static_cast<std::size_t>(i) * m_n + l] = sum;
            alpha[static_cast<std::size_t>(l) * m_n + i] = sum;
        }
    }
}

// In-place Gauss-Jordan inversion without row exchanges, taking each diagonal element as pivot in
// turn; this works for positive definite matrices such as J^T J. On failure the matrix is left
// partly transformed. Example: [4] becomes [0.25], and diag(2, 5) becomes diag(0.5, 0.2).
bool CPowell::Invert(double* m, int n)
{
    for (int i = 0; i < n; ++i) {
        double* ri = m + static_cast<std::size_t>(i) * n;
        const double p = ri[i];
        if (!(p != 0.0) || !std::isfinite(p))  // zero, or a pivot that compares with nothing
            return false;
        for (int k = 0; k < n; ++k)
            if (k != i)
                ri[k] /= p;
        ri[i] = 1.0 / p;
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            double* rj = m + static_cast<std::size_t>(j) * n;
            const double b = rj[i];
            for (int k = 0; k < n; ++k)
                if (k != i)
                    rj[k] -= ri[k] * b;
            // The pivot column becomes -b/p, so after all n passes the array holds the inverse
            // itself, with no augmented copy.
            rj[i] = -b / p;
        }
    }
    return true;
}

void CPowell::Step()
{
    // trial = a + M g; with M the inverse of the (damped) normal matrix, this is the Gauss-Newton
    // or Marquardt step. Example for n = 1: a = 2, M = 0.25 and g = 4 give trial 3.
    for (int j = 0; j < m_n; ++j) {
        double sum = m_a[j];
        for (int i = 0; i < m_n; ++i)
            sum += m_M[static_cast<std::size_t>(j) * m_n + i] * m_g[static_cast<std::size_t>(i)];
        m_trial[static_cast<std::size_t>(j)] = sum;
    }
}

void CPowell::FinalErrors(double& out)
{
    // Recomputes J^T J and m_s[0] at the final a. The square roots of the inverse's diagonal, not
    // multiplied by chi-square / dof, replace the steps.
    FiniteDifferences(m_M.data(), false);
    Invert(m_M.data(), m_n);  // a singular matrix leaves what the elimination reached
    for (int i = 0; i < m_n; ++i)
        m_h[i] = std::sqrt(std::fabs(m_M[static_cast<std::size_t>(i) * m_n + i]));
    // Example: a sum of 12 with N = 10 and n = 2 gives 1.5; with N = 2 it gives NaN.
    out = m_dof > 0 ? m_s[0] / m_dof : kNaN;
}

void CPowell::LogHeader(int method)
{
    if (!m_log)
        return;
    *m_log += platform::Format("Method: %s\n\n", kFitMethodNames[method]);
    *m_log += "   n: Sum of sqrs ";
    for (int i = 0; i < m_n; ++i)
        *m_log += platform::Format("   a[%3d]   ", i);
    *m_log += "\n";
}

void CPowell::LogLine(int k)
{
    if (!m_log)
        return;
    *m_log += platform::Format("%4d:%12.5lf", k, m_sPrev);
    for (int i = 0; i < m_n; ++i)
        *m_log += platform::Format("%10lg  ", m_a[i]);
    *m_log += "\n";
}

int CPowell::FitMarquardt(double& out)
{
    out = kNaN;
    if (!m_ready)
        return FIT_NOT_CONVERGED;
    // Lambda restarts at 0.001 for each fit. It is divided by 10 after an accepted step and
    // multiplied by 10 after a rejected one.
    m_lambda = 0.001;
    LogHeader(0);
    int result = FIT_ITERATION_LIMIT;
    for (int k = 0; k < m_maxIterations; ++k) {
        FiniteDifferences(m_A.data(), true);
        m_sPrev = m_s[0];
        LogLine(k);
        bool accepted = false;
        for (int inner = 0; inner < m_maxIterations; ++inner) {
            // Damping multiplies the diagonal by 1 + lambda, so a large lambda turns the step into
            // a short gradient step. Example: lambda 0.001 rejected three times becomes 1, which
            // doubles each diagonal element.
            m_M = m_A;
            for (int i = 0; i < m_n; ++i)
                m_M[static_cast<std::size_t>(i) * m_n + i] *= 1.0 + m_lambda;
            if (!Invert(m_M.data(), m_n))
                return FIT_SINGULAR;
            Step();
            m_s[0] = SumAt(m_trial.data(), Block(0));
            // An equal sum counts as accepted. A NaN or infinite trial sum fails the comparison
            // and raises lambda.
            if (m_sPrev - m_s[0] >= 0) {
                m_lambda *= 0.1;
                std::copy(m_trial.begin(), m_trial.end(), m_a);
                accepted = true;
                break;
            }
            m_lambda *= 10.0;
        }
        // Each outer iteration allows up to maxIterations damping attempts. When every one rose,
        // out reports the final lambda instead of chi-square per dof.
        if (!accepted) {
            out = m_lambda;
            return FIT_LAMBDA_ABNORMAL;
        }
        // Compares the accepted decrease with the tolerance, so a step that left the sum unchanged
        // ends the fit when the tolerance is above 0.
        if (std::fabs(m_sPrev - m_s[0]) < m_tolerance) {
            m_sPrev = m_s[0];
            LogLine(k + 1);
            result = FIT_CONVERGED;
            break;
        }
    }
    FinalErrors(out);
    return result;
}

int CPowell::FitExpansion(double& out)
{
    out = kNaN;
    if (!m_ready)
        return FIT_NOT_CONVERGED;
    LogHeader(1);
    int result = FIT_ITERATION_LIMIT;
    for (int k = 0; k < m_maxIterations; ++k) {
        // Undamped Gauss-Newton: every finite step is taken, even one that raises the sum, and
        // only a change smaller than the tolerance in either direction ends the fit.
        FiniteDifferences(m_M.data(), true);
        m_sPrev = m_s[0];
        LogLine(k);
        if (!Invert(m_M.data(), m_n))
            return FIT_SINGULAR;
        Step();
        // An undamped step that leaves the numbers cannot be taken.
        if (!AllFinite(m_trial.data(), m_n))
            return FIT_SINGULAR;
        m_s[0] = ChiSquare(m_trial.data(), Block(0));
        std::copy(m_trial.begin(), m_trial.end(), m_a);
        if (std::fabs(m_sPrev - m_s[0]) < m_tolerance) {
            LogLine(k + 1);
            result = FIT_CONVERGED;
            break;
        }
    }
    FinalErrors(out);
    return result;
}

int CPowell::FitGradientSearch(double& out)
{
    out = kNaN;
    if (!m_ready)
        return FIT_NOT_CONVERGED;
    // The step length s carries over between iterations: it starts at 0.1 and then becomes the
    // distance covered in the last extension phase.
    double s = 0.1;
    LogHeader(3);
    double* trial = m_trial.data();
    double* d = m_d.data();
    auto place = [&](double along) {
        for (int i = 0; i < m_n; ++i)
            trial[i] = m_a[i] + along * d[i];
    };
    for (int k = 0; k < m_maxIterations; ++k) {
        // Direction: down the differences of the sum along each parameter's step.
        m_s[0] = ChiSquare(m_a, Block(0));
        double norm = 0.0;
        for (int i = 0; i < m_n; ++i) {
            double* p = Row(m_P, i);
            std::copy(m_a, m_a + m_n, p);
            p[i] = m_a[i] + m_h[i];
            const double difference = m_s[0] - ChiSquare(p, Block(1));
            m_scratch[static_cast<std::size_t>(i)] = difference;
            norm += difference * difference;
        }
        norm = std::sqrt(norm);
        // d_i = h_i * difference_i / norm. Example: h = (1, 2) and differences (3, 4) give norm 5
        // and d = (0.6, 1.6). A flat or non-finite difference vector gives a zero direction, and a
        // then stays where it is.
        for (int i = 0; i < m_n; ++i)
            d[i] = norm > 0 && std::isfinite(norm)
                       ? m_h[i] * m_scratch[static_cast<std::size_t>(i)] / norm
                       : 0.0;
        m_sPrev = m_s[0];
        LogLine(k);

        // Shrink until the first step does not rise.
        place(s);
        m_s[1] = SumAt(trial, Block(1));
        // Halving stops once the trial sum is not above the sum at a (a NaN sum stops it too), or
        // after kMostHalvings halvings.
        for (int halving = 0; m_s[1] > m_s[0] && s > 0 && halving < kMostHalvings; ++halving) {
            s *= 0.5;
            place(s);
            m_s[1] = SumAt(trial, Block(1));
        }
        // Extend while the sum keeps falling, then take the vertex of the last three sums.
        double total = 0.0;
        // Each extension adds another s along d. On exit the last three sums m_s[0..2] lie at
        // equal spacing s, with m_s[2] at the trial point.
        for (int extension = 0; extension < kMostExtensions; ++extension) {
            total += s;
            for (int i = 0; i < m_n; ++i)
                trial[i] += s * d[i];
            m_s[2] = SumAt(trial, Block(2));
            if (!(m_s[2] < m_s[1]))
                break;
            m_s[0] = m_s[1];
            m_s[1] = m_s[2];
        }
        const double curvature = m_s[2] + m_s[0] - 2.0 * m_s[1];
        double u = 0.0;
        if (curvature != 0.0 && std::isfinite(curvature))
            u = ((m_s[2] - m_s[1]) / curvature + 0.5) * s;
        if (!std::isfinite(u))
            u = 0.0;
        for (int i = 0; i < m_n; ++i)
            m_a[i] = trial[i] - u * d[i];
        // Example: after three extensions total = 3s, so the next search starts with a step three
        // times as long.
        s = total;

        m_s[0] = ChiSquare(m_a, Block(0));
        const double decrease = m_sPrev - m_s[0];
        // Only a positive decrease below the tolerance converges; a rise or an unchanged sum goes
        // on iterating.
        if (decrease > 0 && decrease < m_tolerance) {
            m_sPrev = m_s[0];
            LogLine(k + 1);
            FinalErrors(out);
            return FIT_CONVERGED;
        }
    }
    FinalErrors(out);
    return FIT_ITERATION_LIMIT;
}

int CPowell::FitPowell(double& out)
{
    out = kNaN;
    if (!m_ready)
        return FIT_NOT_CONVERGED;
    LogHeader(2);
    // Directions: the parameter axes, each scaled so that its residual change has length 1.
    FiniteDifferences(nullptr, false);
    std::fill(m_A.begin(), m_A.end(), 0.0);
    for (int i = 0; i < m_n; ++i) {
        double* j = JRow(i);
        double length = 0.0;
        for (int k = 0; k < m_N; ++k)
            length += j[k] * j[k];
        const double c = 1.0 / std::sqrt(length);
        if (!std::isfinite(c))
            return FIT_NOT_CONVERGED;
        for (int k = 0; k < m_N; ++k)
            j[k] *= c;
        m_A[static_cast<std::size_t>(i) * m_n + i] = c;
    }
    // m_best, m_second and m_newest index the three slots of m_t, m_s and the residual blocks.
    // m_t[0] = 0.5 becomes the first trial step of the line search.
    m_best = 0;
    m_second = 1;
    m_newest = 2;
    m_t[0] = 0.5;
    m_t[1] = m_t[2] = 0.0;
    // The normal matrix of the directions and the right side at a.
    const double* r0 = Block(0);
    for (int i = 0; i < m_n; ++i) {
        const double* ji = JRow(i);
        for (int l = 0; l < m_n; ++l) {
            // The diagonal is set a little above 1, the unit length of each row, which damps the
            // first step slightly.
            double sum = 1.005;
            if (l != i) {
                const double* jl = JRow(l);
                sum = 0.0;
                for (int k = 0; k < m_N; ++k)
                    sum += ji[k] * jl[k];
            }
            m_normal[static_cast<std::size_t>(i) * m_n + l] = sum;
        }
        double beta = 0.0;
        for (int k = 0; k < m_N; ++k)
            beta -= r0[k] * ji[k];
        m_beta[static_cast<std::size_t>(i)] = beta;
    }
    m_M = m_normal;
    if (!Invert(m_M.data(), m_n))
        return FIT_NOT_CONVERGED;

    m_sPrev = m_s[0];
    int result = FIT_ITERATION_LIMIT;
    for (int k = 0; k < m_maxIterations; ++k) {
        LogLine(k);
        LineSearch();
        // The line search leaves a at its best point, so m_s[m_best] is the sum at the new a.
        const double decrease = m_sPrev - m_s[m_best];
        m_sPrev = m_s[m_best];
        if (decrease > 0 && decrease < m_tolerance) {
            LogLine(k + 1);
            result = FIT_CONVERGED;
            break;
        }
        // Directions are updated only after a line search that did not converge.
        if (!UpdateDirections())
            return FIT_SINGULAR;
    }
    FinalErrors(out);
    return result;
}

void CPowell::LineSearch()
{
    // The Newton step in the coordinates of the directions, then in the parameters.
    for (int i = 0; i < m_n; ++i) {
        double sum = 0.0;
        for (int j = 0; j < m_n; ++j)
            sum += m_M[static_cast<std::size_t>(j) * m_n + i] * m_beta[static_cast<std::size_t>(j)];
        m_scratch[static_cast<std::size_t>(i)] = sum;
    }
    for (int i = 0; i < m_n; ++i) {
        double sum = 0.0;
        for (int j = 0; j < m_n; ++j)
            sum +=
                m_A[static_cast<std::size_t>(j) * m_n + i] * m_scratch[static_cast<std::size_t>(j)];
        m_d[static_cast<std::size_t>(i)] = sum;
    }
    // sMin = min |h_i / d_i|, the smallest multiple t of d that moves some parameter by its full
    // step. Example: h = (0.1, 1) and d = (0.5, 0.5) give sMin 0.2; it stays 1e30 when d is zero.
    m_sMin = 1e30;
    for (int i = 0; i < m_n; ++i) {
        const double d = m_d[static_cast<std::size_t>(i)];
        if (std::fabs(d) > 1e-30)
            m_sMin = std::min(m_sMin, std::fabs(m_h[i] / d));
    }
    // The first trial step is the best point's position from the previous search, clamped to
    // 0.1..1 (0.5 on the first call). std::clamp passes a NaN through, hence the check.
    double b = std::clamp(m_t[m_best], 0.1, 1.0);
    if (!std::isfinite(b))
        b = 0.1;
    // The best point is where a now sits, so its position becomes 0 and the trials are measured
    // from it.
    m_t[m_best] = 0.0;
    // Five trials, each placed at t_best + b and written into the slot m_newest, which holds the
    // least useful of the three points.
    for (int trial = 1; trial <= 5; ++trial) {
        m_tNew = m_t[m_best] + b;
        for (int i = 0; i < m_n; ++i)
            m_trial[static_cast<std::size_t>(i)] =
                m_a[i] + m_tNew * m_d[static_cast<std::size_t>(i)];
        m_t[m_newest] = m_tNew;
        m_s[m_newest] = SumAt(m_trial.data(), Block(m_newest));

        bool parabolic = false;
        if (trial >= 2) {
            // The parabola through the three points (second divided difference, doubled).
            const double d01 = m_t[0] - m_t[1], d12 = m_t[1] - m_t[2], d20 = m_t[2] - m_t[0];
            const double product = d01 * d12 * d20;
            const double c =
                product != 0 ? -2.0 * (d12 * m_s[0] + d20 * m_s[1] + d01 * m_s[2]) / product : 0;
            const double span = m_t[m_newest] - m_t[m_best];
            if (c > 0 && span != 0 && std::isfinite(c)) {
                const double vertex =
                    (m_t[m_newest] + m_t[m_best]) / 2 - (m_s[m_newest] - m_s[m_best]) / (c * span);
                // A vertex is taken only within 2|b| of the best point; one farther away falls to
                // the bracketing rule below.
                if (std::isfinite(vertex) && std::fabs(2 * b) >= std::fabs(vertex - m_t[m_best])) {
                    const int lower = m_s[m_newest] < m_s[m_best] ? m_newest : m_best;
                    int keep = lower == m_newest ? m_best : m_newest;
                    int replace = m_second;
                    auto between = [&](int p) {
                        return (vertex - m_t[lower]) * (vertex - m_t[p]) <= 0;
                    };
                    // The kept point is the one on the far side of the vertex from the lower
                    // point, when there is one; otherwise it is the one with the lower sum. The
                    // dropped slot becomes m_newest and is overwritten next.
                    if (!between(keep) && (between(replace) || m_s[replace] < m_s[keep]))
                        std::swap(keep, replace);
                    m_best = lower;
                    m_second = keep;
                    m_newest = replace;
                    b = vertex - m_t[m_best];
                    parabolic = true;
                }
            }
        }
        if (!parabolic) {
            const int oldSecond = m_second;
            // Without a usable parabola, a rise reverses and halves the step, while a fall makes
            // the new point best and doubles the step. Example: b = 0.5 becomes -0.25 after a rise
            // and 1 after a fall.
            if (m_s[m_newest] > m_s[m_best]) {
                b = -0.5 * b;
                m_second = m_newest;
            } else {
                m_second = m_best;
                m_best = m_newest;
                b = 2 * b;
            }
            m_newest = oldSecond;
        }
        // Each step moves some parameter by at least a tenth of its own step. A step that would
        // land exactly on the second point is cut to a tenth, so no two positions coincide.
        if (std::fabs(b) < 0.1 * m_sMin)
            b = (b < 0 ? -0.1 : 0.1) * m_sMin;
        if (m_t[m_best] + b == m_t[m_second])
            b /= 10;
    }
    m_lineState = 3;
    // a moves to the best point; the other points keep their places along d relative to it.
    for (int i = 0; i < m_n; ++i)
        m_a[i] += m_t[m_best] * m_d[static_cast<std::size_t>(i)];
}

bool CPowell::UpdateDirections()
{
    // Replaces one direction by the direction just searched, keeping A, J, the normal matrix, beta
    // and its inverse M consistent. Returning false ends the fit as singular.
    const double tBest = m_t[m_best];
    // The point compared with the best: the newest, or the second where both lie together.
    int other = m_newest;
    if (m_t[other] == tBest)
        other = m_second;
    const double span = tBest - m_t[other];
    if (!(span != 0) || !std::isfinite(span))
        return false;

    // m is the direction with the largest term x_i beta_i of the predicted decrease beta^T x,
    // where x = N^-1 beta.
    int m = 0;
    double largest = -1.0;
    for (int i = 0; i < m_n; ++i) {
        const double v =
            std::fabs(m_scratch[static_cast<std::size_t>(i)] * m_beta[static_cast<std::size_t>(i)]);
        if (v > largest) {
            largest = v;
            m = i;
        }
    }
    // The direction of the step replaces direction m; its residual change by the secant.
    const double* rb = Block(m_best);
    const double* ro = Block(other);
    double* jm = JRow(m);
    double length = 0.0;
    // The secant is the residual change per unit t between the best and the other point, taken
    // from the blocks the line search wrote for those slots.
    for (int k = 0; k < m_N; ++k) {
        jm[k] = (rb[k] - ro[k]) / span;
        length += jm[k] * jm[k];
    }
    const double factor = 1.0 / std::sqrt(length);
    if (!std::isfinite(factor))
        return false;
    for (int k = 0; k < m_N; ++k)
        jm[k] *= factor;
    // Row m of A gets d scaled by the same factor, so the new direction and its unit residual row
    // describe the same move.
    for (int i = 0; i < m_n; ++i)
        m_A[static_cast<std::size_t>(m) * m_n + i] = m_d[static_cast<std::size_t>(i)] * factor;
    for (int i = 0; i < m_n; ++i) {
        double sum = 1.0;
        if (i != m) {
            const double* ji = JRow(i);
            sum = 0.0;
            for (int k = 0; k < m_N; ++k)
                sum += jm[k] * ji[k];
        }
        m_normal[static_cast<std::size_t>(m) * m_n + i] = sum;
        m_normal[static_cast<std::size_t>(i) * m_n + m] = sum;
    }
    // beta is rebuilt from the residuals at the best point, which is where a now sits.
    for (int i = 0; i < m_n; ++i) {
        const double* ji = JRow(i);
        double beta = 0.0;
        for (int k = 0; k < m_N; ++k)
            beta -= rb[k] * ji[k];
        m_beta[static_cast<std::size_t>(i)] = beta;
    }
    // The pivot of the replaced row: 1 - c^T N_rest^-1 c, the rest without row and column m.
    double pivot = 1.0;
    // A pivot near zero means the new direction is nearly a combination of the others, so |pivot|
    // must exceed 1e-6 (a NaN fails too). With a single direction the pivot is 1.
    if (m_n > 1) {
        const int r = m_n - 1;
        std::vector<double> rest(static_cast<std::size_t>(r) * r);
        std::vector<double> c(static_cast<std::size_t>(r));
        for (int i = 0, ri = 0; i < m_n; ++i) {
            if (i == m)
                continue;
            c[static_cast<std::size_t>(ri)] = m_normal[static_cast<std::size_t>(m) * m_n + i];
            for (int l = 0, rl = 0; l < m_n; ++l) {
                if (l == m)
                    continue;
                rest[static_cast<std::size_t>(ri) * r + rl] =
                    m_normal[static_cast<std::size_t>(i) * m_n + l];
                ++rl;
            }
            ++ri;
        }
        if (!Invert(rest.data(), r))
            return false;
        for (int i = 0; i < r; ++i)
            for (int l = 0; l < r; ++l)
                pivot -= c[static_cast<std::size_t>(i)] *
                         rest[static_cast<std::size_t>(i) * r + l] * c[static_cast<std::size_t>(l)];
    }
    if (!(std::fabs(pivot) > 1e-6))
        return false;
    // The inverse is taken afresh from the new normal matrix, and the next LineSearch reads it.
    m_M = m_normal;
    return Invert(m_M.data(), m_n);
}

// A weighted fitter also multiplies the bulk-path residuals by the model's usable weights.
CPowellWeighted::CPowellWeighted(CFitModel* model, std::string* log, int maxIterations,
                                 double tolerance)
    : CPowell(model, log, maxIterations, tolerance, true)
{
}

// The quiet variants pass no log, so LogHeader and LogLine write nothing.
CPowellQuiet::CPowellQuiet(CFitModel* model, int maxIterations, double tolerance)
    : CPowell(model, nullptr, maxIterations, tolerance, false)
{
}

CPowellQuiet::CPowellQuiet(CFitModel* model, int maxIterations, double tolerance, bool weighted)
    : CPowell(model, nullptr, maxIterations, tolerance, weighted)
{
}

CPowellQuietWeighted::CPowellQuietWeighted(CFitModel* model, int maxIterations, double tolerance)
    : CPowellQuiet(model, maxIterations, tolerance, true)
{
}
