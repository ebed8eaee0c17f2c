// The fitter's four methods on small models with known minima, its result codes at the edges
// (already minimal, every trial worse, a parameter without effect, no degrees of freedom), the
// standard errors it leaves in the steps, its log, the weights and the model's value paths.

#include "tracking/FitModel.h"
#include "tracking/Powell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// a0 exp(-((x - a1) / a2)^2 / 2) through the point function.
class GaussModel : public CFitModel {
public:
    GaussModel(const std::vector<Vec2>& x, const std::vector<double>& y, const double* w,
               std::vector<double> start, double step)
        : CFitModel(x.data(), y.data(), w, static_cast<int>(y.size()), 0.0, 3)
    {
        m_params = std::move(start);
        m_steps.assign(3, step);
    }
    double PointValue(const double* a, Vec2 x) override
    {
        const double u = (x.real() - a[1]) / a[2];
        return a[0] * std::exp(-0.5 * u * u);
    }
};

struct GaussData {
    std::vector<Vec2> x;
    std::vector<double> y;
    GaussData()
    {
        for (int k = 0; k <= 40; ++k) {
            const double xk = k * 0.25, u = (xk - 5.0) / 2.0;
            x.emplace_back(xk, 0.0);
            // A little deterministic noise, so that the minimum is not zero.
            y.push_back(10.0 * std::exp(-0.5 * u * u) + 0.01 * ((k * 7) % 5 - 2));
        }
    }
};

// a0 + a1 x returned as an array.
class LineModel : public CFitModel {
public:
    LineModel(const std::vector<double>& y, const double* w, std::vector<double> start)
        : CFitModel(nullptr, y.data(), w, static_cast<int>(y.size()), 0.0, 2), m_out(y.size())
    {
        m_params = std::move(start);
        // The gradient is a forward difference of the sum: its bias grows with the step.
        m_steps.assign(2, 1e-7);
    }
    const double* EvaluateAt(const double* a) override
    {
        ++evaluations;
        for (std::size_t k = 0; k < m_out.size(); ++k)
            m_out[k] = a[0] + a[1] * static_cast<double>(k);
        return m_out.data();
    }
    int evaluations = 0;

private:
    std::vector<double> m_out;
};

}  // namespace

TEST(Powell, EveryMethodFindsTheMinimumOfAGaussian)
{
    const GaussData data;
    using Method = int (CPowell::*)(double&);
    // The gradient search walks in steps scaled by the parameters' steps, so it gets larger
    // ones, and its crude line search a looser check.
    const struct {
        const char* name;
        Method method;
        double step;
        double chiTolerance;
        double tolerance;
    } methods[] = {
        {"Marquardt", &CPowell::FitMarquardt, 1e-6, 1e-6, 1e-3},
        {"expansion", &CPowell::FitExpansion, 1e-6, 1e-6, 1e-3},
        {"Powell", &CPowell::FitPowell, 1e-6, 1e-6, 1e-3},
        {"gradient search", &CPowell::FitGradientSearch, 1e-2, 1e-3, 0.1},
    };
    // The Marquardt fit is the reference minimum.
    GaussModel reference(data.x, data.y, nullptr, {8.0, 4.5, 1.5}, 1e-6);
    CPowellQuiet referenceFit(&reference, 100, 1e-12);
    double referenceChi = 0;
    ASSERT_EQ(referenceFit.FitMarquardt(referenceChi), FIT_CONVERGED);
    const double* best = reference.GetParams();
    EXPECT_NEAR(best[0], 10.0, 0.02);
    EXPECT_NEAR(best[1], 5.0, 0.01);
    EXPECT_NEAR(best[2], 2.0, 0.01);

    for (const auto& m : methods) {
        GaussModel model(data.x, data.y, nullptr, {8.0, 4.5, 1.5}, m.step);
        CPowellQuiet fit(&model, 100, 1e-9);
        double chi = 0;
        const int result = (fit.*m.method)(chi);
        EXPECT_TRUE(result == FIT_CONVERGED || result == FIT_ITERATION_LIMIT)
            << m.name << " " << result;
        EXPECT_NEAR(chi, referenceChi, m.chiTolerance) << m.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(model.GetParams()[i], best[i], m.tolerance) << m.name << " a" << i;
    }
}

TEST(Powell, MarquardtOnALineGivesTheRegressionAndItsStandardErrors)
{
    std::vector<double> y;
    for (int k = 0; k < 20; ++k)
        y.push_back(3.0 + 0.5 * k + ((k % 3) - 1) * 0.2);
    LineModel model(y, nullptr, {0.0, 0.0});
    CPowellQuiet fit(&model, 100, 1e-9);
    double chi = 0;
    ASSERT_EQ(fit.FitMarquardt(chi), FIT_CONVERGED);
    // Least squares by the normal equations.
    double n = 20, sx = 0, sxx = 0, sy = 0, sxy = 0;
    for (int k = 0; k < 20; ++k) {
        sx += k;
        sxx += k * k;
        sy += y[static_cast<std::size_t>(k)];
        sxy += k * y[static_cast<std::size_t>(k)];
    }
    const double det = n * sxx - sx * sx;
    const double a0 = (sy * sxx - sx * sxy) / det, a1 = (n * sxy - sx * sy) / det;
    // Within the bias of the forward-differenced gradient (half a step times the curvature).
    EXPECT_NEAR(model.GetParams()[0], a0, 1e-5);
    EXPECT_NEAR(model.GetParams()[1], a1, 1e-6);
    double s = 0;
    for (int k = 0; k < 20; ++k) {
        const double r = a0 + a1 * k - y[static_cast<std::size_t>(k)];
        s += r * r;
    }
    EXPECT_NEAR(chi, s / 18, 1e-10);
    EXPECT_EQ(fit.GetDof(), 18);
    // The steps now hold sqrt(diag((J^T J)^-1)), J the design matrix.
    EXPECT_NEAR(model.GetSteps()[0], std::sqrt(sxx / det), 1e-6);
    EXPECT_NEAR(model.GetSteps()[1], std::sqrt(n / det), 1e-6);
}

TEST(Powell, MarquardtEdgeCases)
{
    // Already minimal (within the tolerance): one outer iteration, lambda lowered once.
    {
        std::vector<double> y;
        for (int k = 0; k < 10; ++k)
            y.push_back(1.0 + 2.0 * k + (k % 2 ? 0.01 : -0.01));
        LineModel model(y, nullptr, {1.0, 2.0});
        CPowellQuiet fit(&model, 100, 0.001);
        double chi = -1;
        EXPECT_EQ(fit.FitMarquardt(chi), FIT_CONVERGED);
        EXPECT_DOUBLE_EQ(fit.GetLambda(), 0.0001);
        EXPECT_NEAR(chi, 0.001 / 8, 1e-5);
        // 3 evaluations of the differences, one trial, 3 for the final errors.
        EXPECT_EQ(model.evaluations, 7);
    }
    // Every trial worse: the values drift away with each evaluation.
    {
        class Drifting : public CFitModel {
        public:
            explicit Drifting(const std::vector<double>& y)
                : CFitModel(nullptr, y.data(), nullptr, 4, 0.0, 2), m_out(4)
            {
                m_steps.assign(2, 0.5);
            }
            const double* EvaluateAt(const double* a) override
            {
                ++m_calls;
                for (int k = 0; k < 4; ++k)
                    m_out[static_cast<std::size_t>(k)] = m_calls + a[0] * k + a[1];
                return m_out.data();
            }

        private:
            std::vector<double> m_out;
            int m_calls = 0;
        };
        const std::vector<double> y(4, 0.0);
        Drifting model(y);
        CPowellQuiet fit(&model, 100, 0.001);
        double out = 0;
        EXPECT_EQ(fit.FitMarquardt(out), FIT_LAMBDA_ABNORMAL);
        EXPECT_NEAR(out / 1e97, 1.0, 1e-9);    // 0.001 x 10^100
        EXPECT_EQ(model.GetParams()[0], 0.0);  // no step was accepted
    }
    // A parameter without effect: its row of alpha is zero, the damped matrix singular.
    {
        class Flat : public CFitModel {
        public:
            explicit Flat(const std::vector<double>& y)
                : CFitModel(nullptr, y.data(), nullptr, 5, 0.0, 2), m_out(5)
            {
                m_steps.assign(2, 0.1);
            }
            const double* EvaluateAt(const double* a) override
            {
                std::fill(m_out.begin(), m_out.end(), a[0]);
                return m_out.data();
            }

        private:
            std::vector<double> m_out;
        };
        const std::vector<double> y = {1, 2, 3, 4, 5};
        Flat model(y);
        CPowellQuiet fit(&model, 100, 0.001);
        double out = 0;
        EXPECT_EQ(fit.FitMarquardt(out), FIT_SINGULAR);
        EXPECT_TRUE(std::isnan(out));  // chi-square / dof undefined, not left unset
    }
    // No degrees of freedom.
    {
        const std::vector<double> y = {1.0, 4.0};
        LineModel model(y, nullptr, {0.0, 0.0});
        CPowellQuiet fit(&model, 100, 0.001);
        double out = 0;
        EXPECT_EQ(fit.FitMarquardt(out), FIT_CONVERGED);
        EXPECT_EQ(fit.GetDof(), 0);
        EXPECT_FALSE(std::isfinite(out));
        EXPECT_NEAR(model.GetParams()[0], 1.0, 1e-6);
        EXPECT_NEAR(model.GetParams()[1], 3.0, 1e-6);
    }
}

TEST(Powell, ModelsAndFittersThatCannotWorkAreNotReady)
{
    const std::vector<double> y = {1, 2, 3};
    CFitModel noParams(nullptr, y.data(), nullptr, 3, 0.0, 0);
    EXPECT_FALSE(noParams.IsReady());
    CFitModel noPoints(nullptr, y.data(), nullptr, 0, 0.0, 2);
    EXPECT_FALSE(noPoints.IsReady());
    CFitModel noData(nullptr, nullptr, nullptr, 3, 0.0, 2);
    EXPECT_FALSE(noData.IsReady());
    CPowellQuiet fit(&noParams, 100, 0.001);
    EXPECT_FALSE(fit.IsReady());
    double out = 0;
    EXPECT_EQ(fit.FitMarquardt(out), FIT_NOT_CONVERGED);
    EXPECT_TRUE(std::isnan(out));
    CPowellQuiet none(nullptr, 100, 0.001);
    EXPECT_FALSE(none.IsReady());
    EXPECT_EQ(none.FitPowell(out), FIT_NOT_CONVERGED);
}

TEST(Powell, LogOfTheClassesWithALog)
{
    std::vector<double> y;
    for (int k = 0; k < 10; ++k)
        y.push_back(1.0 + 2.0 * k);
    LineModel model(y, nullptr, {1.0, 2.0});
    std::string log;
    CPowell fit(&model, &log, 100, 0.001);
    double chi = 0;
    ASSERT_EQ(fit.FitMarquardt(chi), FIT_CONVERGED);
    EXPECT_EQ(log,
              "Method: Marquardt method\n\n"
              "   n: Sum of sqrs    a[  0]      a[  1]   \n"
              "   0:     0.00000         1           2  \n"
              "   1:     0.00000         1           2  \n");

    LineModel quietModel(y, nullptr, {1.0, 2.0});
    CPowellQuiet quiet(&quietModel, 100, 0.001);
    ASSERT_EQ(quiet.FitMarquardt(chi), FIT_CONVERGED);

    log.clear();
    LineModel other(y, nullptr, {1.0, 2.0});
    CPowellWeighted weighted(&other, &log, 100, 0.001);
    weighted.FitExpansion(chi);
    EXPECT_EQ(log.rfind("Method: Expansion method\n\n", 0), 0u) << log;
}

TEST(Powell, WeightsMultiplyResidualsAndZeroWeightsFallBackToUniform)
{
    const std::vector<double> y = {1, 2, 3, 4};
    const std::vector<double> w = {1, 2, 0, 0.5};
    const std::vector<double> zero(4, 0.0);
    const double params[2] = {0.0, 0.0};
    double r[4];
    {
        LineModel model(y, w.data(), {0, 0});
        CPowellQuietWeighted fit(&model, 10, 0.001);
        EXPECT_DOUBLE_EQ(fit.ChiSquare(params, r), 1 + 16 + 0 + 4);
        EXPECT_DOUBLE_EQ(r[1], -4.0);
        CPowellQuiet plain(&model, 10, 0.001);
        EXPECT_DOUBLE_EQ(plain.ChiSquare(params, r), 1 + 4 + 9 + 16);
    }
    {
        LineModel model(y, zero.data(), {0, 0});
        CPowellQuietWeighted fit(&model, 10, 0.001);
        EXPECT_DOUBLE_EQ(fit.ChiSquare(params, r), 1 + 4 + 9 + 16);
        double chi = 0;
        EXPECT_EQ(fit.FitMarquardt(chi), FIT_CONVERGED);
        EXPECT_NEAR(model.GetParams()[1], 1.0, 1e-6);
    }
}

TEST(Powell, ModelValuePathsAlwaysWeigh)
{
    // Without an array the point function is used, weighted even by the unweighted fitter.
    const GaussData data;
    std::vector<double> w(data.y.size(), 2.0);
    GaussModel model(data.x, data.y, w.data(), {10, 5, 2}, 1e-6);
    CPowellQuiet fit(&model, 10, 0.001);
    std::vector<double> r(data.y.size());
    const double a[3] = {10, 5, 2};
    const double sum = fit.ChiSquare(a, r.data());
    double expected = 0;
    for (std::size_t k = 0; k < data.y.size(); ++k) {
        const double u = (data.x[k].real() - 5) / 2;
        const double d = (10 * std::exp(-0.5 * u * u) - data.y[k]) * 2.0;
        expected += d * d;
    }
    EXPECT_NEAR(sum, expected, 1e-12);

    // ComputeAll and the value accessor.
    class Computed : public CFitModel {
    public:
        explicit Computed(const std::vector<double>& y)
            : CFitModel(nullptr, y.data(), nullptr, 3, 0.0, 1)
        {
        }
        int ComputeAll(const double* a) override
        {
            m_values2 = {a[0], 2 * a[0], 3 * a[0]};
            return 1;
        }
    };
    const std::vector<double> y = {1, 2, 3};
    Computed computed(y);
    CPowellQuiet computedFit(&computed, 10, 0.001);
    const double one[1] = {2.0};
    EXPECT_DOUBLE_EQ(computedFit.ChiSquare(one, r.data()), 1 + 4 + 9);
    EXPECT_EQ(computed.GetModelValue(3), 0.0);
    EXPECT_EQ(computed.GetModelValue(-1), 0.0);
}
