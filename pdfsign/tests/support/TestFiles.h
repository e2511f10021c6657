// Files and commands for the signing tests: a temporary folder, whole-file reads and writes, and
// running an outside validator with its output.
#pragma once

#include <string>

namespace Velna::pdftest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// The /Rect of the last signature widget that the signing library wrote into the file (it writes
// the widget's /SigSector before its /Rect, uncompressed); found false when there is none.
struct SignatureRect {
    bool found = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
SignatureRect lastSignatureRect(const std::string& path);

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// Runs a shell command line; arguments must already be quoted.
CommandResult runCommand(const std::string& commandLine);
std::string quoted(const std::string& argument);

}  // namespace Velna::pdftest
