// What the PDF signing benchmarks share: one measured run of a program (wall time, peak memory),
// the documents they sign, the pdfsig check of a signed file and the folder of the running program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velna::pdfbench {

struct Run {
    bool ok = false;
    double seconds = 0;
    long peakKiB = 0;
};

// Runs the program (argv[0] is its path) with its output dropped, and measures it.
Run measure(const std::vector<std::string>& argv);

// A document of about `bytes` bytes, one page per 100 kB, each showing an image of incompressible
// bytes. Made in a child process: the caller stays small, and a child forked from it for a measured
// run starts with little memory of its own.
bool makeDocumentApart(const std::string& path, int64_t bytes);

// An NSS database in folder/nss that holds the test software key under the nickname "bench", for
// pdfsig; returns its "sql:" name, empty when certutil or pk12util fail.
std::string makeNssDatabase(const std::string& folder);

// pdfsig finds the signature valid.
bool validSignature(const std::string& path);

// One goal: the figure (a ratio), the most it may be, and "met" or "MISSED" with why; true when met.
bool printGoal(const char* what, double figure, double limit, const std::string& whyMissed);

// The folder of the running program (its siblings are the other benchmark programs).
std::string programFolder(const char* argv0);

}  // namespace Velna::pdfbench
