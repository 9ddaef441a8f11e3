// The magnitude spectrum the sound tests read: n samples (a power of two)
// under a Blackman-Harris window, through an in-place radix-2 transform; bin
// k is k / n cycles per sample. Header only, so that the desktop program's
// end-to-end driver, which links nothing of the machine, shares it.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

// `sample(i)` gives the i-th of the n samples.
template <typename Sample>
std::vector<double> WindowedSpectrum(size_t n, Sample sample) {
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i) {
        double t = 2 * M_PI * double(i) / double(n);
        double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        a[i] = w * double(sample(i));
    }
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> step = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    std::vector<double> magnitude(n / 2);
    for (size_t k = 0; k < n / 2; ++k) magnitude[k] = std::abs(a[k]);
    return magnitude;
}
