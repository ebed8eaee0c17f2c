#pragma once
// Hot pixel loops get an AVX2 clone beside the baseline one, chosen once when the program loads.
// The baseline vectors cannot shuffle bytes, so 24-bit pixels would otherwise stay scalar.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZORVEL_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define ZORVEL_VECTOR_CLONES
#endif
