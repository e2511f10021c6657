// The certificate field extraction over any bytes a card file could hold: it must end with a result,
// never read outside the buffer, and every field it returns must lie inside the input.
#include "pkcs11/CertFields.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that a read past the end is caught.
    std::vector<unsigned char> input(data, data + size);
    jurn_p11::cert_fields fields;
    int rv = jurn_p11::cert_get_fields(input.data(), static_cast<uint32_t>(input.size()), &fields);
    if (rv > 0 || fields.certLen > size)
        std::abort();
    for (const auto* field :
         {&fields.subject, &fields.issuer, &fields.modulus, &fields.exponent, &fields.publicKey, &fields.serial}) {
        if (field->size() > size)
            std::abort();
    }
    const unsigned char path[] = {1, 1, 7, 2, 1, 1, 0};
    jurn_p11::der_item item;
    if (jurn_p11::der_get_item(input.data(), static_cast<uint32_t>(input.size()), path, &item) == 0 &&
        (item.value < input.data() || item.value + item.valueLen > input.data() + input.size()))
        std::abort();
    return 0;
}
