#pragma once
// What the card-image generator wrote beside a national card: its identity fields (identity.tsv),
// for tests that compare what a layer reads with what the card holds.
#include <map>
#include <string>

namespace cardsim {

// The fields of <card folder>/identity.tsv by name ("surname"), with the generator's escapes
// undone (a backslash written as two, a line break as "\n"); empty when the file is missing.
std::map<std::string, std::string> GeneratedIdentityFields(const std::string& cardFolder);

}  // namespace cardsim
