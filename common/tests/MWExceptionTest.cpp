/*
 * Checks what a CMWException hands to its catcher: the code, the file and line given to it, and a
 * fixed what() text. A CNotAuthenticatedException adds a PIN reference and can be caught as its
 * base with the code intact.
 */
#include "common/MWException.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velna;

TEST(MWException, CarriesCodeFileAndLine) {
    CMWException e(VELNA_ERR_NO_CARD, "x", 12);
    EXPECT_EQ(e.GetError(), VELNA_ERR_NO_CARD);
    // The number is pinned besides the name, so renumbering the constant fails here although the
    // check above would still pass.
    EXPECT_EQ(static_cast<uint32_t>(e.GetError()), 0xE1D00205u);
    EXPECT_EQ(e.GetFile(), "x");
    EXPECT_EQ(e.GetLine(), 12);
    EXPECT_STREQ(e.what(), "CMWException, error code strings to be implemented");

    CMWException copy = e;
    EXPECT_EQ(copy.GetError(), VELNA_ERR_NO_CARD);
    EXPECT_EQ(copy.GetFile(), "x");
}

TEST(MWException, NotAuthenticatedIsCaughtAsMWExceptionWithItsCode) {
    try {
        throw CNotAuthenticatedException(VELNA_ERR_NOT_AUTHENTICATED, 0x81);
    } catch (const CNotAuthenticatedException& e) {
        EXPECT_EQ(e.GetError(), VELNA_ERR_NOT_AUTHENTICATED);
        EXPECT_EQ(e.GetPinRef(), 0x81);
        // Thrown without a place in the source, so file and line read as empty and 0.
        EXPECT_EQ(e.GetFile(), "");
        EXPECT_EQ(e.GetLine(), 0);
    }

    try {
        throw CNotAuthenticatedException(VELNA_ERR_NOT_AUTHENTICATED, 0x82);
    } catch (CMWException& e) {
        EXPECT_EQ(e.GetError(), VELNA_ERR_NOT_AUTHENTICATED);
        EXPECT_STREQ(e.what(), "CMWException, error code strings to be implemented");
    }
}

TEST(MWException, CaughtAsStandardException) {
    try {
        throw CMWException(VELNA_ERR_CARD, __FILE__, __LINE__);
    } catch (const std::exception& e) {
        EXPECT_NE(e.what(), nullptr);
    }
}
