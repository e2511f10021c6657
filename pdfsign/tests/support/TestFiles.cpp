/*
 * Gives tests a folder that lives as long as its TempDir object, plain file access and shell
 * commands. Writing and creating the folder throw on failure, while reading, looking up a
 * rectangle and running a command report it through their results: empty text, found false or exit
 * code -1.
 */
#include "pdfsign/tests/support/TestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velna::pdftest {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X in place, so the string must be
    // writable and holds the real path afterwards.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jurn-pdfsign-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    // FTW_DEPTH visits a folder after its contents, since remove() needs it empty. FTW_PHYS does
    // not follow symbolic links, so a link goes and its target stays.
    nftw(
        m_path.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

SignatureRect lastSignatureRect(const std::string& path) {
    SignatureRect rect;
    const std::string file = readFile(path);
    // Updates are appended to a PDF, so the last match is the newest widget. The rectangle counts
    // as found when all four numbers parse.
    const size_t widget = file.rfind("/SigSector");
    const size_t at = widget == std::string::npos ? widget : file.find("/Rect [", widget);
    if (at != std::string::npos)
        rect.found =
            std::sscanf(file.c_str() + at, "/Rect [%lf %lf %lf %lf", &rect.x1, &rect.y1, &rect.x2, &rect.y2) == 4;
    return rect;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

std::string quoted(const std::string& argument) {
    std::string out = "'";
    for (char c : argument) {
        if (c == '\'') {
            // Within single quotes a quote cannot be escaped, so the text is closed, a quote added
            // and the text reopened: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

CommandResult runCommand(const std::string& commandLine) {
    CommandResult result;
    FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe) {
        return result;
    }
    char buffer[4096];
    size_t got;
    // Reads until the command closes its output; closing the pipe earlier could end a command that
    // is still writing.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    // A command ended by a signal has no exit code and reports -1, like one that could not be
    // started.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace Velna::pdftest
