#pragma once
// Radix-2 Fourier transforms of n = 2^k complex values with a choice of window (CFFT1d), and the
// buffers and read-outs of an n x n transform of an image region (CFFT2d).
//
// Transform() gives X(k) = sum_j x(j) e^(-2 pi i jk/n) in natural order, unscaled. With the
// two twiddle tables exchanged (ExchangeTwiddles, or swapping the two pointers) it gives the
// sum with e^(+2 pi i jk/n), again unscaled.

#include <complex>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

class CFFT1d {
public:
    using Complex = std::complex<double>;

    // Window kinds; 4 and above keep the window array as it is.
    enum { kNoWindow = 0, kHanning = 1, kHamming = 2, kBlackman = 3 };
    // Largest k the transform accepts; a larger (or negative) k gives an empty object.
    static constexpr int kMaxLog2Size = 24;

    // window -1: no window is set up (kind 0, no array), otherwise SetWindow(window).
    explicit CFFT1d(int log2Size, int window = -1);
    virtual ~CFFT1d();
    CFFT1d(const CFFT1d&) = delete;
    CFFT1d& operator=(const CFFT1d&) = delete;

    void SetWindow(int kind);
    // Transforms m_size values in place.
    void Transform(Complex* values) const;
    // Exchanges the forward and inverse twiddle tables (the inverse transform).
    void ExchangeTwiddles() { std::swap(m_twiddles, m_invTwiddles); }
    bool IsValid() const { return m_size > 0; }

    int m_log2Size = 0;
    int m_size = 0;
    int m_half = 0;
    int m_window = 0;
    int m_bandFrom = 0;
    int m_bandTo = 0;
    double m_sizeD = 0;
    double m_invSize = 0;
    // (i, j) with 0 < i < j < n - 1 and j the bit reversal of i, in increasing i.
    std::vector<std::pair<int, int>> m_swapPairs;
    // n / 2 values each; they point into tables this object owns and may be exchanged.
    Complex* m_twiddles = nullptr;
    Complex* m_invTwiddles = nullptr;
    std::unique_ptr<double[]> m_windowValues;  // n values or null
    std::unique_ptr<double[]> m_work;          // n / 2 values or null: the read-outs' result

protected:
    // Fills the window array for kinds 1..3 (allocating it when absent).
    bool FillWindow(int kind);
    // The twiddles are exchanged: Transform gives the inverse.
    bool IsInverse() const { return m_twiddles != m_forwardTable.get(); }

private:
    struct Plan;
    std::unique_ptr<Complex[]> m_forwardTable;
    std::unique_ptr<Complex[]> m_inverseTable;
    std::unique_ptr<Plan> m_plan;
};

class CFFT2d : public CFFT1d {
public:
    // Refuses (message, IsReady() false) sizes whose buffers would exceed this.
    static constexpr std::size_t kMaxBufferBytes = std::size_t(3) << 30;

    CFFT2d(int log2Size, int window);
    ~CFFT2d() override;

    // Builds an object and reports a failure (message) by returning null.
    static std::unique_ptr<CFFT2d> Create(int log2Size, int window);
    // The buffers were allocated.
    bool IsReady() const { return m_grid != nullptr; }

    // factor(i, j) = (-1)^(i+j) w(i) w(j), or (-1)^(i+j) for kind 0; other kinds: nothing.
    void FillFactors();
    // Each row of `grid` (n x n) through Transform.
    void TransformRows(Complex* grid) const;
    // The 2-D pass in the direction of Transform: m_gridT(k, l) = sum over r and c of
    // m_grid(r, c) W^(ck + rl), W = e^(-+2 pi i / n); what the rows of m_grid, a transposed copy
    // and the rows of that copy give. m_grid is left as it was.
    void Transform2d();
    // dst(j, i) = src(i, j) for n x n grids.
    void Transpose(const Complex* src, Complex* dst) const;

    // Mean amplitude on rings of integer radius around the centre; null when a buffer is
    // missing.
    double* GetRadialProfile(int excludeAxes);
    double* GetCentreRowHalf();
    double* GetCentreColumnHalf();

    int m_regionTop = 0;
    int m_regionLeft = 0;
    std::unique_ptr<Complex[]> m_grid;
    std::unique_ptr<Complex[]> m_gridT;
    std::unique_ptr<double[]> m_factors;
    std::unique_ptr<double[]> m_amplitude;
    std::unique_ptr<double[]> m_display;
    std::unique_ptr<Complex[]> m_gridInv;
    std::unique_ptr<Complex[]> m_gridInv2;
    int m_spectrumReady = 0;
    double m_displayScale = 1.0;
    double m_maxAmplitude = 0;
    double m_invSizeSquared = 0;
    std::unique_ptr<double[]> m_ringCounts;

private:
    bool AllocateWork();
    void PrepareColumns();

    struct ColumnWork;
    std::unique_ptr<ColumnWork> m_columns;
};

// The widest vector kernels the transforms may use where the processor has them: 0 the
// baseline, 1 up to 256-bit, 2 up to 512-bit (the default). For tests and benchmarks.
void SetFftWideKernels(int widest);
// Whether the 2-D pass may use its padded intermediate buffer (the default); without it, the
// pass it falls back to when the buffer cannot be had. For tests and benchmarks.
void SetFftPaddedBuffer(bool allowed);

// Message shown when a transform's buffers cannot be had.
inline constexpr const char* kFftMemoryMessage = "Out of memory!\n";
