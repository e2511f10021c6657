// One process of the status cache tests: several threads ask for the status of the same
// certificates at once, through a store without card (its CA certificates from the certificates
// directory of the settings), and the status cache of the settings.
//
//     jurn-applayer-status-worker <threads> <certificate.der>...
//
// Prints "status <n> <status>" per certificate (the same for every thread, else "mismatch <n>")
// and "slowest-ms <ms>", the longest single call. Exit status 0 unless something failed.
#include "applayer/card/AppLayer.h"
#include "applayer/certificates/Certif.h"
#include "applayer/certificates/Certifs.h"
#include "common/MWException.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace Velna;

namespace {

CByteArray ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return CByteArray(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const int threads = std::atoi(argv[1]);
    int result = 0;
    std::unique_ptr<APL_Certifs> store;
    try {
        CAppLayer::instance();
        store = std::make_unique<APL_Certifs>();
        store->initSODCAs();  // the CAs that OCSP answers are checked against, as a card's store has them
        std::vector<APL_Certif*> certs;
        for (int i = 2; i < argc; ++i)
            certs.push_back(store->addCert(ReadBytes(argv[i]), APL_CERTIF_TYPE_AUTHENTICATION, false));
        std::vector<std::vector<int>> seen(static_cast<size_t>(threads), std::vector<int>(certs.size(), -1));
        std::vector<long> slowest(static_cast<size_t>(threads), 0);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (size_t k = 0; k < certs.size(); ++k) {
                    const size_t n = (k + static_cast<size_t>(t)) % certs.size();
                    const auto start = std::chrono::steady_clock::now();
                    seen[t][n] = certs[n]->getStatus();
                    const long ms = static_cast<long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                            .count());
                    slowest[t] = std::max(slowest[t], ms);
                }
            });
        for (std::thread& worker : workers)
            worker.join();
        long slowestMs = 0;
        for (int t = 0; t < threads; ++t)
            slowestMs = std::max(slowestMs, slowest[t]);
        for (size_t n = 0; n < certs.size(); ++n) {
            bool same = true;
            for (int t = 1; t < threads; ++t)
                same = same && seen[t][n] == seen[0][n];
            if (same) {
                std::printf("status %zu %d\n", n, seen[0][n]);
            } else {
                std::printf("mismatch %zu\n", n);
                result = 1;
            }
        }
        std::printf("slowest-ms %ld\n", slowestMs);
    } catch (const CMWException& e) {
        std::printf("error %ld\n", static_cast<long>(e.GetError()));
        result = 1;
    }
    std::fflush(stdout);
    store.reset();
    CAppLayer::release();
    return result;
}
