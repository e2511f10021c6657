// The identity file's layout: each field a fixed byte range, which differs between the national
// identity card and the residence permit. A text field is its range without trailing zero bytes
// (no character-set conversion, no trimming of spaces); the card authentication key's modulus and
// exponent are taken untrimmed. Kept apart from the card-file classes so that the parser can be
// fuzzed on its own.
#ifndef JURN_APPLAYER_IDENTITYFIELDS_H
#define JURN_APPLAYER_IDENTITYFIELDS_H

#include "common/ByteArray.h"

#include <string>

namespace Velna {

struct tIdentityFields {
    std::string issuingEntity;
    std::string country;
    std::string documentType;
    std::string documentNumber;
    std::string civilianIdNumber;  // the document number on an identity card
    std::string documentPAN;
    std::string documentVersion;
    std::string validityBeginDate;
    std::string localOfRequest;
    std::string validityEndDate;
    std::string surname;
    std::string givenName;
    std::string gender;
    std::string nationality;
    std::string placeOfBirth;  // residence permit only
    std::string dateOfBirth;
    std::string height;
    std::string surnameMother;
    std::string surnameFather;
    std::string givenNameMother;
    std::string givenNameFather;
    std::string residence;  // residence permit only
    std::string accidentalIndications;
    std::string mrz1;
    std::string mrz2;
    std::string mrz3;
    std::string kindOfTitle;  // residence permit only
    CByteArray modulus;
    CByteArray exponent;
};

// Maps the file's bytes with the residence permit's layout (kal) or the identity card's. A field
// that starts inside the file and runs past its end is cut at the end; one that starts at or beyond
// the end fails with VELNA_ERR_PARAM_RANGE, and then out is left as it was.
void mapIdentityFields(const CByteArray& file, bool kal, tIdentityFields& out);

// The identity data as the security object hashes it (data group 1), the fields without
// separators: twenty fields for a document of type "VOB", the same twenty and civil id number,
// kind of title, place of birth and residence for every other document type.
CByteArray packIdData(const tIdentityFields& fields);
CByteArray packIdDataKAL(const tIdentityFields& fields);
// Data group 4: the modulus, then the exponent.
CByteArray packPublicKey(const tIdentityFields& fields);

}  // namespace Velna

#endif
