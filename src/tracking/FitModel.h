#pragma once
// What the least-squares fitter compares with its data. CFitModel is the general model: a
// parameter vector with finite-difference steps (and saved copies of both), data with optional
// weights, and three ways of producing model values. The box models describe a tracked box or
// ellipse lying on an image: their parameters are its position (x, y), optionally its angle,
// and their values are the image samples over the figure placed there.

#include "figure/Vec2.h"

#include <vector>

class CDib;
class CElement;
class CGridSearch;

class CFitModel {
public:
    // Takes the arrays without owning them; `pointCount` values each (weights may be null).
    // A parameter count below 1, a point count below 1, missing data or memory that ran out
    // leave the model not ready; the caller stops with a message.
    CFitModel(const Vec2* abscissae, const double* data, const double* weights, int pointCount,
              double errorLevel, int paramCount);
    virtual ~CFitModel();
    CFitModel(const CFitModel&) = delete;
    CFitModel& operator=(const CFitModel&) = delete;

    bool IsReady() const { return m_ready; }

    // Computes every model value into the model-value arrays; 0 when the model cannot.
    virtual int ComputeAll(const double* params);
    // The model values with the figure at (x, y), N of them; null when the model has none.
    virtual const double* Evaluate(double x, double y);
    // The model values at a parameter vector; null when the model has none.
    virtual const double* EvaluateAt(const double* params);
    virtual int GetParamCount() const;
    virtual int GetPointCount() const;
    virtual int GetDof() const;
    virtual double* GetParams();
    virtual double* GetSavedParams();
    virtual double* GetSteps();
    virtual double* GetSavedSteps();
    virtual void SetErrorLevel(double level);
    virtual double PointValue(const double* params, Vec2 abscissa);
    // Value k of the second model-value array; 0 when there is none or k is outside it.
    virtual double GetModelValue(int k);
    // 0 with the initial parameters and steps set; -1 for data that is invalid or flat.
    virtual int InitialGuess(CGridSearch* grid);
    virtual void ApplyToFigure();
    // InitialGuess, ClampSteps and a copy into the saved arrays; -1 when InitialGuess gave -1.
    virtual int Prepare(CGridSearch* grid);
    virtual void Restore();
    // Every step that is not at least 2^-52 (a NaN step too) becomes 2^-52.
    virtual void ClampSteps();
    virtual int GetMaxOverflow() const;

    const Vec2* GetAbscissae() const { return m_abscissae; }
    const double* GetData() const { return m_data; }
    const double* GetWeights() const { return m_weights; }
    double GetErrorLevel() const { return m_errorLevel; }

protected:
    int AllocateArrays();

    int m_paramCount;
    std::vector<double> m_params;
    std::vector<double> m_savedParams;
    std::vector<double> m_steps;
    std::vector<double> m_savedSteps;
    double m_errorLevel;
    int m_pointCount;
    const Vec2* m_abscissae;
    const double* m_data;
    const double* m_weights;
    std::vector<double> m_values1;  // empty: none
    std::vector<double> m_values2;  // empty: none; GetModelValue reads it
    int m_maxOverflow = 0;
    bool m_ready = false;
};

// x, y of a box or ellipse; the grid search scores a candidate by sum (s_k - y_k)^2.
class CBoxFitModel : public CFitModel {
public:
    // `pointCount` must equal the figure's area sample count, which is built here, and the
    // parameter count 2 (3 for the angle models); otherwise the model is not ready.
    CBoxFitModel(const double* data, int pointCount, double errorLevel, int paramCount,
                 CElement* figure, const CDib* image);

    const double* Evaluate(double x, double y) override;
    const double* EvaluateAt(const double* params) override;
    void SetErrorLevel(double level) override;
    int InitialGuess(CGridSearch* grid) override;
    void ApplyToFigure() override;

    CElement* GetFigure() const { return m_figure; }
    // The smaller of the figure's sampling rows and columns, at least 1.
    int StepScale() const;

protected:
    CBoxFitModel(const double* data, const double* weights, int pointCount, double errorLevel,
                 int paramCount, CElement* figure, const CDib* image, bool fitsAngle);
    bool FitsAngle() const { return m_fitsAngle; }
    // The figure's samples where it stands now.
    const double* Sample();
    double Score(const double* samples) const;

    CElement* m_figure;
    const CDib* m_image;
    bool m_fitsAngle;
    // Read instead of the figure's samples when they do not match the model (all outside).
    std::vector<double> m_missing;
};

// The grid search scores by sum ((s_k - y_k) w_k)^2.
class CBoxFitModelWeighted : public CBoxFitModel {
public:
    CBoxFitModelWeighted(const double* data, const double* weights, int pointCount,
                         double errorLevel, int paramCount, CElement* figure, const CDib* image);
};

// x, y and the angle in radians.
class CBoxAngleFitModel : public CBoxFitModel {
public:
    CBoxAngleFitModel(const double* data, int pointCount, double errorLevel, int paramCount,
                      CElement* figure, const CDib* image);

protected:
    CBoxAngleFitModel(const double* data, const double* weights, int pointCount, double errorLevel,
                      int paramCount, CElement* figure, const CDib* image);
};

class CBoxAngleFitModelWeighted : public CBoxAngleFitModel {
public:
    CBoxAngleFitModelWeighted(const double* data, const double* weights, int pointCount,
                              double errorLevel, int paramCount, CElement* figure,
                              const CDib* image);
};

// The weights of a weighted box fit from its target samples and the reference level L:
// w_k = exp(-(((1 - |t_k - L| / max_j |t_j - L|) c)^p)) with c from {1.33333333, 2, 4} and p
// from {2, 4, ..., 12} (indices clamped into their tables). A zero or undefined maximum (a
// target that is the level everywhere) gives uniform weights of 1. Returns 1 when the weights
// follow the formula, 0 when they fell back to uniform.
int ComputeBoxTraceWeights(const double* target, int count, double level, int thresholdIndex,
                           int orderIndex, double* weights);

// How box tracing reads a fit: -5 (lost, with the figures' report) when chi-square / dof is
// above the limit, whatever the result; results 1 and -3 (accepted) whose chi-square / dof is
// undefined (no degrees of freedom) become 0 (lost); every other result stays as it is.
int BoxFitVerdict(int result, double chiSquarePerDof, double limit);
