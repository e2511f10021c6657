// Counts the commands that a simulated card received, from the reader's log lines
// ("apdu <command> <response> ..."), per file: each READ BINARY counts for the file selected last.
#ifndef JURN_BENCH_CARDLAYER_APDU_TALLY_H
#define JURN_BENCH_CARDLAYER_APDU_TALLY_H

#include <map>
#include <string>
#include <vector>

struct ApduTally {
    unsigned long apdus = 0;
    unsigned long selects = 0;
    unsigned long readBinaries = 0;
    // READ BINARY commands per file identifier (4 hexadecimal digits) selected before them.
    std::map<std::string, unsigned long> readsPerFile;

    static ApduTally FromLog(const std::vector<std::string>& log);
    // The READ BINARY commands for a file identifier; 0 for a file never read.
    unsigned long ReadsOf(const std::string& fileId) const;
};

#endif
