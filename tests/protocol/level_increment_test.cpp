// The increment of "level": GUIs send seconds with decimals for controls such as 10 s + 0.1 s.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "protocol/wb_vog.hpp"

namespace {

TEST(LevelIncrement, SecondsWithUpToThreeDecimalsBecomeMilliseconds) {
    struct Case {
        const char* text;
        std::int32_t ms;
    };
    const Case cases[] = {
        {"0", 0},
        {"12", 12000},
        {"0.1", 100},
        {"0.125", 125},
        {"1.5", 1500},
        {"2.05", 2050},
        {"-1", -1000},
        {"-0.5", -500},
        {"0.000", 0},
        {"2147483.647", 2147483647},
        {"2147484", -2147483296},  // wraps in 32 bits like every clock value
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WBVog::incrementMillis(c.text), c.ms) << c.text;
    }
}

TEST(LevelIncrement, OtherTextIsRefused) {
    for (const char* text :
         {"", ".5", "1.", "-.5", "0.1234", "0.x", "1.2.3", "+1.5", "1e3", "0,1"}) {
        EXPECT_THROW(WBVog::incrementMillis(text), std::invalid_argument) << text;
    }
}

}  // namespace
