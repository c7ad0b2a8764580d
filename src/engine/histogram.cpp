#include "engine/histogram.hpp"

#include <algorithm>

void Histogram::add(float x) {
    // Written so that a NaN lands in the lowest bin instead of reaching the conversion.
    if (!(x >= start)) x = start;
    if (x > end) x = end;
    const float position = ((x - start) / length) * static_cast<float>(nBins - 1);
    const int index = std::clamp(static_cast<int>(position), 0, nBins - 1);
    // Counts wrap like the rest of the engine's 32-bit arithmetic instead of overflowing.
    auto& bin = bins[static_cast<std::size_t>(index)];
    bin = static_cast<std::int32_t>(static_cast<std::uint32_t>(bin) + 1u);
    sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) + 1u);
    computedValid = false;
}

void Histogram::updateBounds(float t) {
    if (sum <= kMinSamples) {
        confIntUpper = kDefaultUpper;
        confIntLower = kDefaultLower;
        return;
    }
    // The computation reads only the samples and t, so repeating it writes what it wrote.
    if (computedValid && computedSum == sum && computedLevel == t) return;
    computeBounds(t);
    computedValid = true;
    computedSum = sum;
    computedLevel = t;
}

void Histogram::computeBounds(float t) {
    const float total = static_cast<float>(sum);
    const float reciprocal = 1.0f / total;
    const float lowLevel = 1.0f - t;
    // The running share stays in a register: read back from cdf, each step of the chain
    // would wait for the store before it.
    float share = static_cast<float>(bins[0]) / total;
    cdf[0] = share;
    bool lowerFound = false;
    // Bin 0 only seeds the running sum; the thresholds are tested from bin 1 on.
    const int count = std::min(nBins, kBins);
    for (int c = 1; c < count; ++c) {
        share = static_cast<float>(bins[static_cast<std::size_t>(c)]) * reciprocal + share;
        cdf[static_cast<std::size_t>(c)] = share;
        const float binCount = static_cast<float>(c);
        if (!lowerFound) {
            if (share > lowLevel) {
                confIntLower = (start - 0.5f * step) + binCount * step;
                lowerFound = true;
            }
        } else if (share > t) {
            confIntUpper = (0.5f * step + start) + binCount * step;
            return;
        }
    }
    confIntUpper = kDefaultUpper;
    confIntLower = kDefaultLower;
}

void Histogram::clear() {
    bins.fill(0);
    sum = 0;
    confIntUpper = kDefaultUpper;
    confIntLower = kDefaultLower;
    computedValid = false;
}
