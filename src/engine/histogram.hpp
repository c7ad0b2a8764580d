#pragma once

#include <array>
#include <cstdint>
#include <string>

// Distribution of the gap between the lazy score and the full score, learnt during a search.
// Its two bounds decide how far outside the window a lazy score must lie before the
// evaluation dares to return at once.
class Histogram final {
  public:
    static constexpr std::int32_t kBins = 30;
    // Fewer samples than this are too few to trust: the bounds stay at their defaults.
    static constexpr std::int32_t kMinSamples = 9999;
    static constexpr float kDefaultUpper = 2.0f;
    static constexpr float kDefaultLower = -2.0f;

    // n is accepted for the caller's sake; the bin count is always kBins.
    constexpr Histogram(float start, float end, int n)
        : start(start), end(end), length(end - start), step(length * 0.033333335f) {
        static_cast<void>(n);
    }

    std::string toString() const { return ""; }

    // Counts one sample, clamped into [start, end].
    void add(float x);
    // Recomputes cdf and the two bounds for the confidence level t. With no sample added
    // since the last computation for the same t the result is already in place, so it
    // returns at once; a caller that writes bins directly changes sum with them.
    void updateBounds(float t);
    // Forgets the samples and the bounds; cdf keeps its entries.
    void clear();

    float start;
    float end;
    float length;
    float step;
    std::int32_t nBins = kBins;
    std::array<std::int32_t, kBins> bins{};
    std::array<float, kBins> cdf{};
    std::int32_t sum = 0;
    float confIntUpper = kDefaultUpper;
    float confIntLower = kDefaultLower;

  private:
    void computeBounds(float t);

    // What the bounds were last computed from; computedValid is cleared by every sample.
    bool computedValid = false;
    std::int32_t computedSum = 0;
    float computedLevel = 0.0f;
};
