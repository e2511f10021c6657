/*
 * Replays the log in order, remembering the file selected last and charging each READ BINARY to
 * it. Reads before any such selection are counted under "?".
 */
#include "apdu_tally.h"

#include <sstream>

ApduTally ApduTally::FromLog(const std::vector<std::string>& log) {
    ApduTally tally;
    std::string current = "?";
    for (const std::string& line : log) {
        std::istringstream words(line);
        std::string kind, command;
        words >> kind >> command;
        // Eight hexadecimal digits are the four header bytes CLA, INS, P1 and P2.
        if (kind != "apdu" || command.size() < 8)
            continue;
        tally.apdus++;
        std::string ins = command.substr(2, 2);
        // "00A4020C02EF01" has exactly 14 digits and makes EF01 current; with P1 04, a selection
        // by name, current stays.
        if (ins == "A4") {
            tally.selects++;
            // SELECT by file identifier or path: the last two data bytes name the file.
            if (command.substr(4, 2) != "04" && command.size() >= 14)
                current = command.substr(command.size() - 4);
        } else if (ins == "B0") {
            tally.readBinaries++;
            tally.readsPerFile[current]++;
        }
    }
    return tally;
}

unsigned long ApduTally::ReadsOf(const std::string& fileId) const {
    auto it = readsPerFile.find(fileId);
    return it == readsPerFile.end() ? 0 : it->second;
}
