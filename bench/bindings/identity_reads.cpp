// The C++ side of the bindings' benchmark: the warm identity reads (every text field) of the card in
// the first reader, timed through the SDK itself.
//
//   jurn-bench-bindings-cpp COUNT   prints "cpp <seconds>"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "eidlib.h"

using namespace Velna;

namespace {

size_t ReadAllFields(QUARN_EId& id) {
    const char* (QUARN_EId::*fields[])() = {&QUARN_EId::getDocumentVersion,
                                            &QUARN_EId::getDocumentType,
                                            &QUARN_EId::getCountry,
                                            &QUARN_EId::getGivenName,
                                            &QUARN_EId::getSurname,
                                            &QUARN_EId::getGender,
                                            &QUARN_EId::getDateOfBirth,
                                            &QUARN_EId::getNationality,
                                            &QUARN_EId::getDocumentPAN,
                                            &QUARN_EId::getValidityBeginDate,
                                            &QUARN_EId::getValidityEndDate,
                                            &QUARN_EId::getHeight,
                                            &QUARN_EId::getDocumentNumber,
                                            &QUARN_EId::getCivilianIdNumber,
                                            &QUARN_EId::getKindOfTitle,
                                            &QUARN_EId::getPlaceOfBirth,
                                            &QUARN_EId::getResidence,
                                            &QUARN_EId::getIssuingEntity,
                                            &QUARN_EId::getLocalofRequest,
                                            &QUARN_EId::getGivenNameFather,
                                            &QUARN_EId::getSurnameFather,
                                            &QUARN_EId::getGivenNameMother,
                                            &QUARN_EId::getSurnameMother,
                                            &QUARN_EId::getParents,
                                            &QUARN_EId::getValidation,
                                            &QUARN_EId::getMRZ1,
                                            &QUARN_EId::getMRZ2,
                                            &QUARN_EId::getMRZ3,
                                            &QUARN_EId::getAccidentalIndications};
    size_t total = 0;
    for (auto field : fields)
        total += std::string((id.*field)()).size();
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 10000;
    QUARN_InitSDK();
    int status = 0;
    try {
        QUARN_EIDCard& card = QUARN_ReaderSet::instance().getReader().getEIDCard();
        size_t checksum = ReadAllFields(card.getID());  // warm: the file is read once
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < count; ++i)
            checksum += ReadAllFields(card.getID());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("cpp %.6f %zu\n", took.count(), checksum);
    } catch (QUARN_Exception& e) {
        std::fprintf(stderr, "error %08lx\n", static_cast<unsigned long>(e.GetError()) & 0xFFFFFFFFul);
        status = 1;
    }
    QUARN_ReleaseSDK();
    return status;
}
