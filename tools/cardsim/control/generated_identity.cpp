/*
 * Reads a tab-separated file of names and values into a map, undoing backslash escapes; a name
 * that occurs twice keeps its last value.
 */
#include "control/generated_identity.h"

#include <fstream>

namespace cardsim {

std::map<std::string, std::string> GeneratedIdentityFields(const std::string& cardFolder) {
    std::ifstream in(cardFolder + "/identity.tsv");
    std::map<std::string, std::string> fields;
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        std::string value;
        for (size_t i = tab + 1; i < line.size(); i++) {
            // An escaped character other than n stands for itself; a backslash ending the line is
            // kept.
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i] == 'n' ? '\n' : line[i];
                continue;
            }
            value += line[i];
        }
        fields[line.substr(0, tab)] = value;
    }
    return fields;
}

}  // namespace cardsim
