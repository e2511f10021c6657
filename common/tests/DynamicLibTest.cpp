/*
 * Checks that CDynamicLib reports failure by its results, an error code from Open and null from
 * GetAddress, and that Close ends lookups without making addresses already obtained unusable.
 */
#include "common/DynamicLib.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Velna;

TEST(DynamicLib, LoadsAndLooksUp) {
    using Abs = int (*)(int);
    CDynamicLib lib;
    EXPECT_EQ(lib.GetAddress("abs"), nullptr);  // nothing loaded yet
    ASSERT_EQ(lib.Open("libc.so.6"), VELNA_OK);
    auto abs = reinterpret_cast<Abs>(lib.GetAddress("abs"));
    ASSERT_NE(abs, nullptr);
    EXPECT_EQ(lib.GetAddress("no_such_symbol_in_libc"), nullptr);
    lib.Close();
    EXPECT_EQ(lib.GetAddress("abs"), nullptr);
    // The call goes through the pointer taken before Close.
    EXPECT_EQ(abs(-3), 3);  // the library stays loaded after Close
}

TEST(DynamicLib, MissingLibraryIsAResultNotAnException) {
    CDynamicLib lib;
    tErrorCode result = lib.Open("/nonexistent/libmissing.so");
    EXPECT_EQ(result, VELNA_CANT_LOAD_LIB);
    EXPECT_EQ(static_cast<uint32_t>(result), 0xE1D00215u);
    EXPECT_EQ(lib.GetAddress("anything"), nullptr);
}
