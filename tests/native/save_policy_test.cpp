#include <gtest/gtest.h>

#include "config/save_policy.h"

TEST(SavePolicy, AutoSaveOnlyWhenDirtyAndMoreThanHalfASecondPassed) {
    EXPECT_FALSE(auto_save_due(false, 10.0, 0.0));
    EXPECT_TRUE(auto_save_due(true, 10.0, 0.0));
    EXPECT_FALSE(auto_save_due(true, 10.5, 10.0));  // exactly 0.5 s is not more
    EXPECT_TRUE(auto_save_due(true, 10.51, 10.0));
    EXPECT_TRUE(auto_save_due(true, 0.6, 0.0));     // first pass after start
}
