#pragma once
// The least-squares fitter: minimises the sum of squared residuals of a CFitModel by one of
// four methods (Marquardt, expansion, Powell, gradient search), leaves the fitted parameters and
// their standard errors in the model's own arrays and returns a result code. The classes with a
// log append a progress table to a text their owner passes in; the weighted ones multiply each
// residual by the model's weight.

#include <string>
#include <vector>

class CFitModel;

// Result codes of the four methods.
inline constexpr int FIT_CONVERGED = 1;
inline constexpr int FIT_NOT_CONVERGED = 0;  // Powell method: the first normal matrix is singular
inline constexpr int FIT_SINGULAR = -1;
inline constexpr int FIT_OUT_OF_RANGE = -2;  // for the callers; no method produces it
inline constexpr int FIT_ITERATION_LIMIT = -3;
inline constexpr int FIT_LAMBDA_ABNORMAL = -4;

inline constexpr const char* kFitMethodNames[4] = {"Marquardt method", "Expansion method",
                                                   "Powell method", "Gradient-search method"};

class CPowell {
public:
    // The model is borrowed, never freed; `log` (may be null) is appended to. A model that is
    // not ready, or memory that ran out, leaves the fitter not ready: the caller stops its run
    // with a message. Fits of a fitter that is not ready return 0 with an undefined out value.
    CPowell(CFitModel* model, std::string* log, int maxIterations, double tolerance);
    virtual ~CPowell();
    CPowell(const CPowell&) = delete;
    CPowell& operator=(const CPowell&) = delete;

    bool IsReady() const { return m_ready; }

    // Each returns its result code. On return the model's parameters hold the fitted values,
    // its steps the standard error of each parameter and `out` the final sum of squares divided
    // by the degrees of freedom. For -4 `out` is the last lambda and the parameters and steps
    // are those of the last accepted step. For 0 and -1, and whenever there are no degrees of
    // freedom, `out` is NaN: chi-square / dof is undefined.
    virtual int FitPowell(double& out);
    virtual int FitMarquardt(double& out);
    virtual int FitExpansion(double& out);
    virtual int FitGradientSearch(double& out);
    // The sum of squared residuals at `params`; the N residuals go to `residuals`.
    virtual double ChiSquare(const double* params, double* residuals);

    double GetDof() const { return m_dof; }
    double GetLambda() const { return m_lambda; }

protected:
    CPowell(CFitModel* model, std::string* log, int maxIterations, double tolerance, bool weighted);

private:
    double* Row(std::vector<double>& m, int i)
    {
        return m.data() + static_cast<std::size_t>(i) * m_n;
    }
    double* Block(int b) { return m_residuals.data() + static_cast<std::size_t>(b) * m_N; }
    double* JRow(int i) { return m_J.data() + static_cast<std::size_t>(i) * m_N; }
    // S[0] and the residuals at a into block 0; J from forward differences (block 1 for each
    // shifted point), g when asked; alpha = J J^T into `alpha` when given.
    void FiniteDifferences(double* alpha, bool gradient);
    // Gauss-Jordan in place without pivoting; false at a zero or undefined pivot.
    bool Invert(double* m, int n);
    // trial_j = a_j + sum_i M_ji g_i
    void Step();
    // The sum at the trial parameters; +infinity when they are not all finite (the model is
    // never placed at an undefined position).
    double SumAt(const double* params, double* residuals);
    void FinalErrors(double& out);
    void LogHeader(int method);
    void LogLine(int k);
    // Powell method
    void LineSearch();
    bool UpdateDirections();

    CFitModel* m_model;
    std::string* m_log;
    int m_maxIterations;
    double m_tolerance;
    int m_n = 0;
    int m_N = 0;
    double* m_a = nullptr;
    double* m_h = nullptr;
    const double* m_y = nullptr;
    // The residual weights of the weighted classes; null for the others and for weights that
    // are all zero or not all finite (uniform weights then).
    const double* m_w = nullptr;
    // The weights the model's own value paths multiply by, also for the unweighted classes.
    const double* m_modelWeights = nullptr;
    bool m_ready = false;

    double m_dof = 0.0;
    double m_sPrev = 0.0;
    double m_s[3] = {0, 0, 0};
    double m_t[3] = {0, 0, 0};
    double m_tNew = 0.0;
    std::vector<double> m_A;
    std::vector<double> m_residuals;
    std::vector<double> m_M;
    std::vector<double> m_J;
    std::vector<double> m_P;
    std::vector<double> m_trial;
    std::vector<double> m_d;
    std::vector<double> m_beta;
    std::vector<double> m_scratch;
    std::vector<double> m_g;
    std::vector<double> m_normal;  // Powell method: the normal matrix before inversion
    int m_lineState = 0;
    double m_sMin = 0.0;
    int m_best = 0;
    int m_second = 1;
    int m_newest = 2;
    double m_lambda = 0.001;
};

class CPowellWeighted : public CPowell {
public:
    CPowellWeighted(CFitModel* model, std::string* log, int maxIterations, double tolerance);
};

class CPowellQuiet : public CPowell {
public:
    CPowellQuiet(CFitModel* model, int maxIterations, double tolerance);

protected:
    CPowellQuiet(CFitModel* model, int maxIterations, double tolerance, bool weighted);
};

class CPowellQuietWeighted : public CPowellQuiet {
public:
    CPowellQuietWeighted(CFitModel* model, int maxIterations, double tolerance);
};
