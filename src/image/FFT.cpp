

#include "image/FFT.h"

#include "image/Dib.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZORVEL_FFT_X86 1
#endif

// The transform is the radix-2 decimation in frequency, bit-reversed output put in order by the
// swap pairs. Two radix-2 stages at a time are done as one radix-4 pass (the same arithmetic,
// one twiddle product fewer per four values, half the passes over memory); an odd number of
// stages ends with the twiddle-free radix-2 stage. Each pass reads its twiddles from its own
// contiguous table.

namespace {

using Complex = CFFT1d::Complex;

template <typename T>
std::unique_ptr<T[]> TryAllocate(std::size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

int g_widestKernels = 2;
bool g_paddedBuffer = true;

// ----- portable kernels ----------------------------------------------------------------------
#if !ZORVEL_FFT_X86

inline Complex Mul(Complex a, Complex w)
{
    return {a.real() * w.real() - a.imag() * w.imag(), a.real() * w.imag() + a.imag() * w.real()};
}

// times -i (forward) or +i (inverse)
inline Complex RotateQuarter(Complex a, bool inverse)
{
    return inverse ? Complex(-a.imag(), a.real()) : Complex(a.imag(), -a.real());
}

void Radix4PassScalar(Complex* x, int n, int q, const Complex* w1, const Complex* w2,
                      const Complex* w3, bool inverse)
{
    const int block = 4 * q;
    for (int s = 0; s < n; s += block) {
        Complex* p = x + s;
        for (int m = 0; m < q; ++m) {
            Complex a0 = p[m], a1 = p[m + q], a2 = p[m + 2 * q], a3 = p[m + 3 * q];
            Complex c0 = a0 + a2, d0 = a0 - a2, c1 = a1 + a3;
            Complex d1 = RotateQuarter(a1 - a3, inverse);
            p[m] = c0 + c1;
            p[m + q] = Mul(c0 - c1, w2[m]);
            p[m + 2 * q] = Mul(d0 + d1, w1[m]);
            p[m + 3 * q] = Mul(d0 - d1, w3[m]);
        }
    }
}

void LastRadix2Scalar(Complex* x, int n)
{
    for (int i = 0; i < n; i += 2) {
        Complex a = x[i], b = x[i + 1];
        x[i] = a + b;
        x[i + 1] = a - b;
    }
}

#else
// ----- SSE2 (every x86-64) -------------------------------------------------------------------

inline __m128d MulSse(__m128d a, __m128d w)
{
    const __m128d negLow = _mm_set_pd(0.0, -0.0);
    __m128d wr = _mm_unpacklo_pd(w, w);
    __m128d wi = _mm_unpackhi_pd(w, w);
    __m128d as = _mm_shuffle_pd(a, a, 1);
    return _mm_add_pd(_mm_mul_pd(a, wr), _mm_xor_pd(_mm_mul_pd(as, wi), negLow));
}

void Radix4PassSse(Complex* xc, int n, int q, const Complex* w1c, const Complex* w2c,
                   const Complex* w3c, bool inverse)
{
    double* x = reinterpret_cast<double*>(xc);
    const double* w1 = reinterpret_cast<const double*>(w1c);
    const double* w2 = reinterpret_cast<const double*>(w2c);
    const double* w3 = reinterpret_cast<const double*>(w3c);
    // (re, im) * -i = (im, -re); * +i = (-im, re)
    const __m128d rotSign = inverse ? _mm_set_pd(0.0, -0.0) : _mm_set_pd(-0.0, 0.0);
    const int block = 4 * q;
    const std::ptrdiff_t q2 = 2 * static_cast<std::ptrdiff_t>(q);
    for (int s = 0; s < n; s += block) {
        double* p = x + 2 * static_cast<std::ptrdiff_t>(s);
        for (int m = 0; m < q; ++m) {
            double* p0 = p + 2 * m;
            __m128d a0 = _mm_loadu_pd(p0);
            __m128d a1 = _mm_loadu_pd(p0 + q2);
            __m128d a2 = _mm_loadu_pd(p0 + 2 * q2);
            __m128d a3 = _mm_loadu_pd(p0 + 3 * q2);
            __m128d c0 = _mm_add_pd(a0, a2), d0 = _mm_sub_pd(a0, a2);
            __m128d c1 = _mm_add_pd(a1, a3), e1 = _mm_sub_pd(a1, a3);
            __m128d d1 = _mm_xor_pd(_mm_shuffle_pd(e1, e1, 1), rotSign);
            _mm_storeu_pd(p0, _mm_add_pd(c0, c1));
            if (q == 1) {
                _mm_storeu_pd(p0 + q2, _mm_sub_pd(c0, c1));
                _mm_storeu_pd(p0 + 2 * q2, _mm_add_pd(d0, d1));
                _mm_storeu_pd(p0 + 3 * q2, _mm_sub_pd(d0, d1));
            } else {
                _mm_storeu_pd(p0 + q2, MulSse(_mm_sub_pd(c0, c1), _mm_loadu_pd(w2 + 2 * m)));
                _mm_storeu_pd(p0 + 2 * q2, MulSse(_mm_add_pd(d0, d1), _mm_loadu_pd(w1 + 2 * m)));
                _mm_storeu_pd(p0 + 3 * q2, MulSse(_mm_sub_pd(d0, d1), _mm_loadu_pd(w3 + 2 * m)));
            }
        }
    }
}

void LastRadix2Sse(Complex* xc, int n)
{
    double* x = reinterpret_cast<double*>(xc);
    for (int i = 0; i < n; i += 2) {
        __m128d a = _mm_loadu_pd(x + 2 * i), b = _mm_loadu_pd(x + 2 * i + 2);
        _mm_storeu_pd(x + 2 * i, _mm_add_pd(a, b));
        _mm_storeu_pd(x + 2 * i + 2, _mm_sub_pd(a, b));
    }
}

// ----- AVX2 + FMA, chosen at run time ----------------------------------------------------------

__attribute__((target("avx2,fma"))) inline __m256d MulAvx(__m256d a, __m256d w)
{
    __m256d wr = _mm256_movedup_pd(w);
    __m256d wi = _mm256_permute_pd(w, 0xF);
    __m256d as = _mm256_permute_pd(a, 0x5);
    return _mm256_fmaddsub_pd(a, wr, _mm256_mul_pd(as, wi));
}

// Two values of m per step; q is even.
__attribute__((target("avx2,fma"))) void Radix4PassAvx(Complex* xc, int n, int q,
                                                       const Complex* w1c, const Complex* w2c,
                                                       const Complex* w3c, bool inverse)
{
    double* x = reinterpret_cast<double*>(xc);
    const double* w1 = reinterpret_cast<const double*>(w1c);
    const double* w2 = reinterpret_cast<const double*>(w2c);
    const double* w3 = reinterpret_cast<const double*>(w3c);
    const __m256d rotSign =
        inverse ? _mm256_set_pd(0.0, -0.0, 0.0, -0.0) : _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    const int block = 4 * q;
    const std::ptrdiff_t q2 = 2 * static_cast<std::ptrdiff_t>(q);
    for (int s = 0; s < n; s += block) {
        double* p = x + 2 * static_cast<std::ptrdiff_t>(s);
        for (int m = 0; m < q; m += 2) {
            double* p0 = p + 2 * m;
            __m256d a0 = _mm256_loadu_pd(p0);
            __m256d a1 = _mm256_loadu_pd(p0 + q2);
            __m256d a2 = _mm256_loadu_pd(p0 + 2 * q2);
            __m256d a3 = _mm256_loadu_pd(p0 + 3 * q2);
            __m256d c0 = _mm256_add_pd(a0, a2), d0 = _mm256_sub_pd(a0, a2);
            __m256d c1 = _mm256_add_pd(a1, a3), e1 = _mm256_sub_pd(a1, a3);
            __m256d d1 = _mm256_xor_pd(_mm256_permute_pd(e1, 0x5), rotSign);
            _mm256_storeu_pd(p0, _mm256_add_pd(c0, c1));
            _mm256_storeu_pd(p0 + q2, MulAvx(_mm256_sub_pd(c0, c1), _mm256_loadu_pd(w2 + 2 * m)));
            _mm256_storeu_pd(p0 + 2 * q2,
                             MulAvx(_mm256_add_pd(d0, d1), _mm256_loadu_pd(w1 + 2 * m)));
            _mm256_storeu_pd(p0 + 3 * q2,
                             MulAvx(_mm256_sub_pd(d0, d1), _mm256_loadu_pd(w3 + 2 * m)));
        }
    }
}

// (v0, v1) -> (v0 + v1, v0 - v1)
__attribute__((target("avx2,fma"))) inline __m256d PairButterflyAvx(__m256d v)
{
    const __m256d negHigh = _mm256_set_pd(-0.0, -0.0, 0.0, 0.0);
    const __m256d lo = _mm256_permute2f128_pd(v, v, 0x00);
    const __m256d hi = _mm256_permute2f128_pd(v, v, 0x11);
    return _mm256_add_pd(lo, _mm256_xor_pd(hi, negHigh));
}

// The pass of blocks of four (q = 1): no twiddles; two values per register.
__attribute__((target("avx2,fma"))) void Radix4FirstAvx(Complex* xc, int n, bool inverse)
{
    double* x = reinterpret_cast<double*>(xc);
    // rotates the upper value by -i (forward) or +i (inverse), the lower stays
    const __m256d rotSign =
        inverse ? _mm256_set_pd(0.0, -0.0, 0.0, 0.0) : _mm256_set_pd(-0.0, 0.0, 0.0, 0.0);
    for (int i = 0; i < n; i += 4) {
        const __m256d a = _mm256_loadu_pd(x + 2 * i);      // a0 a1
        const __m256d b = _mm256_loadu_pd(x + 2 * i + 4);  // a2 a3
        const __m256d c = _mm256_add_pd(a, b);             // c0 c1
        __m256d d = _mm256_sub_pd(a, b);                   // d0 (a1 - a3)
        // d1 = (a1 - a3) rotated: swap re/im in the upper lane, then the sign
        d = _mm256_blend_pd(d, _mm256_permute_pd(d, 0x5), 0xC);
        d = _mm256_xor_pd(d, rotSign);                         // d0 d1
        _mm256_storeu_pd(x + 2 * i, PairButterflyAvx(c));      // c0 + c1, c0 - c1
        _mm256_storeu_pd(x + 2 * i + 4, PairButterflyAvx(d));  // d0 + d1, d0 - d1
    }
}

__attribute__((target("avx2,fma"))) void LastRadix2Avx(Complex* xc, int n)
{
    double* x = reinterpret_cast<double*>(xc);
    for (int i = 0; i < n; i += 2)
        _mm256_storeu_pd(x + 2 * i, PairButterflyAvx(_mm256_loadu_pd(x + 2 * i)));
}

// ----- AVX-512, four values per register ------------------------------------------------------

// GCC 12 warns about its own AVX-512 intrinsics when they are inlined into a function with a
// target attribute.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

__attribute__((target("avx512f"))) inline __m512d MulAvx512(__m512d a, __m512d w)
{
    const __m512d wr = _mm512_movedup_pd(w);
    const __m512d wi = _mm512_permute_pd(w, 0xFF);
    const __m512d as = _mm512_permute_pd(a, 0x55);
    return _mm512_fmaddsub_pd(a, wr, _mm512_mul_pd(as, wi));
}

// Four values of m per step; q is a multiple of four.
__attribute__((target("avx512f"))) void Radix4PassAvx512(Complex* xc, int n, int q,
                                                         const Complex* w1c, const Complex* w2c,
                                                         const Complex* w3c, bool inverse)
{
    double* x = reinterpret_cast<double*>(xc);
    const double* w1 = reinterpret_cast<const double*>(w1c);
    const double* w2 = reinterpret_cast<const double*>(w2c);
    const double* w3 = reinterpret_cast<const double*>(w3c);
    const __m512i rotSign =
        _mm512_castpd_si512(inverse ? _mm512_set_pd(0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0)
                                    : _mm512_set_pd(-0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0));
    const int block = 4 * q;
    const std::ptrdiff_t q2 = 2 * static_cast<std::ptrdiff_t>(q);
    for (int s = 0; s < n; s += block) {
        double* p = x + 2 * static_cast<std::ptrdiff_t>(s);
        for (int m = 0; m < q; m += 4) {
            double* p0 = p + 2 * m;
            const __m512d a0 = _mm512_loadu_pd(p0);
            const __m512d a1 = _mm512_loadu_pd(p0 + q2);
            const __m512d a2 = _mm512_loadu_pd(p0 + 2 * q2);
            const __m512d a3 = _mm512_loadu_pd(p0 + 3 * q2);
            const __m512d c0 = _mm512_add_pd(a0, a2), d0 = _mm512_sub_pd(a0, a2);
            const __m512d c1 = _mm512_add_pd(a1, a3), e1 = _mm512_sub_pd(a1, a3);
            const __m512d d1 = _mm512_castsi512_pd(
                _mm512_xor_si512(_mm512_castpd_si512(_mm512_permute_pd(e1, 0x55)), rotSign));
            _mm512_storeu_pd(p0, _mm512_add_pd(c0, c1));
            _mm512_storeu_pd(p0 + q2,
                             MulAvx512(_mm512_sub_pd(c0, c1), _mm512_loadu_pd(w2 + 2 * m)));
            _mm512_storeu_pd(p0 + 2 * q2,
                             MulAvx512(_mm512_add_pd(d0, d1), _mm512_loadu_pd(w1 + 2 * m)));
            _mm512_storeu_pd(p0 + 3 * q2,
                             MulAvx512(_mm512_sub_pd(d0, d1), _mm512_loadu_pd(w3 + 2 * m)));
        }
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool HasAvx512()
{
    static const bool has = __builtin_cpu_supports("avx512f");
    return has && g_widestKernels >= 2;
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has && g_widestKernels >= 1;
}
#endif

// ----- 2-D pass, eight rows or columns at a time ---------------------------------------------
// The 2-D pass transforms eight neighbouring rows or columns at once. Their values are gathered
// into a buffer with the real and the imaginary parts apart, eight of each in one vector, so
// that every butterfly works on whole vectors with the twiddles broadcast: no shuffles within a
// vector and no bit reversal, as the self-sorting (Stockham) stages leave the values in natural
// order. The code is written once with the compiler's generic vectors and built for each width
// of vector registers; the buffer stays in the second-level cache at every size the pane uses.

// The generic vectors are passed only within inlined code: their calling convention is moot.
// (GCC reports it at the end of the file, so the note is silenced for the whole file.)
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

typedef double V8 __attribute__((vector_size(64)));

// One row of eight columns. Aligned as the widest registers want it whichever code allocates it
// (the alignment of a generic vector follows the registers of the code that sees it).
struct alignas(64) Lane8 {
    V8 re;
    V8 im;
};

// The twiddles of the radix-4 stages, stage after stage: for each p, W^p, W^2p and W^3p of the
// stage's length as (re, im) pairs, six values.
struct ColumnTwiddles {
    std::vector<double> forward;
    std::vector<double> inverse;
};

#define ZORVEL_INLINE inline __attribute__((always_inline))

ZORVEL_INLINE V8 Splat(double x)
{
    return V8{} + x;
}

// The eight values of a row as (re, im) pairs: columns 0..3 in lo, 4..7 in hi.
ZORVEL_INLINE void Interleave(const Lane8& v, V8& lo, V8& hi)
{
    lo = __builtin_shufflevector(v.re, v.im, 0, 8, 1, 9, 2, 10, 3, 11);
    hi = __builtin_shufflevector(v.re, v.im, 4, 12, 5, 13, 6, 14, 7, 15);
}

// Rows back to where they were gathered from.
ZORVEL_INLINE void PutColumns(const Lane8* in, int count, Complex* dst, std::size_t stride)
{
    for (int r = 0; r < count; ++r) {
        V8 lo, hi;
        Interleave(in[r], lo, hi);
        double* p = reinterpret_cast<double*>(dst + r * stride);
        std::memcpy(p, &lo, sizeof lo);
        std::memcpy(p + 8, &hi, sizeof hi);
    }
}

// The 8 x 8 transposition of doubles: t[m][j] = v[j][m].
ZORVEL_INLINE void Transpose8x8(const V8 (&v)[8], V8 (&t)[8])
{
    V8 a[8], b[8];
    for (int j = 0; j < 8; j += 2) {
        a[j] = __builtin_shufflevector(v[j], v[j + 1], 0, 8, 2, 10, 4, 12, 6, 14);
        a[j + 1] = __builtin_shufflevector(v[j], v[j + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    for (int j = 0; j < 8; j += 4)
        for (int i = 0; i < 2; ++i) {
            b[j + i] = __builtin_shufflevector(a[j + i], a[j + i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            b[j + i + 2] =
                __builtin_shufflevector(a[j + i], a[j + i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    for (int i = 0; i < 4; ++i) {
        t[i] = __builtin_shufflevector(b[i], b[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        t[i + 4] = __builtin_shufflevector(b[i], b[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Eight rows of `src` (rows `stride` values apart), `count` values each, into `out`: value c of
// row j is lane j of out[c].
ZORVEL_INLINE void GatherRows(const Complex* src, std::size_t stride, int count, Lane8* out)
{
    for (int c = 0; c < count; c += 4) {
        V8 v[8], t[8];
        for (int j = 0; j < 8; ++j)
            std::memcpy(&v[j], reinterpret_cast<const double*>(src + j * stride + c), sizeof(V8));
        Transpose8x8(v, t);
        for (int i = 0; i < 4; ++i) {
            out[c + i].re = t[2 * i];
            out[c + i].im = t[2 * i + 1];
        }
    }
}

// The inverse of GatherRows: lane j of in[c] to value c of row j of `dst`.
ZORVEL_INLINE void PutRows(const Lane8* in, int count, Complex* dst, std::size_t stride)
{
    for (int c = 0; c < count; c += 4) {
        V8 v[8], t[8];
        for (int i = 0; i < 4; ++i) {
            v[2 * i] = in[c + i].re;
            v[2 * i + 1] = in[c + i].im;
        }
        Transpose8x8(v, t);
        for (int j = 0; j < 8; ++j)
            std::memcpy(reinterpret_cast<double*>(dst + j * stride + c), &t[j], sizeof(V8));
    }
}

ZORVEL_INLINE Lane8 Add(const Lane8& a, const Lane8& b)
{
    return {a.re + b.re, a.im + b.im};
}
ZORVEL_INLINE Lane8 Sub(const Lane8& a, const Lane8& b)
{
    return {a.re - b.re, a.im - b.im};
}
ZORVEL_INLINE Lane8 Times(const Lane8& a, V8 wr, V8 wi)
{
    return {a.re * wr - a.im * wi, a.re * wi + a.im * wr};
}

// The radix-4 butterfly: o_j = sum_k x_k (-+i)^(jk).
template <bool Inverse>
ZORVEL_INLINE void Butterfly4(const Lane8& a, const Lane8& b, const Lane8& c, const Lane8& d,
                              Lane8& o0, Lane8& o1, Lane8& o2, Lane8& o3)
{
    const Lane8 apc = Add(a, c), amc = Sub(a, c), bpd = Add(b, d), bmd = Sub(b, d);
    o0 = Add(apc, bpd);
    o2 = Sub(apc, bpd);
    // forward: amc -+ i bmd; inverse: amc +- i bmd
    const Lane8 minus{amc.re + bmd.im, amc.im - bmd.re};
    const Lane8 plus{amc.re - bmd.im, amc.im + bmd.re};
    o1 = Inverse ? plus : minus;
    o3 = Inverse ? minus : plus;
}

// One self-sorting radix-4 stage over `length` = 4m values s apart:
// y(q + s(4p + j)) = W^(jp) sum_k x(q + s(p + km)) (-+i)^(jk), for p < m, q < s.
template <bool Inverse>
ZORVEL_INLINE void Radix4Stage(const Lane8* x, Lane8* y, int m, int s, const double* w)
{
    const std::ptrdiff_t ms = static_cast<std::ptrdiff_t>(m) * s;
    // p = 0: the twiddles are 1.
    for (int q = 0; q < s; ++q) {
        Lane8 o0, o1, o2, o3;
        Butterfly4<Inverse>(x[q], x[q + ms], x[q + 2 * ms], x[q + 3 * ms], o0, o1, o2, o3);
        y[q] = o0;
        y[q + s] = o1;
        y[q + 2 * s] = o2;
        y[q + 3 * s] = o3;
    }
    for (int p = 1; p < m; ++p) {
        const double* t = w + 6 * p;
        const V8 w1r = Splat(t[0]), w1i = Splat(t[1]), w2r = Splat(t[2]), w2i = Splat(t[3]),
                 w3r = Splat(t[4]), w3i = Splat(t[5]);
        const Lane8* xp = x + static_cast<std::ptrdiff_t>(p) * s;
        Lane8* yp = y + static_cast<std::ptrdiff_t>(4 * p) * s;
        for (int q = 0; q < s; ++q) {
            Lane8 o0, o1, o2, o3;
            Butterfly4<Inverse>(xp[q], xp[q + ms], xp[q + 2 * ms], xp[q + 3 * ms], o0, o1, o2, o3);
            yp[q] = o0;
            yp[q + s] = Times(o1, w1r, w1i);
            yp[q + 2 * s] = Times(o2, w2r, w2i);
            yp[q + 3 * s] = Times(o3, w3r, w3i);
        }
    }
}

// Eight columns of `src` (rows `stride` values apart) through the first stage (s = 1) of
// ColumnTransform into `y`: the rows are read where the stage wants them, and the buffer is
// written once.
template <bool Inverse>
ZORVEL_INLINE void GatherColumnsFirstStage(const Complex* src, std::size_t stride, int count,
                                           const double* w, Lane8* y)
{
    auto load = [&](int r) {
        const double* p = reinterpret_cast<const double*>(src + r * stride);
        V8 lo, hi;
        std::memcpy(&lo, p, sizeof lo);
        std::memcpy(&hi, p + 8, sizeof hi);
        return Lane8{__builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14),
                     __builtin_shufflevector(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15)};
    };
    const int m = count / 4;
    {
        Lane8 o0, o1, o2, o3;
        Butterfly4<Inverse>(load(0), load(m), load(2 * m), load(3 * m), o0, o1, o2, o3);
        y[0] = o0;
        y[1] = o1;
        y[2] = o2;
        y[3] = o3;
    }
    for (int p = 1; p < m; ++p) {
        const double* t = w + 6 * p;
        Lane8 o0, o1, o2, o3;
        Butterfly4<Inverse>(load(p), load(p + m), load(p + 2 * m), load(p + 3 * m), o0, o1, o2, o3);
        y[4 * p] = o0;
        y[4 * p + 1] = Times(o1, Splat(t[0]), Splat(t[1]));
        y[4 * p + 2] = Times(o2, Splat(t[2]), Splat(t[3]));
        y[4 * p + 3] = Times(o3, Splat(t[4]), Splat(t[5]));
    }
}

// The last stage of an odd power of two: pairs s apart, no twiddles.
ZORVEL_INLINE void Radix2Last(const Lane8* x, Lane8* y, int s)
{
    for (int q = 0; q < s; ++q) {
        const Lane8 a = x[q], b = x[q + s];
        y[q] = Add(a, b);
        y[q + s] = Sub(a, b);
    }
}

// The stages of ColumnTransform over n values from the one over `length` values s apart (w its
// twiddles) on: the rows in `a`, `b` as scratch; returns the one holding the result.
template <bool Inverse>
ZORVEL_INLINE Lane8* LaterStages(Lane8* a, Lane8* b, int n, int length, int s, const double* w)
{
    while (length > 4) {
        Radix4Stage<Inverse>(a, b, length / 4, s, w);
        w += 6 * (length / 4);
        std::swap(a, b);
        length /= 4;
        s *= 4;
    }
    // The last stage has no twiddles.
    if (length == 4)
        Radix4Stage<Inverse>(a, b, 1, n / 4, nullptr);
    else
        Radix2Last(a, b, n / 2);
    return b;
}

// Transforms the n rows in `a` (n a power of two, at least 4), `b` as scratch; returns the one
// holding the result.
template <bool Inverse>
ZORVEL_INLINE Lane8* ColumnTransform(Lane8* a, Lane8* b, int n, const double* w)
{
    return LaterStages<Inverse>(a, b, n, n, 1, w);
}

// Both passes of the 2-D transform, eight rows or columns at a time.
//
// With `mid` (rows `midStride` values apart, padded so that neighbouring rows do not meet in the
// same cache sets): the rows of `grid` into the rows of `mid`, then the columns of `mid` into the
// rows of `out`. Every write is of whole rows; the one strided read is from the padded buffer.
// Without it (null): the rows of `grid` into the columns of `out`, then the rows of `out` in
// place; `out`'s power-of-two row length makes those column writes meet in the same sets.
template <bool Inverse>
ZORVEL_INLINE void Columns2d(const Complex* grid, Complex* out, int n, const double* w, Lane8* a,
                             Lane8* b, Complex* mid, std::size_t midStride)
{
    const std::size_t stride = static_cast<std::size_t>(n);
    if (mid) {
        for (int r = 0; r < n; r += 8) {
            GatherRows(grid + r * stride, stride, n, a);
            PutRows(ColumnTransform<Inverse>(a, b, n, w), n, mid + r * midStride, midStride);
        }
        for (int k = 0; k < n; k += 8) {
            GatherColumnsFirstStage<Inverse>(mid + k, midStride, n, w, b);
            PutRows(LaterStages<Inverse>(b, a, n, n / 4, 4, w + 6 * (n / 4)), n, out + k * stride,
                    stride);
        }
        return;
    }
    for (int r = 0; r < n; r += 8) {
        GatherRows(grid + r * stride, stride, n, a);
        PutColumns(ColumnTransform<Inverse>(a, b, n, w), n, out + r, stride);
    }
    for (int k = 0; k < n; k += 8) {
        GatherRows(out + k * stride, stride, n, a);
        PutRows(ColumnTransform<Inverse>(a, b, n, w), n, out + k * stride, stride);
    }
}

void Columns2dBaseline(const Complex* grid, Complex* out, int n, const double* w, Lane8* a,
                       Lane8* b, Complex* mid, std::size_t midStride, bool inverse)
{
    if (inverse)
        Columns2d<true>(grid, out, n, w, a, b, mid, midStride);
    else
        Columns2d<false>(grid, out, n, w, a, b, mid, midStride);
}

#if ZORVEL_FFT_X86
__attribute__((target("avx2,fma"))) void Columns2dAvx2(const Complex* grid, Complex* out, int n,
                                                       const double* w, Lane8* a, Lane8* b,
                                                       Complex* mid, std::size_t midStride,
                                                       bool inverse)
{
    if (inverse)
        Columns2d<true>(grid, out, n, w, a, b, mid, midStride);
    else
        Columns2d<false>(grid, out, n, w, a, b, mid, midStride);
}

__attribute__((target("avx512f"))) void Columns2dAvx512(const Complex* grid, Complex* out, int n,
                                                        const double* w, Lane8* a, Lane8* b,
                                                        Complex* mid, std::size_t midStride,
                                                        bool inverse)
{
    if (inverse)
        Columns2d<true>(grid, out, n, w, a, b, mid, midStride);
    else
        Columns2d<false>(grid, out, n, w, a, b, mid, midStride);
}
#endif

#undef ZORVEL_INLINE

}  // namespace

void SetFftWideKernels(int widest)
{
    g_widestKernels = widest;
}

void SetFftPaddedBuffer(bool allowed)
{
    g_paddedBuffer = allowed;
}

struct CFFT1d::Plan {
    struct Pass {
        int q;
        std::size_t offset;  // of its w^m, then w^2m, then w^3m tables (q values each)
    };
    std::vector<Pass> passes;
    bool lastRadix2 = false;
    std::unique_ptr<Complex[]> forward;
    std::unique_ptr<Complex[]> inverse;
};

CFFT1d::CFFT1d(int log2Size, int window)
{
    if (log2Size < 0 || log2Size > kMaxLog2Size)
        return;
    const int n = 1 << log2Size;
    m_log2Size = log2Size;
    m_size = n;
    m_half = n / 2;
    m_sizeD = n;
    m_invSize = 1.0 / n;

    if (n > 2) {
        for (int i = 1; i <= n - 2; ++i) {
            int j = 0, c = i;
            for (int d = 1; d < n; d <<= 1) {
                j = 2 * j + (c & 1);
                c >>= 1;
            }
            if (i < j)
                m_swapPairs.emplace_back(i, j);
        }
    }

    const std::size_t half = std::max(m_half, 1);
    m_forwardTable = std::make_unique<Complex[]>(half);
    m_inverseTable = std::make_unique<Complex[]>(half);
    for (int m = 0; m < m_half; ++m) {
        const double angle = 2.0 * std::numbers::pi * m / n;
        const double c = std::cos(angle), s = std::sin(angle);
        m_forwardTable[m] = Complex(c, -s);
        m_inverseTable[m] = Complex(c, s);
    }
    m_twiddles = m_forwardTable.get();
    m_invTwiddles = m_inverseTable.get();

    // The pass plan: radix-4 passes from the whole length down, a radix-2 stage when k is odd.
    m_plan = std::make_unique<Plan>();
    std::size_t tableSize = 0;
    int q = n / 4;
    for (int stages = log2Size; stages >= 2; stages -= 2, q /= 4) {
        m_plan->passes.push_back({q, tableSize});
        tableSize += 3 * static_cast<std::size_t>(q);
    }
    m_plan->lastRadix2 = (log2Size & 1) != 0;
    m_plan->forward = std::make_unique<Complex[]>(std::max<std::size_t>(tableSize, 1));
    m_plan->inverse = std::make_unique<Complex[]>(std::max<std::size_t>(tableSize, 1));
    for (const Plan::Pass& pass : m_plan->passes) {
        const int block = 4 * pass.q;
        for (int power = 1; power <= 3; ++power)
            for (int m = 0; m < pass.q; ++m) {
                const double angle = 2.0 * std::numbers::pi * power * m / block;
                const double c = std::cos(angle), s = std::sin(angle);
                const std::size_t at = pass.offset + (power - 1) * pass.q + m;
                m_plan->forward[at] = Complex(c, -s);
                m_plan->inverse[at] = Complex(c, s);
            }
    }

    m_bandFrom = 0;
    m_bandTo = m_half;
    if (window >= 0)
        SetWindow(window);
}

CFFT1d::~CFFT1d() = default;

bool CFFT1d::FillWindow(int kind)
{
    if (!m_windowValues)
        m_windowValues = TryAllocate<double>(std::max(m_size, 1));
    if (!m_windowValues)
        return false;
    const double step = 2.0 * std::numbers::pi / m_size;
    for (int i = 0; i < m_size; ++i) {
        const double t = step * i;
        double w = 1.0;
        switch (kind) {
            case kHanning:
                w = 0.5 - 0.5 * std::cos(t);
                break;
            case kHamming:
                w = 0.5 - 0.46 * std::cos(t);
                break;
            case kBlackman:
                w = 0.42 - 0.5 * std::cos(t) + 0.08 * std::cos(2 * t);
                break;
            default:
                break;
        }
        m_windowValues[i] = w;
    }
    return true;
}

void CFFT1d::SetWindow(int kind)
{
    if (kind == m_window)
        return;
    m_window = kind;
    if (kind >= 4 || kind < 0)
        return;
    if (kind == kNoWindow) {
        m_windowValues.reset();
        return;
    }
    FillWindow(kind);
}

void CFFT1d::Transform(Complex* x) const
{
    if (!x || m_size < 2)
        return;
    const int n = m_size;
    // The direction follows whichever table m_twiddles points at now.
    const bool inverse = m_twiddles != m_forwardTable.get();
    const Complex* table = inverse ? m_plan->inverse.get() : m_plan->forward.get();
#if ZORVEL_FFT_X86
    const bool avx = HasAvx2();
    const bool avx512 = avx && HasAvx512();
#endif
    auto run = [&](Complex* values, int length, const Plan::Pass& pass) {
        const Complex* w1 = table + pass.offset;
        const Complex* w2 = w1 + pass.q;
        const Complex* w3 = w2 + pass.q;
#if ZORVEL_FFT_X86
        if (avx512 && pass.q >= 4)
            Radix4PassAvx512(values, length, pass.q, w1, w2, w3, inverse);
        else if (avx && pass.q >= 2)
            Radix4PassAvx(values, length, pass.q, w1, w2, w3, inverse);
        else if (avx)
            Radix4FirstAvx(values, length, inverse);
        else
            Radix4PassSse(values, length, pass.q, w1, w2, w3, inverse);
#else
        Radix4PassScalar(values, length, pass.q, w1, w2, w3, inverse);
#endif
    };
    // Passes over blocks larger than a chunk run over the whole array; the others chunk by
    // chunk, so that a chunk stays in the first-level cache through all of them.
    constexpr int kChunk = 1024;  // values, 16 KB
    const auto& passes = m_plan->passes;
    std::size_t p = 0;
    for (; p < passes.size() && 4 * passes[p].q > kChunk; ++p)
        run(x, n, passes[p]);
    const int chunk = std::min(n, kChunk);
    for (int s = 0; s < n; s += chunk) {
        for (std::size_t k = p; k < passes.size(); ++k)
            run(x + s, chunk, passes[k]);
        if (m_plan->lastRadix2) {
#if ZORVEL_FFT_X86
            if (avx)
                LastRadix2Avx(x + s, chunk);
            else
                LastRadix2Sse(x + s, chunk);
#else
            LastRadix2Scalar(x + s, chunk);
#endif
        }
    }
#if ZORVEL_FFT_X86
    double* d = reinterpret_cast<double*>(x);
    for (const auto& [i, j] : m_swapPairs) {
        const __m128d a = _mm_loadu_pd(d + 2 * i), b = _mm_loadu_pd(d + 2 * j);
        _mm_storeu_pd(d + 2 * i, b);
        _mm_storeu_pd(d + 2 * j, a);
    }
#else
    for (const auto& [i, j] : m_swapPairs)
        std::swap(x[i], x[j]);
#endif
}

// ----- CFFT2d --------------------------------------------------------------------------------

CFFT2d::CFFT2d(int log2Size, int window) : CFFT1d(log2Size, 4)
{
    const std::size_t n = static_cast<std::size_t>(m_size);
    const std::size_t cells = n * n;
    const std::size_t bytes = cells * (2 * sizeof(Complex) + 3 * sizeof(double));
    bool ok = m_size > 0 && bytes <= kMaxBufferBytes;
    if (ok) {
        m_grid = TryAllocate<Complex>(cells);
        m_gridT = TryAllocate<Complex>(cells);
        m_factors = TryAllocate<double>(cells);
        m_amplitude = TryAllocate<double>(cells);
        m_display = TryAllocate<double>(cells);
        ok = m_grid && m_gridT && m_factors && m_amplitude && m_display;
    }
    if (!ok) {
        m_grid.reset();
        m_gridT.reset();
        m_factors.reset();
        m_amplitude.reset();
        m_display.reset();
        platform::MessageBox(kFftMemoryMessage, kImageErrorCaption, platform::Icon::Warning);
        return;
    }
    m_spectrumReady = 0;
    m_displayScale = 1.0;
    m_invSizeSquared = m_invSize * m_invSize;

    if (window < 0)
        window = kNoWindow;
    if (window != 4) {
        m_window = window;
        if (window < 4 && window != kNoWindow)
            FillWindow(window);
        else if (window == kNoWindow)
            m_windowValues.reset();
    }
    if (window < 4)
        FillFactors();
    if (m_size >= 8)
        PrepareColumns();
}

struct CFFT2d::ColumnWork {
    ColumnTwiddles twiddles;
    std::vector<Lane8> a;
    std::vector<Lane8> b;
    // The padded intermediate of the 2-D pass; null when it could not be had.
    std::unique_ptr<Complex[]> mid;
    std::size_t midStride = 0;
};

CFFT2d::~CFFT2d() = default;

std::unique_ptr<CFFT2d> CFFT2d::Create(int log2Size, int window)
{
    auto fft = std::unique_ptr<CFFT2d>(new (std::nothrow) CFFT2d(log2Size, window));
    if (!fft || !fft->IsReady())
        return nullptr;
    return fft;
}

void CFFT2d::FillFactors()
{
    if (!m_factors || m_window >= 4 || m_window < 0)
        return;
    const int n = m_size;
    const double* w = m_window == kNoWindow ? nullptr : m_windowValues.get();
    for (int i = 0; i < n; ++i) {
        double* row = m_factors.get() + static_cast<std::size_t>(i) * n;
        const double wi = w ? w[i] : 1.0;
        for (int j = 0; j < n; ++j) {
            const double sign = ((i + j) & 1) ? -1.0 : 1.0;
            row[j] = w ? sign * w[j] * wi : sign;
        }
    }
}

void CFFT2d::TransformRows(Complex* grid) const
{
    if (!grid)
        return;
    const std::size_t n = static_cast<std::size_t>(m_size);
    for (std::size_t r = 0; r < n; ++r)
        Transform(grid + r * n);
}

void CFFT2d::Transpose(const Complex* src, Complex* dst) const
{
    if (!src || !dst)
        return;
    const std::size_t n = static_cast<std::size_t>(m_size);
    constexpr std::size_t kTile = 16;
    for (std::size_t i0 = 0; i0 < n; i0 += kTile) {
        const std::size_t i1 = std::min(n, i0 + kTile);
        for (std::size_t j0 = 0; j0 < n; j0 += kTile) {
            const std::size_t j1 = std::min(n, j0 + kTile);
            for (std::size_t i = i0; i < i1; ++i)
                for (std::size_t j = j0; j < j1; ++j)
                    dst[j * n + i] = src[i * n + j];
        }
    }
}

// The 2-D pass's twiddles and buffers, made with the object as FFTW makes its plans ahead, so
// that no transform pays for them.
void CFFT2d::PrepareColumns()
{
    const int n = m_size;
    auto work = std::make_unique<ColumnWork>();
    for (int length = n; length >= 4; length /= 4) {
        const int m = length / 4;
        for (int p = 0; p < m; ++p)
            for (int power = 1; power <= 3; ++power) {
                const double angle = 2.0 * std::numbers::pi * power * p / length;
                const double c = std::cos(angle), s = std::sin(angle);
                work->twiddles.forward.insert(work->twiddles.forward.end(), {c, -s});
                work->twiddles.inverse.insert(work->twiddles.inverse.end(), {c, s});
            }
    }
    work->a.resize(static_cast<std::size_t>(n));
    work->b.resize(static_cast<std::size_t>(n));
    // Rows of the intermediate 128 bytes longer than a power of two.
    work->midStride = static_cast<std::size_t>(n) + 8;
    work->mid.reset(new (std::nothrow) Complex[work->midStride * n]);
    m_columns = std::move(work);
}

void CFFT2d::Transform2d()
{
    if (!IsReady())
        return;
    const int n = m_size;
    const bool inverse = IsInverse();
    if (n < 8) {
        // Fewer columns than one vector holds: rows, a transposed copy, rows.
        std::vector<Complex> rows(m_grid.get(), m_grid.get() + static_cast<std::size_t>(n) * n);
        TransformRows(rows.data());
        Transpose(rows.data(), m_gridT.get());
        TransformRows(m_gridT.get());
        return;
    }
    if (!m_columns)
        PrepareColumns();
    ColumnWork& w = *m_columns;
    const double* table = inverse ? w.twiddles.inverse.data() : w.twiddles.forward.data();
    Complex* mid = g_paddedBuffer ? w.mid.get() : nullptr;
#if ZORVEL_FFT_X86
    if (HasAvx512())
        Columns2dAvx512(m_grid.get(), m_gridT.get(), n, table, w.a.data(), w.b.data(), mid,
                        w.midStride, inverse);
    else if (HasAvx2())
        Columns2dAvx2(m_grid.get(), m_gridT.get(), n, table, w.a.data(), w.b.data(), mid,
                      w.midStride, inverse);
    else
#endif
        Columns2dBaseline(m_grid.get(), m_gridT.get(), n, table, w.a.data(), w.b.data(), mid,
                          w.midStride, inverse);
}

bool CFFT2d::AllocateWork()
{
    if (!m_work)
        m_work = TryAllocate<double>(std::max(m_half, 1));
    return m_work != nullptr;
}

double* CFFT2d::GetRadialProfile(int excludeAxes)
{
    if (!m_ringCounts)
        m_ringCounts = TryAllocate<double>(std::max(m_half, 1));
    if (!AllocateWork() || !m_ringCounts || !m_amplitude)
        return nullptr;
    const int n = m_size, h = m_half;
    std::fill_n(m_work.get(), h, 0.0);
    std::fill_n(m_ringCounts.get(), h, 0.0);
    auto visit = [&](int row, int column) {
        const double dr = row - h, dc = column - h;
        const int ring = static_cast<int>(std::floor(std::sqrt(dr * dr + dc * dc) + 0.5));
        if (ring < h) {
            m_work[ring] += m_amplitude[static_cast<std::size_t>(row) * n + column];
            m_ringCounts[ring] += 1;
        }
    };
    for (int row = 0; row < h; ++row)
        for (int column = h + 1; column < n; ++column)
            visit(row, column);
    const int h0 = excludeAxes ? h + 1 : h;
    for (int row = h0; row < n; ++row)
        for (int column = h0; column < n; ++column)
            visit(row, column);
    for (int r = 0; r < h; ++r)
        if (m_ringCounts[r] > 0)
            m_work[r] /= m_ringCounts[r];
    return m_work.get();
}

double* CFFT2d::GetCentreRowHalf()
{
    if (!AllocateWork() || !m_amplitude)
        return nullptr;
    const std::size_t n = static_cast<std::size_t>(m_size), h = static_cast<std::size_t>(m_half);
    for (std::size_t m = 0; m < h; ++m)
        m_work[m] = m_amplitude[h * n + h + m];
    return m_work.get();
}

double* CFFT2d::GetCentreColumnHalf()
{
    if (!AllocateWork() || !m_amplitude)
        return nullptr;
    const std::size_t n = static_cast<std::size_t>(m_size), h = static_cast<std::size_t>(m_half);
    for (std::size_t m = 0; m < h; ++m)
        m_work[m] = m_amplitude[(h + m) * n + h];
    return m_work.get();
}
