// Feeds the bytes to the identity file's mapping in both layouts, then packs what was mapped as the
// check against the security object does. VELNA_ERR_PARAM_RANGE (a field starting beyond the end)
// is the only way to refuse the input; a crash, a read past the bytes or a field longer than its
// range is a finding (the ranges of each layout do not overlap, so the packing never outgrows the
// file).
#include "applayer/identity/IdentityFields.h"
#include "common/MWException.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Velna;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CByteArray file(data, static_cast<unsigned long>(size));
    for (const bool kal : {false, true}) {
        tIdentityFields fields;
        try {
            mapIdentityFields(file, kal, fields);
        } catch (const CMWException& e) {
            if (e.GetError() != VELNA_ERR_PARAM_RANGE)
                std::abort();
            continue;
        }
        // Bytes of a field never outnumber its range: 176 is the longest text, 128 the modulus.
        if (fields.surname.size() > 176 || fields.modulus.Size() > 128 || fields.exponent.Size() > 3)
            std::abort();
        const CByteArray packed = kal ? packIdDataKAL(fields) : packIdData(fields);
        if (packed.Size() > file.Size())
            std::abort();
        packPublicKey(fields);
    }
    return 0;
}
