// Numbers on command lines: the whole text, one finite number in the type's
// range; what is beyond the type is told from what is no number, and what is
// too small for it is its zero.

#include "tools/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using Norvo::Tools::numberBeyond;
using Norvo::Tools::numberIn;

TEST(NumberText, FiniteNumbersInTheTypesRange)
{
    struct Case {
        const char* text;
        std::optional<double> number;
        bool beyond;
    };
    const Case doubles[] = {
        {"12.5", 12.5, false}, {"-50", -50, false},  {"1e3", 1000, false},    {"0", 0, false},
        {"", {}, false},       {"12x", {}, false},   {" 1", {}, false},       {"+1", {}, false},
        {"abc", {}, false},    {"nan", {}, false},   {"-nan", {}, false},     {"true", {}, false},
        {"inf", {}, true},     {"-inf", {}, true},   {"infinity", {}, true},  {"1e999", {}, true},
        {"-1e999", {}, true},  {"1e999x", {}, false}, {"1e-310", 1e-310, false}, {"1e-999", 0, false},
        {"-1e-999", 0, false}, {"1.5e-99999", 0, false},
    };
    for (const Case& c : doubles) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numberIn<double>(c.text), c.number);
        EXPECT_EQ(numberBeyond<double>(c.text), c.beyond);
    }
    // Too small, it keeps its sign.
    EXPECT_TRUE(std::signbit(numberIn<double>("-1e-999").value_or(1)));
    EXPECT_FALSE(std::signbit(numberIn<double>("1e-999").value_or(-1)));
    EXPECT_EQ(numberIn<float>("-1e-99"), -0.0f);
    EXPECT_TRUE(numberBeyond<float>("1e99"));
    EXPECT_EQ(numberIn<int>("2147483647"), 2147483647);
    EXPECT_EQ(numberIn<int>("2147483648"), std::nullopt);
    EXPECT_TRUE(numberBeyond<int>("2147483648"));
    EXPECT_EQ(numberIn<int>("1.5"), std::nullopt);
    EXPECT_FALSE(numberBeyond<int>("1.5"));
}
