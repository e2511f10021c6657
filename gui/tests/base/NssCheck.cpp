#include "NssCheck.h"

#include "Programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace guitest {

namespace {

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The NSS tools load the modules that a database names, the project's module among them: a
// sanitized build's module runs in them only with the sanitizer runtimes loaded first, and the
// tools' own leaks are not ours to report.
int RunNssTool(std::vector<std::string> arguments, std::string* output) {
    std::vector<std::string> command = {"env"};
#ifdef JURN_SANITIZER_PRELOAD
    command.push_back(std::string("LD_PRELOAD=") + JURN_SANITIZER_PRELOAD);
    const char* options = std::getenv("ASAN_OPTIONS");
    command.push_back(std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") + ":detect_leaks=0");
#endif
    command.insert(command.end(), arguments.begin(), arguments.end());
    return JurnTest::RunProgram(command, output);
}

}  // namespace

std::vector<NssListed> CertutilList(const std::string& folder, bool allTokens) {
    std::vector<std::string> command = {"certutil", "-L", "-d", "sql:" + folder};
    if (allTokens)
        command.insert(command.end(), {"-h", "all"});
    std::string output;
    EXPECT_EQ(RunNssTool(command, &output), 0) << output;
    std::vector<NssListed> listed;
    std::istringstream lines(output);
    std::string line;
    bool pastHeader = false;
    while (std::getline(lines, line)) {
        if (line.find("SSL,S/MIME,JAR/XPI") != std::string::npos) {
            pastHeader = true;
            continue;
        }
        line = Trimmed(line);
        if (!pastHeader || line.empty())
            continue;
        const size_t split = line.find_last_of(" \t");
        // Only certificate lines end in trust flags ("CT,C,C", ",,"); certutil also prints notes.
        if (split == std::string::npos || std::count(line.begin() + split, line.end(), ',') != 2)
            continue;
        listed.push_back({Trimmed(line.substr(0, split)), line.substr(split + 1)});
    }
    return listed;
}

std::vector<std::string> CertutilSerials(const std::string& folder, const std::string& nickname) {
    std::string output;
    EXPECT_EQ(RunNssTool({"certutil", "-L", "-d", "sql:" + folder, "-n", nickname}, &output), 0) << output;
    // "Serial Number:" followed by "00:e2:f5:..." on the next line (or "12 (0xc)" on the same).
    std::vector<std::string> serials;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (Trimmed(line) != "Serial Number:")
            continue;
        std::getline(lines, line);
        std::string hex;
        for (char c : Trimmed(line))
            if (c != ':')
                hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (hex.size() > 2 && hex.compare(0, 2, "00") == 0)
            hex.erase(0, 2);
        serials.push_back(hex);
    }
    std::sort(serials.begin(), serials.end());
    return serials;
}

std::string ModutilList(const std::string& folder) {
    std::string output;
    EXPECT_EQ(RunNssTool({"modutil", "-list", "-dbdir", "sql:" + folder}, &output), 0) << output;
    return output;
}

}  // namespace guitest
