// Warm reads of the identity's text fields through the SDK, as an outside program makes them: the
// card in the first reader that holds one, its identity file read once, then every text field read
// again now and then (a pause before each read, as a program that shows the data does) and back to
// back. The data are in memory by then: what a read costs is the SDK's own work, its checks of the
// reader and the card included. Prints each figure, the goal beside the one that has it.
//
//   jurn-bench-sdk-identity [READS]   (default 200)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "IdentityTextFields.h"
#include "eidlib.h"

using namespace Velna;

namespace {

const double GOAL_MS = 1.0;  // a warm read of every text field
const std::chrono::milliseconds PAUSE(5);
const long BACK_TO_BACK = 1000;

// Every text field (bench/identity_text_fields.txt), from the card object as the caller keeps it;
// the total length, so that nothing is optimised away.
size_t ReadTextFields(QUARN_EIDCard& card) {
    QUARN_EId& id = card.getID();
    size_t total = 0;
    for (jurn_bench::IdentityTextField field : jurn_bench::IDENTITY_TEXT_FIELDS)
        total += std::string((id.*field)()).size();
    return total;
}

double Milliseconds(std::chrono::steady_clock::duration took) {
    return std::chrono::duration<double, std::milli>(took).count();
}

}  // namespace

int main(int argc, char** argv) {
    const long reads = argc > 1 ? std::atol(argv[1]) : 200;
    if (reads < 1) {
        std::fprintf(stderr, "usage: %s [READS]\n", argv[0]);
        return 2;
    }
    QUARN_InitSDK();
    int status = 0;
    try {
        QUARN_EIDCard& card = QUARN_ReaderSet::instance().getReader().getEIDCard();
        size_t checksum = ReadTextFields(card);  // the file is read here, once

        std::vector<double> paused;
        for (long i = 0; i < reads; ++i) {
            std::this_thread::sleep_for(PAUSE);
            const auto start = std::chrono::steady_clock::now();
            checksum += ReadTextFields(card);
            paused.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        }
        std::sort(paused.begin(), paused.end());
        const double median = paused[paused.size() / 2];
        const double p95 = paused[std::min(paused.size() - 1, paused.size() * 95 / 100)];

        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < BACK_TO_BACK; ++i)
            checksum += ReadTextFields(card);
        const double backToBack = Milliseconds(std::chrono::steady_clock::now() - start) / BACK_TO_BACK;

        const size_t fields = std::size(jurn_bench::IDENTITY_TEXT_FIELDS);
        std::printf("warm read of the identity's %zu text fields through the SDK (%zu bytes of text)\n", fields,
                    checksum / static_cast<size_t>(reads + BACK_TO_BACK + 1));
        std::printf("  %-40s %9.3f ms   goal <= %.1f ms: %s\n", "after a pause, median of reads", median, GOAL_MS,
                    median <= GOAL_MS ? "met" : "MISSED");
        std::printf("  %-40s %9.3f ms   goal <= %.1f ms: %s\n", "after a pause, 95th percentile", p95, GOAL_MS,
                    p95 <= GOAL_MS ? "met" : "MISSED");
        std::printf("  %-40s %9.3f ms\n", "after a pause, slowest", paused.back());
        std::printf("  %-40s %9.3f ms\n", "back to back, mean", backToBack);
    } catch (QUARN_Exception& e) {
        std::fprintf(stderr, "SDK error %08lx: %s\n", static_cast<unsigned long>(e.GetError()) & 0xFFFFFFFFul,
                     e.GetMessage());
        status = 1;
    }
    QUARN_ReleaseSDK();
    return status;
}
