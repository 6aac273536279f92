// The artistic values record's fixed slots: what a values text leaves of
// them (the checks both sets share are in tests/app/params).

#include "app/artistic/artistic_params.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace Norvo::Artistic {
namespace {

TEST(FillParamValues, OverwritesEveryParameterAndResetsTheFixedSlots)
{
    ArtisticParamValues values = artisticDefaults();
    values.fixed1 = 1;
    values.fixed5 = 1;
    values.fixed9 = 1;
    values.fixed14 = 1;
    values.fixed19 = 1;
    values.fixed24 = 1;
    Support::BridgeLogCapture log;
    fillParamValues(values, VRPC::ParamTree());

    ArtisticParamValues expected = artisticDefaults();
    for (const auto& slot : artisticSlots()) {
        if (slot.flag)
            expected.*slot.flag = false;
        else
            expected.*slot.number = 0;
    }
    expected.fixed1 = 1; // kept
    EXPECT_TRUE(sameParams(values, expected));
    EXPECT_NE(log.text().find("getValue() -- not found id 29\n"), std::string::npos);
}

} // namespace
} // namespace Norvo::Artistic
