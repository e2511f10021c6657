// The C++ side of the bindings' benchmark: warm reads of the identity's text fields (those of the
// SDK's benchmark) of the card in the first reader, timed through the SDK itself.
//
//   jurn-bench-bindings-cpp COUNT   prints "cpp <seconds>"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "IdentityTextFields.h"
#include "eidlib.h"

using namespace Velna;

namespace {

size_t ReadAllFields(QUARN_EId& id) {
    size_t total = 0;
    for (jurn_bench::IdentityTextField field : jurn_bench::IDENTITY_TEXT_FIELDS)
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
