/*
 * Cuts an identity file into fields by a table of fixed byte ranges, with one column for each of
 * the two layouts, and joins fields again into the byte strings that are hashed. mapIdentityFields
 * fills the structure from the file, and the pack functions read nothing but that structure, so
 * mapping has to come first. The order of the file and the order of packing are separate tables,
 * and a change to the second changes the hashed bytes. Nothing is kept between calls.
 */
#include "applayer/identity/IdentityFields.h"

#include "common/MWException.h"

#include <algorithm>
#include <iterator>

namespace Velna {

namespace {

// Offset and length in bytes from the start of the file.
struct tRange {
    unsigned long offset;
    unsigned long length;
};
// The zero length is what marks absence; offset 0 alone does not, since issuingEntity starts
// there.
const tRange ABSENT = {0, 0};

// The member pointer lets one loop fill every text field. Within a layout the ranges adjoin
// without gaps, so a changed length moves every later offset: in vob, surname at 174 with 110
// bytes ends at 284, where givenName starts.
struct tFieldPlace {
    std::string tIdentityFields::*field;
    tRange vob;
    tRange kal;
};

// In the order of the file; a zero length marks a field that the layout does not have.
const tFieldPlace TEXT_FIELDS[] = {
    {&tIdentityFields::issuingEntity, {0, 20}, {0, 20}},
    {&tIdentityFields::country, {20, 40}, {20, 40}},
    {&tIdentityFields::documentType, {60, 17}, {60, 17}},
    {&tIdentityFields::documentNumber, {77, 13}, {90, 9}},
    {&tIdentityFields::civilianIdNumber, ABSENT, {77, 13}},
    {&tIdentityFields::documentPAN, {90, 16}, {99, 16}},
    {&tIdentityFields::documentVersion, {106, 14}, {115, 14}},
    {&tIdentityFields::kindOfTitle, ABSENT, {129, 72}},
    {&tIdentityFields::validityBeginDate, {120, 10}, {201, 10}},
    {&tIdentityFields::localOfRequest, {130, 34}, {211, 48}},
    {&tIdentityFields::validityEndDate, {164, 10}, {259, 10}},
    {&tIdentityFields::surname, {174, 110}, {269, 176}},
    {&tIdentityFields::givenName, {284, 50}, {445, 80}},
    {&tIdentityFields::gender, {334, 1}, {525, 1}},
    {&tIdentityFields::nationality, {335, 3}, {526, 3}},
    {&tIdentityFields::placeOfBirth, ABSENT, {529, 3}},
    {&tIdentityFields::dateOfBirth, {338, 10}, {532, 10}},
    {&tIdentityFields::height, {348, 4}, {542, 4}},
    {&tIdentityFields::surnameMother, {352, 108}, {546, 176}},
    {&tIdentityFields::surnameFather, {460, 108}, {722, 176}},
    {&tIdentityFields::givenNameMother, {568, 50}, {898, 80}},
    {&tIdentityFields::givenNameFather, {618, 50}, {978, 80}},
    {&tIdentityFields::residence, ABSENT, {1058, 30}},
    {&tIdentityFields::accidentalIndications, {668, 60}, {1088, 96}},
    {&tIdentityFields::mrz1, {728, 30}, {1184, 30}},
    {&tIdentityFields::mrz2, {758, 30}, {1214, 30}},
    {&tIdentityFields::mrz3, {788, 30}, {1244, 30}},
};
// The key parts go into byte arrays, not strings, so they have no member pointer and must stay out
// of TEXT_FIELDS, whose loop uses the pointer without a check.
const tFieldPlace MODULUS = {nullptr, {818, 128}, {1274, 128}};
const tFieldPlace EXPONENT = {nullptr, {946, 3}, {1402, 3}};

// The order of data group 1.
std::string tIdentityFields::*const PACK_ORDER[] = {&tIdentityFields::issuingEntity,
                                                    &tIdentityFields::country,
                                                    &tIdentityFields::documentType,
                                                    &tIdentityFields::documentNumber,
                                                    &tIdentityFields::documentPAN,
                                                    &tIdentityFields::documentVersion,
                                                    &tIdentityFields::validityBeginDate,
                                                    &tIdentityFields::localOfRequest,
                                                    &tIdentityFields::validityEndDate,
                                                    &tIdentityFields::surname,
                                                    &tIdentityFields::givenName,
                                                    &tIdentityFields::gender,
                                                    &tIdentityFields::nationality,
                                                    &tIdentityFields::dateOfBirth,
                                                    &tIdentityFields::height,
                                                    &tIdentityFields::surnameMother,
                                                    &tIdentityFields::surnameFather,
                                                    &tIdentityFields::givenNameMother,
                                                    &tIdentityFields::givenNameFather,
                                                    &tIdentityFields::accidentalIndications};
// These follow the twenty shared fields when packed, although in the file they lie among them.
std::string tIdentityFields::*const PACK_ORDER_KAL_EXTRA[] = {
    &tIdentityFields::civilianIdNumber, &tIdentityFields::kindOfTitle, &tIdentityFields::placeOfBirth,
    &tIdentityFields::residence};

// The range's bytes, cut at the end of the file; VELNA_ERR_PARAM_RANGE when it starts beyond it.
CByteArray rangeOf(const CByteArray& file, const tRange& range) {
    // This check also keeps the unsigned subtraction below from wrapping round.
    if (range.offset >= file.Size())
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    // In a vob file of 800 bytes, mrz3 at 788 gets min(30, 12) = 12 bytes; the modulus at 818 then
    // throws.
    return file.GetBytes(range.offset, std::min(range.length, file.Size() - range.offset));
}

std::string textOf(const CByteArray& file, const tRange& range) {
    CByteArray bytes = rangeOf(file, range);
    // Only zeros at the end go. One inside the text stays, since the string is built with an
    // explicit length.
    bytes.TrimRight(0x00);
    return std::string(reinterpret_cast<const char*>(bytes.GetBytes()), bytes.Size());
}

void appendText(CByteArray& out, const std::string& text) {
    // The length comes from size(), so a zero byte inside the text is packed too.
    out.Append(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned long>(text.size()));
}

}  // namespace

void mapIdentityFields(const CByteArray& file, bool kal, tIdentityFields& out) {
    // Working on a fresh structure leaves out untouched when a range throws, and leaves fields
    // that the layout lacks empty instead of holding text from an earlier mapping.
    tIdentityFields fields;
    for (const tFieldPlace& place : TEXT_FIELDS) {
        const tRange& range = kal ? place.kal : place.vob;
        if (range.length > 0)
            fields.*place.field = textOf(file, range);
    }
    // The vob layout has no range of its own for this number, so it is copied once the loop has
    // filled documentNumber.
    if (!kal)
        fields.civilianIdNumber = fields.documentNumber;
    fields.modulus = rangeOf(file, kal ? MODULUS.kal : MODULUS.vob);
    // The exponent starts last, so mapping succeeds only with at least 947 bytes in vob or 1403 in
    // kal.
    fields.exponent = rangeOf(file, kal ? EXPONENT.kal : EXPONENT.vob);
    out = fields;
}

CByteArray packIdData(const tIdentityFields& fields) {
    CByteArray out;
    // The fields go in as mapped, without their trailing zeros: an issuingEntity of "AB" adds two
    // bytes, not the twenty of its range.
    for (std::string tIdentityFields::*field : PACK_ORDER)
        appendText(out, fields.*field);
    return out;
}

CByteArray packIdDataKAL(const tIdentityFields& fields) {
    CByteArray out = packIdData(fields);
    for (std::string tIdentityFields::*field : PACK_ORDER_KAL_EXTRA)
        appendText(out, fields.*field);
    return out;
}

CByteArray packPublicKey(const tIdentityFields& fields) {
    // Appending to a copy leaves the mapped modulus unchanged. A complete file gives 128 + 3 = 131
    // bytes.
    CByteArray out = fields.modulus;
    out.Append(fields.exponent);
    return out;
}

}  // namespace Velna
