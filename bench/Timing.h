// Measuring helpers the benchmark programs share: the median of rounds, and the mean time of a step.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// The middle value (the mean of the two middle ones for an even count); `v` must not be empty.
inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Microseconds each of `n` calls of `step` took, on average.
template <class F>
double MicrosEach(int n, F&& step) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) step();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / n;
}
