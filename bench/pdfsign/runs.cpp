/*
 * Runs programs as child processes to time them and read their peak memory, and prepares and
 * checks the files they work on. Documents are built in a child too, since a forked child's memory
 * before execv counts towards the peak that measure reports. The remaining functions set up
 * pdfsig's key database, read its verdict on a signed file, print a goal's line and find the
 * sibling programs.
 */
#include "bench/pdfsign/runs.h"

#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/support/SoftwareSigner.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velna::pdfbench {

using namespace Velna::pdftest;

// If fork or wait4 fails, the default Run comes back, with ok false and zero figures. A program
// that starts but fails still has its time and peak filled in.
Run measure(const std::vector<std::string>& argv) {
    Run run;
    // Text still buffered would be copied into the child and written a second time when freopen
    // closes its stdout.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        // Keep the table readable: the tools' own diagnostics go nowhere.
        if (freopen("/dev/null", "w", stderr) == nullptr || freopen("/dev/null", "w", stdout) == nullptr) {
            _exit(127);
        }
        execv(args[0], args.data());
        // Reached only when execv fails; it does no PATH search. _exit skips the parent's exit
        // handlers copied by fork, and 127 makes ok false.
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 gives the usage of this child alone, whereas RUSAGE_CHILDREN would give the largest
    // peak of all children so far.
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

namespace {

// A document of `pages` pages, each showing an image of incompressible bytes, about `bytes` long.
void makeDocument(const std::string& path, int64_t bytes) {
    // For 1 MiB, 1048576 / 102400 gives 10 pages, each with 184 x 184 x 3 = 101568 bytes of
    // pixels.
    const int pages = static_cast<int>(std::max<int64_t>(1, bytes / (100 * 1024)));
    const int side = 184;  // 184 x 184 RGB: about 100 kB per image
    // The fixed seed makes the same bytes on every run. It must not be zero, because the shifts
    // and xors below would then stay at zero.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    PdfBuilder pdf;
    std::string kids;
    for (int i = 0; i < pages; ++i) {
        // Objects 1 and 2 are the catalog and the page tree, so the first page takes 3, 4 and 5
        // (page, contents, image) and the second 6, 7 and 8.
        const int page = 3 + 3 * i;
        kids += std::to_string(page) + " 0 R ";
        std::string pixels(static_cast<size_t>(side) * side * 3, '\0');
        for (char& c : pixels) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            c = static_cast<char>(state);
        }
        pdf.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(page + 1) +
                             " 0 R /Resources << /XObject << /Im0 " + std::to_string(page + 2) + " 0 R >> >> >>");
        pdf.stream(page + 1, "", "q 500 0 0 500 48 171 cm /Im0 Do Q");
        pdf.stream(page + 2,
                   "/Type /XObject /Subtype /Image /Width 184 /Height 184 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                   pixels);
    }
    // Comes after the loop because kids is complete only then.
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>")
        .trailer("/Root 1 0 R /ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>]");
    writeFile(path, pdf.build());
}

}  // namespace

bool makeDocumentApart(const std::string& path, int64_t bytes) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        makeDocument(path, bytes);
        _exit(0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string makeNssDatabase(const std::string& folder) {
    const std::string p12 = folder + "/key.p12", nss = "sql:" + folder + "/nss";
    SoftwareSigner::instance().writePkcs12(p12, "bench");
    // certutil needs the folder to exist, and pk12util needs the database that certutil creates.
    runCommand("mkdir -p " + quoted(folder + "/nss"));
    if (runCommand("certutil -N -d " + quoted(nss) + " --empty-password").exitCode != 0 ||
        runCommand("pk12util -i " + quoted(p12) + " -d " + quoted(nss) + " -W ''").exitCode != 0)
        return std::string();
    return nss;
}

// The verdict is read from pdfsig's printed text, so a file without a signature gives false.
bool validSignature(const std::string& path) {
    const CommandResult check = runCommand("pdfsig " + quoted(path));
    return check.output.find("Signature is Valid.") != std::string::npos;
}

bool printGoal(const char* what, double figure, double limit, const std::string& whyMissed) {
    // Compares the unrounded figure: 1.004 against 1.0 prints as 1.00x and is still missed, while
    // an equal figure is met.
    const bool met = figure <= limit;
    std::printf("  %-30s %9.2fx   <= %.2fx   %s%s\n", what, figure, limit,
                met ? "met" : "MISSED: ", met ? "" : whyMissed.c_str());
    return met;
}

std::string programFolder(const char* argv0) {
    char selfPath[4096];
    // readlink adds no terminating zero, so the string is built from the returned length; argv0
    // serves when the link cannot be read.
    const ssize_t length = readlink("/proc/self/exe", selfPath, sizeof selfPath - 1);
    const std::string self = length > 0 ? std::string(selfPath, static_cast<size_t>(length)) : std::string(argv0);
    const size_t slash = self.rfind('/');
    // "/opt/bench/tool" gives "/opt/bench"; a bare name gives the current folder.
    return slash == std::string::npos ? "." : self.substr(0, slash);
}

}  // namespace Velna::pdfbench
