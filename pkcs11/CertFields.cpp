/*
 * Finds elements in a DER certificate by their position instead of decoding the whole structure,
 * and copies out the few that are wanted. cert_get_fields locates the outermost element, trims the
 * working length to it and then asks for each field by a fixed path. Every request ends in
 * der_get_item, which starts again at the first byte, steps over siblings and goes one level down
 * per path byte, with ReadHeader decoding the headers. No state is kept between calls. A der_item
 * points into the caller's buffer, while the vectors of cert_fields are copies.
 */
#include "pkcs11/CertFields.h"

#include <new>

namespace jurn_p11 {

namespace {

const unsigned char TAG_NUMBER_MASK = 0x1F;
const uint32_t BIT_STRING = 3;
// The packed form of identifier byte 0x02: class 0, not constructed, number 2, so 2 << 3 = 16.
const uint32_t UNIVERSAL_INTEGER_TAG = 2 << 3;

// One element header: where its value starts and how long it is. `end` is one past the last byte
// the header may use.
struct tHeader {
    uint32_t tag = 0;
    const unsigned char* value = nullptr;
    uint32_t valueLen = 0;
};

// Only the header's own bytes are checked against end. The value may reach past it, so
// der_get_item compares valueLen with the room left. On an error the header is not touched.
int ReadHeader(const unsigned char* p, const unsigned char* end, tHeader* header) {
    if (end - p < 2)
        return DER_TRUNCATED;
    if (p[0] == 0 && p[1] == 0) {
        // End-of-contents marker: its value is the run of zero bytes that follows it.
        const unsigned char* q = p + 2;
        while (q < end && *q == 0)
            q++;
        header->tag = 0;
        header->value = p + 2;
        header->valueLen = static_cast<uint32_t>(q - (p + 2));
        return DER_OK;
    }
    unsigned char first = *p++;
    uint32_t number = first & TAG_NUMBER_MASK;
    // All five number bits set mean that the number follows in base 128, with the top bit of a
    // byte announcing another. Four bytes give at most 28 bits, so the shift by 3 below still fits
    // 32 bits.
    if (number == TAG_NUMBER_MASK) {
        number = 0;
        int extra = 0;
        do {
            if (p >= end)
                return DER_TRUNCATED;
            if (++extra > 4)
                return DER_IDENTIFIER_TOO_LONG;
            number = (number << 7) | (*p & 0x7F);
        } while (*p++ & 0x80);
    }
    if (p >= end)
        return DER_TRUNCATED;
    uint32_t length = *p++;
    // Long form: the low seven bits count the length bytes that follow. 82 01 0A has count 2 and
    // gives 0x010A = 266. More than four bytes would not fit uint32_t.
    if (length & 0x80) {
        uint32_t count = length & 0x7F;
        if (count > 4)
            return DER_LENGTH_TOO_LONG;
        length = 0;
        for (uint32_t i = 0; i < count; i++) {
            if (p >= end)
                return DER_TRUNCATED;
            length = (length << 8) | *p++;
        }
    }
    // A SEQUENCE, 0x30, becomes 0 | 4 | (16 << 3) = 132.
    header->tag = (static_cast<uint32_t>(first >> 6)) | ((first & 0x20) ? 4u : 0u) | (number << 3);
    header->value = p;
    header->valueLen = length;
    return DER_OK;
}

}  // namespace

int der_get_item(const unsigned char* data, uint32_t length, const unsigned char* path, der_item* item) {
    *item = der_item();
    if (data == nullptr || path == nullptr)
        return DER_TRUNCATED;
    const unsigned char* bufferEnd = data + length;
    const unsigned char* level = data;
    const unsigned char* levelEnd = bufferEnd;
    uint32_t previousTag = 0;
    bool first = true;
    tHeader chosen;
    const unsigned char* chosenStart = nullptr;
    for (const unsigned char* pos = path; *pos != 0; pos++) {
        const unsigned char* p = level;
        // The shift drops the class and constructed bits, so only the tag number decides.
        if (!first && (previousTag >> 3) == BIT_STRING) {
            if (p >= levelEnd)
                return DER_TRUNCATED;
            p++;  // the count of unused bits
        }
        for (unsigned n = 1; n < *pos; n++) {
            // A run of zero bytes counts as one position, however long it is.
            if (levelEnd - p >= 2 && p[0] == 0 && p[1] == 0) {
                p += 2;
                while (p < levelEnd && *p == 0)
                    p++;
                continue;
            }
            tHeader skipped;
            int rv = ReadHeader(p, levelEnd, &skipped);
            if (rv != DER_OK)
                return rv;
            // The element looked for must begin after this one, inside the level.
            if (skipped.valueLen >= static_cast<uint32_t>(levelEnd - skipped.value))
                return DER_MISSING;
            p = skipped.value + skipped.valueLen;
        }
        int rv = ReadHeader(p, bufferEnd, &chosen);
        if (rv != DER_OK)
            return rv;
        uint32_t room = static_cast<uint32_t>(bufferEnd - chosen.value);
        // Below the outermost element (whose length the caller compares with the buffer) an
        // element must lie inside the buffer.
        if (!first && chosen.valueLen > room)
            return DER_TRUNCATED;
        chosenStart = p;
        previousTag = chosen.tag;
        first = false;
        level = chosen.value;
        // The outermost element may announce more than the buffer holds. Its level is then cut to
        // the buffer, so the search for its children stays inside.
        levelEnd = chosen.value + (chosen.valueLen < room ? chosen.valueLen : room);
    }
    // Only an empty path gets here without a chosen element.
    if (chosenStart == nullptr)
        return DER_MISSING;
    item->tag = chosen.tag;
    item->value = chosen.value;
    item->valueLen = chosen.valueLen;
    item->element = chosenStart;
    item->elementLen = static_cast<uint32_t>(chosen.value - chosenStart) + chosen.valueLen;
    return DER_OK;
}

namespace {

const unsigned char PATH_CERT[] = {1, 0};
// The serial number is second because the version element comes first in the certificate body. The
// other positions below count the version too.
const unsigned char PATH_SERIAL[] = {1, 1, 2, 0};
const unsigned char PATH_ISSUER[] = {1, 1, 4, 0};
const unsigned char PATH_NOT_BEFORE[] = {1, 1, 5, 1, 0};
const unsigned char PATH_NOT_AFTER[] = {1, 1, 5, 2, 0};
const unsigned char PATH_SUBJECT[] = {1, 1, 6, 0};
// Element 7 is the key information, whose second part is a BIT STRING. The RSAPublicKey is
// position 1 inside that string.
const unsigned char PATH_PUBLIC_KEY[] = {1, 1, 7, 2, 1, 0};
const unsigned char PATH_MODULUS[] = {1, 1, 7, 2, 1, 1, 0};
const unsigned char PATH_EXPONENT[] = {1, 1, 7, 2, 1, 2, 0};

// Copies a whole element, or its value without a leading zero byte.
int Copy(const unsigned char* data, uint32_t length, const unsigned char* path, bool valueOnly,
         std::vector<unsigned char>* out, der_item* found = nullptr) {
    der_item item;
    int rv = der_get_item(data, length, path, &item);
    if (rv != DER_OK)
        return rv;
    const unsigned char* from = valueOnly ? item.value : item.element;
    uint32_t count = valueOnly ? item.valueLen : item.elementLen;
    // A length that the buffer does not hold is cut to what is there.
    uint32_t room = static_cast<uint32_t>(data + length - from);
    if (count > room)
        count = room;
    // DER puts a zero byte before a positive INTEGER whose top bit is set, so a 2048-bit modulus
    // has 257 value bytes and 256 are kept.
    if (valueOnly && count > 0 && from[0] == 0) {
        from++;
        count--;
    }
    try {
        out->assign(from, from + count);
    } catch (const std::bad_alloc&) {
        return DER_TRUNCATED;
    }
    if (found != nullptr)
        *found = item;
    return DER_OK;
}

}  // namespace

int cert_get_fields(const unsigned char* data, uint32_t length, cert_fields* fields) {
    *fields = cert_fields();
    der_item cert;
    int rv = der_get_item(data, length, PATH_CERT, &cert);
    if (rv != DER_OK)
        return rv;
    if (cert.elementLen > length)
        return DER_CERT_TOO_LONG;
    fields->certLen = cert.elementLen;
    // From here on the padding after the certificate is out of reach for the walks below.
    length = cert.elementLen;

    if ((rv = Copy(data, length, PATH_SUBJECT, false, &fields->subject)) != DER_OK)
        return rv;
    if ((rv = Copy(data, length, PATH_ISSUER, false, &fields->issuer)) != DER_OK)
        return rv;
    der_item serial;
    if ((rv = der_get_item(data, length, PATH_SERIAL, &serial)) != DER_OK)
        return rv;
    // Also catches a certificate without the version element: position 2 is then the signature
    // algorithm, a SEQUENCE with tag 132 instead of 16.
    if (serial.tag != UNIVERSAL_INTEGER_TAG)
        return DER_LENGTH_TOO_LONG;
    if ((rv = Copy(data, length, PATH_SERIAL, false, &fields->serial)) != DER_OK)
        return rv;
    // The dates are not stored; a certificate in which they can't be found is refused.
    der_item unused;
    if ((rv = der_get_item(data, length, PATH_NOT_BEFORE, &unused)) != DER_OK)
        return rv;
    if ((rv = der_get_item(data, length, PATH_NOT_AFTER, &unused)) != DER_OK)
        return rv;
    if ((rv = Copy(data, length, PATH_MODULUS, true, &fields->modulus)) != DER_OK)
        return rv;
    if ((rv = Copy(data, length, PATH_EXPONENT, true, &fields->exponent)) != DER_OK)
        return rv;
    return Copy(data, length, PATH_PUBLIC_KEY, false, &fields->publicKey);
}

}  // namespace jurn_p11
