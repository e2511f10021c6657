// What the card benchmarks share around a run: the simulated card put in its reader, and a fresh
// home folder for the card-file cache (and, where asked, the settings).
#ifndef JURN_BENCH_CARDLAYER_BENCH_CARD_H
#define JURN_BENCH_CARDLAYER_BENCH_CARD_H

#include "control/bench.h"

#include <string>

// The fewest READ BINARY commands in which the card layer's read loop can read a whole file of this
// size in chunks of this many bytes: the loop knows no file size and stops only at an answer that,
// with its status word, is shorter than a chunk, or at 6B 00 past the end. So a file whose last
// chunk is full, or one or two bytes short of full, takes one command more than ceil(size / chunk):
// the one that meets the end.
unsigned long ReadBinaryFloor(unsigned long size, unsigned long chunk);

// The control of the bench's reader, with the image in it in place of whatever card was there.
cardsim::ControlClient InsertBenchImage(const cardsim::Bench& bench, const cardsim::BenchReader& reader,
                                        const std::string& image);

// A fresh, empty folder made XDG_DATA_HOME (and XDG_CONFIG_HOME with ownSettings), removed at the end.
class BenchHome {
public:
    explicit BenchHome(bool ownSettings);
    ~BenchHome();
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

private:
    std::string m_dir;
};

#endif
