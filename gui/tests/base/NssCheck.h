#pragma once
// What Debian's NSS tools see in a database folder: certutil -L's certificates (nickname and
// trust) and the serial numbers under a nickname, modutil -list's modules.
#include <string>
#include <vector>

namespace guitest {

struct NssListed {
    std::string nickname;
    std::string trust;  // ",," for none
};

// The database's own certificates, or with allTokens those of every token the database's modules
// offer too (the card's, named "<token>:<nickname>"), with "u" in the trust of a certificate whose
// private key NSS found.
std::vector<NssListed> CertutilList(const std::string& folder, bool allTokens = false);
// The serial numbers (upper-case hexadecimal, no leading zero byte) of the certificates under the
// nickname.
std::vector<std::string> CertutilSerials(const std::string& folder, const std::string& nickname);
std::string ModutilList(const std::string& folder);

}  // namespace guitest
