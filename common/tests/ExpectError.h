// Test helper: runs a call that must raise a CMWException with the given code.
#ifndef JURN_COMMON_TESTS_EXPECTERROR_H
#define JURN_COMMON_TESTS_EXPECTERROR_H

#include "common/MWException.h"

#include <gtest/gtest.h>

#include <functional>

inline void ExpectError(Velna::tErrorCode code, const std::function<void()>& call, const char* what) {
    try {
        call();
        ADD_FAILURE() << what << ": no exception";
    } catch (const Velna::CMWException& e) {
        EXPECT_EQ(e.GetError(), code) << what;
        EXPECT_FALSE(e.GetFile().empty()) << what;
        EXPECT_GT(e.GetLine(), 0) << what;
    }
}

#endif
