#include "engine/histogram.hpp"

#include <gtest/gtest.h>

namespace {

constexpr float kStep = 0.20000002f;  // 6.0f times the float nearest to 1/30

Histogram withSamplesIn(int bin, int count = 10000) {
    Histogram h(-3.0f, 3.0f, 30);
    h.bins[static_cast<std::size_t>(bin)] = count;
    h.sum = count;
    return h;
}

TEST(HistogramTest, AlwaysHasThirtyBinsAndStartsWithTheDefaultBounds) {
    const Histogram h(-3.0f, 3.0f, 7);
    EXPECT_EQ(h.nBins, 30);
    EXPECT_EQ(h.length, 6.0f);
    EXPECT_EQ(h.step, kStep);
    EXPECT_EQ(h.sum, 0);
    EXPECT_EQ(h.confIntUpper, 2.0f);
    EXPECT_EQ(h.confIntLower, -2.0f);
    for (int count : h.bins)
        EXPECT_EQ(count, 0);
    EXPECT_EQ(h.toString(), "");
}

TEST(HistogramTest, SamplesMapTwentyNinthsOfTheRangeAndClampAtBothEnds) {
    struct Case {
        float x;
        int bin;
    };
    // bin = trunc((x + 3) / 6 * 29)
    const Case cases[] = {
        {-3.0f, 0}, {-7.5f, 0},  {0.0f, 14}, {-0.1f, 14}, {0.1f, 14},
        {0.2f, 15}, {2.99f, 28}, {3.0f, 29}, {12.0f, 29},
    };
    for (const Case& c : cases) {
        Histogram h(-3.0f, 3.0f, 30);
        h.add(c.x);
        EXPECT_EQ(h.bins[static_cast<std::size_t>(c.bin)], 1) << "x = " << c.x;
        EXPECT_EQ(h.sum, 1);
    }
}

TEST(HistogramTest, BoundsStayAtTheirDefaultsUpToNineThousandNineHundredNinetyNineSamples) {
    Histogram h = withSamplesIn(15, 9999);
    h.confIntLower = 0.5f;
    h.confIntUpper = 0.5f;
    h.updateBounds(0.92f);
    EXPECT_EQ(h.confIntLower, -2.0f);
    EXPECT_EQ(h.confIntUpper, 2.0f);

    h.bins[15] = 10000;
    h.sum = 10000;
    h.updateBounds(0.92f);
    EXPECT_NEAR(h.confIntLower, -0.1f, 1e-5f);
    EXPECT_NEAR(h.confIntUpper, 0.3f, 1e-5f);
}

TEST(HistogramTest, BoundsComeFromTheCumulativeShares) {
    struct Case {
        int bin;
        float lower;
        float upper;
    };
    // lower = (-3 - step / 2) + c * step at the first bin past 1 - t, upper = (-3 + step / 2)
    // + c * step at the next bin past t; bin 0 is never tested, and a lower bound found at
    // the last bin leaves no room for the upper one, so both fall back.
    const Case cases[] = {
        {15, -3.1f + 15 * 0.2f, -2.9f + 16 * 0.2f},
        {0, -2.9f, -2.5f},
        {29, -2.0f, 2.0f},
        {28, -3.1f + 28 * 0.2f, -2.9f + 29 * 0.2f},
    };
    for (const Case& c : cases) {
        Histogram h = withSamplesIn(c.bin);
        h.updateBounds(0.92f);
        EXPECT_NEAR(h.confIntLower, c.lower, 1e-5f) << "bin " << c.bin;
        EXPECT_NEAR(h.confIntUpper, c.upper, 1e-5f) << "bin " << c.bin;
    }
}

TEST(HistogramTest, TheLevelDecidesWhichBinsHoldTheBounds) {
    // 10 % of the samples in each of bins 10 to 19.
    Histogram h(-3.0f, 3.0f, 30);
    for (int bin = 10; bin < 20; ++bin)
        h.bins[static_cast<std::size_t>(bin)] = 1000;
    h.sum = 10000;

    h.updateBounds(0.92f);  // 0.1 > 0.08 at bin 10; 1.0 > 0.92 first at bin 19
    EXPECT_NEAR(h.confIntLower, -1.1f, 1e-5f);
    EXPECT_NEAR(h.confIntUpper, 0.9f, 1e-5f);
    EXPECT_NEAR(h.cdf[14], 0.5f, 1e-5f);

    // The loop stops at the upper bound: the shares after it are left as they were.
    h.cdf[19] = 0.25f;
    h.updateBounds(0.85f);  // 0.2 > 0.15 first at bin 11; 0.9 > 0.85 at bin 18
    EXPECT_NEAR(h.confIntLower, -0.9f, 1e-5f);
    EXPECT_NEAR(h.confIntUpper, 0.7f, 1e-5f);
    EXPECT_EQ(h.cdf[19], 0.25f);
}

TEST(HistogramTest, BoundsFollowNewSamplesEvenAtTheSameCount) {
    // Refilled after a clear to the same count and level, the bounds must follow the new
    // samples, not what the last computation left.
    Histogram h = withSamplesIn(15);
    h.updateBounds(0.92f);
    h.updateBounds(0.92f);
    EXPECT_NEAR(h.confIntLower, -3.1f + 15 * kStep, 1e-5f);
    h.clear();
    for (int i = 0; i < 10000; ++i)
        h.add(-3.0f + 5.5f * kStep);  // bin 5 (the position scales by 29 of 30 bins)
    ASSERT_EQ(h.sum, 10000);
    ASSERT_EQ(h.bins[5], 10000);
    h.updateBounds(0.92f);
    EXPECT_NEAR(h.confIntLower, -3.1f + 5 * kStep, 1e-5f);
    EXPECT_NEAR(h.confIntUpper, -2.9f + 6 * kStep, 1e-5f);
}

TEST(HistogramTest, ClearForgetsSamplesAndBoundsButKeepsTheCumulativeShares) {
    Histogram h = withSamplesIn(15);
    h.updateBounds(0.92f);
    h.clear();
    EXPECT_EQ(h.sum, 0);
    EXPECT_EQ(h.bins[15], 0);
    EXPECT_EQ(h.confIntLower, -2.0f);
    EXPECT_EQ(h.confIntUpper, 2.0f);
    EXPECT_EQ(h.cdf[15], 1.0f);
}

}  // namespace
