#pragma once
// The SDK is started once per test program, before any case, and released after the last, as the
// desktop program does around its objects.
#include "eidlib.h"

#include <gtest/gtest.h>

namespace guitest {

class SdkEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Velna::QUARN_InitSDK(); }
    void TearDown() override { Velna::QUARN_ReleaseSDK(); }
};

}  // namespace guitest
