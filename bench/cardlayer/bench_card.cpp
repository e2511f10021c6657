/*
 * Prepares a card benchmark: computes the least number of reads, swaps the card image and
 * redirects the home folders through environment variables, which must happen before the code
 * under test looks them up.
 */
#include "bench_card.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <stdexcept>
#include <unistd.h>

// For 460 bytes in chunks of 231, the last answer holds 229; with the status word it reaches 231,
// so 2 reads become 3. chunk must not be zero.
unsigned long ReadBinaryFloor(unsigned long size, unsigned long chunk) {
    const unsigned long STATUS_WORD = 2;
    const unsigned long lastAnswer = size % chunk;  // 0: the read at the end answers 6B 00
    const unsigned long reads = size / chunk + 1;
    return lastAnswer != 0 && lastAnswer + STATUS_WORD >= chunk ? reads + 1 : reads;
}

cardsim::ControlClient InsertBenchImage(const cardsim::Bench& bench, const cardsim::BenchReader& reader,
                                        const std::string& image) {
    cardsim::ControlClient control = bench.control(reader);
    try {
        control.remove();
    } catch (const cardsim::ControlError&) {
        // the reader was empty
    }
    control.insert(image);
    return control;
}

BenchHome::BenchHome(bool ownSettings) {
    // mkdtemp writes the chosen name into this array.
    char pattern[] = "/tmp/jurn-bench-home.XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
    setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
    if (ownSettings)
        setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
}

// FTW_DEPTH removes contents before their folder; FTW_PHYS removes links without following them.
BenchHome::~BenchHome() {
    nftw(
        m_dir.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}
