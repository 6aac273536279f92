/*
 * Smoke test: boxSumPlane with first argument 0 on a 2 by 2 plane gives 4 in the last cell.
 */
#include "engine/common/guided_filter.h"
#include <gtest/gtest.h>
TEST(BoxMean, Smoke) { float a[4] = {1, 2, 3, 4}, b[4]; Norvo::boxSumPlane(0, 2, 2, a, b); EXPECT_EQ(b[3], 4); }
