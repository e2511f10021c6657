// The identity file's mapping on made-up files: trimming, short files, and what each layout packs
// for the security object's hashes.
#include "applayer/identity/IdentityFields.h"
#include "common/MWException.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velna;

namespace {

// A file of the given size with text written at an offset.
CByteArray fileWith(unsigned long size, unsigned long offset, const std::string& text) {
    CByteArray file(nullptr, size);
    for (size_t i = 0; i < text.size(); i++)
        file.SetByte(static_cast<unsigned char>(text[i]), offset + static_cast<unsigned long>(i));
    return file;
}

tErrorCode mapError(const CByteArray& file, bool kal) {
    tIdentityFields fields;
    try {
        mapIdentityFields(file, kal, fields);
    } catch (const CMWException& e) {
        return e.GetError();
    }
    return 0;
}

TEST(IdentityFieldMapping, TextsLoseTrailingZerosOnlyAndCivilIdFollowsTheLayout) {
    // Surname (VOB 174) "A b  " keeps its spaces; given name (284) all zeros is empty.
    CByteArray file = fileWith(1024, 174, "A b  ");
    file.SetByte('D', 77);
    file.SetByte('E', 79);
    tIdentityFields vob;
    mapIdentityFields(file, false, vob);
    EXPECT_EQ(vob.surname, "A b  ");
    EXPECT_EQ(vob.givenName, "");
    EXPECT_EQ(vob.documentNumber, std::string("D\0E", 3)) << "zero bytes inside a field stay";
    EXPECT_EQ(vob.civilianIdNumber, vob.documentNumber);
    EXPECT_EQ(vob.residence, "");
    EXPECT_EQ(vob.modulus.Size(), 128U) << "zero bytes of the key are kept";

    tIdentityFields kal;
    mapIdentityFields(fileWith(1536, 77, "123456789"), true, kal);
    EXPECT_EQ(kal.civilianIdNumber, "123456789");
    EXPECT_EQ(kal.documentNumber, "");
}

TEST(IdentityFieldMapping, ShortFilesFailWhereAFieldStartsBeyondTheEndAndAreCutWhereOneRunsPast) {
    const struct {
        unsigned long size;
        bool kal;
        tErrorCode error;
    } cases[] = {
        {0, false, VELNA_ERR_PARAM_RANGE},
        {300, false, VELNA_ERR_PARAM_RANGE},
        {946, false, VELNA_ERR_PARAM_RANGE},
        {947, false, 0},
        {949, false, 0},
        {1402, true, VELNA_ERR_PARAM_RANGE},
        {1403, true, 0},
        {1024, true, VELNA_ERR_PARAM_RANGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.kal ? " KAL" : " VOB"));
        EXPECT_EQ(mapError(CByteArray(nullptr, c.size), c.kal), c.error);
    }
    // Cut at the end: one byte of the exponent.
    tIdentityFields fields;
    mapIdentityFields(CByteArray(nullptr, 947), false, fields);
    EXPECT_EQ(fields.exponent.Size(), 1U);
    // A failed mapping leaves the fields as they were.
    fields.surname = "kept";
    EXPECT_EQ(mapError(CByteArray(nullptr, 300), false), VELNA_ERR_PARAM_RANGE);
    EXPECT_THROW(mapIdentityFields(CByteArray(nullptr, 300), false, fields), CMWException);
    EXPECT_EQ(fields.surname, "kept");
}

TEST(IdentityFieldMapping, PackingOrder) {
    tIdentityFields fields;
    fields.issuingEntity = "I";
    fields.documentType = "T";
    fields.givenName = "G";
    fields.accidentalIndications = "N";
    fields.civilianIdNumber = "C";
    fields.residence = "R";
    fields.modulus = CByteArray(std::string("M"), false);
    fields.exponent = CByteArray(std::string("E"), false);
    EXPECT_TRUE(packIdData(fields).Equals(CByteArray(std::string("ITGN"), false)));
    EXPECT_TRUE(packIdDataKAL(fields).Equals(CByteArray(std::string("ITGNCR"), false)));
    EXPECT_TRUE(packPublicKey(fields).Equals(CByteArray(std::string("ME"), false)));
}

}  // namespace
