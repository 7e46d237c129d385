/*
 * A single test that always passes, showing the user test binary builds.
 */
#include <gtest/gtest.h>
TEST(UserLayer, Builds) { SUCCEED(); }
