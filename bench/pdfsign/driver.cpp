// Signs a 1 MiB and a 100 MiB PDF with a software key, once with jurn-poppler (the signer program
// beside this one) and once with poppler's `pdfsig -add-signature` using an NSS database that holds
// the same key, and prints wall time and peak memory of each whole run, and each goal beside its
// figure.
//   jurn-pdfsign-bench [SIZE_MIB ...]        (default: 1 100)
// Goals: both signatures valid, time <= 1.0x pdfsig, peak memory <= 3x the file size. For small
// files the peak is mostly the fixed cost of any run (shared libraries), so the growth over a run
// that signs a 1 kB document is shown too, as the reason when the peak goal is missed.
#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/support/SoftwareSigner.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Velna::pdftest;

namespace {

const double TIME_GOAL = 1.0;  // at most this many times pdfsig's time
const double PEAK_GOAL = 3.0;  // peak memory at most this many times the file size

// One goal: the figure, its limit, and whether it was met (and why not).
bool printGoal(const char* what, double figure, double limit, const std::string& whyMissed) {
    const bool met = figure <= limit;
    std::printf("  %-30s %9.2fx   <= %.2fx   %s%s\n", what, figure, limit,
                met ? "met" : "MISSED: ", met ? "" : whyMissed.c_str());
    return met;
}

struct Run {
    bool ok = false;
    double seconds = 0;
    long peakKiB = 0;
};

Run measure(const std::vector<std::string>& argv) {
    Run run;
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
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Makes the document in a child process: the parent stays small, and a child forked from it for a
// measured run starts with little memory of its own.
bool makeDocumentApart(const std::string& path, int64_t bytes);

// A document of `pages` pages, each showing an image of incompressible bytes, about `bytes` long.
void makeDocument(const std::string& path, int64_t bytes) {
    const int pages = static_cast<int>(std::max<int64_t>(1, bytes / (100 * 1024)));
    const int side = 184;  // 184 x 184 RGB: about 100 kB per image
    uint64_t state = 0x9E3779B97F4A7C15ull;
    PdfBuilder pdf;
    std::string kids;
    for (int i = 0; i < pages; ++i) {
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
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>")
        .trailer("/Root 1 0 R /ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>]");
    writeFile(path, pdf.build());
}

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

bool validSignature(const std::string& path) {
    const CommandResult check = runCommand("pdfsig " + quoted(path));
    return check.output.find("Signature is Valid.") != std::string::npos;
}

std::string folderOf(const char* program) {
    const std::string self = program;
    const size_t slash = self.rfind('/');
    return slash == std::string::npos ? "." : self.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {1, 100};
    }
    char selfPath[4096];
    const ssize_t selfLength = readlink("/proc/self/exe", selfPath, sizeof selfPath - 1);
    const std::string signerProgram =
        (selfLength > 0 ? folderOf(std::string(selfPath, static_cast<size_t>(selfLength)).c_str())
                        : folderOf(argv[0])) +
        "/jurn-pdfsign-bench-signer";

    TempDir work;
    const SoftwareSigner& signer = SoftwareSigner::instance();
    signer.writePem(work.file("key.pem"), work.file("cert.pem"));
    signer.writePkcs12(work.file("key.p12"), "bench");
    const std::string nss = "sql:" + work.file("nss");
    runCommand("mkdir -p " + quoted(work.file("nss")));
    if (runCommand("certutil -N -d " + quoted(nss) + " --empty-password").exitCode != 0 ||
        runCommand("pk12util -i " + quoted(work.file("key.p12")) + " -d " + quoted(nss) + " -W ''").exitCode != 0) {
        std::fprintf(stderr, "cannot make the NSS database (certutil and pk12util come with libnss3-tools)\n");
        return 1;
    }

    // What a run costs whatever the file: the libraries loaded and their start-up.
    writeFile(work.file("baseline.pdf"), basicDocument().build());
    const Run baseline = measure({signerProgram, work.file("key.pem"), work.file("cert.pem"), work.file("baseline.pdf"),
                                  work.file("baseline-signed.pdf")});
    std::printf("baseline: signing a 1 kB document peaks at %.1f MiB\n\n", baseline.peakKiB / 1024.0);
    bool allOk = true;
    for (int mebibytes : sizes) {
        const std::string input = work.file("in-" + std::to_string(mebibytes) + "MiB.pdf");
        if (!makeDocumentApart(input, static_cast<int64_t>(mebibytes) * 1024 * 1024)) {
            std::fprintf(stderr, "cannot write %s\n", input.c_str());
            return 1;
        }
        struct stat info {};
        stat(input.c_str(), &info);
        const double fileMiB = static_cast<double>(info.st_size) / (1024.0 * 1024.0);
        const std::string ours = work.file("jurn-" + std::to_string(mebibytes) + ".pdf");
        const std::string theirs = work.file("pdfsig-" + std::to_string(mebibytes) + ".pdf");

        const Run jurn = measure({signerProgram, work.file("key.pem"), work.file("cert.pem"), input, ours});
        const Run pdfsig = measure({"/usr/bin/pdfsig", "-nssdir", nss, "-nick", "bench", "-add-signature", "-reason",
                                    "Benchmark", input, theirs});
        const bool jurnValid = jurn.ok && validSignature(ours);
        const bool pdfsigValid = pdfsig.ok && validSignature(theirs);
        const double timeRatio = pdfsig.seconds > 0 ? jurn.seconds / pdfsig.seconds : 0;
        const double peakRatio = (jurn.peakKiB / 1024.0) / fileMiB;
        const double growthRatio = ((jurn.peakKiB - baseline.peakKiB) / 1024.0) / fileMiB;
        allOk = allOk && jurnValid && pdfsigValid;

        std::printf("%.1f MiB document\n", fileMiB);
        std::printf("  %-8s %10s %12s   %s\n", "signer", "time (s)", "peak (MiB)", "signature");
        std::printf("  %-8s %10.3f %12.1f   %s\n", "jurn", jurn.seconds, jurn.peakKiB / 1024.0,
                    jurnValid ? "valid" : "FAILED");
        std::printf("  %-8s %10.3f %12.1f   %s\n", "pdfsig", pdfsig.seconds, pdfsig.peakKiB / 1024.0,
                    pdfsigValid ? "valid" : "FAILED");
        std::printf("  %-30s %10s   %-8s   %s\n", "goal", "figure", "goal", "result");
        bool met = jurnValid && pdfsigValid;
        if (!met)
            std::printf("  %-30s %10s   %-8s   MISSED: %s\n", "both signatures valid", "no", "yes",
                        jurnValid ? "pdfsig's signature failed" : "jurn's signature failed or does not verify");
        char why[160];
        std::snprintf(why, sizeof why, "jurn took %.3f s, pdfsig %.3f s", jurn.seconds, pdfsig.seconds);
        met = printGoal("time / pdfsig's time", timeRatio, TIME_GOAL, why) && met;
        std::snprintf(why, sizeof why, "peak %.1f MiB for a %.1f MiB file; %.1f MiB of it is any run's fixed cost",
                      jurn.peakKiB / 1024.0, fileMiB, baseline.peakKiB / 1024.0);
        met = printGoal("peak memory / file size", peakRatio, PEAK_GOAL, why) && met;
        std::printf("  %-30s %9.2fx   %-8s   %s\n", "growth over a 1 kB run / file", growthRatio, "-",
                    "(no goal: the peak without the fixed cost)");
        std::printf("  all goals: %s\n\n", met ? "met" : "MISSED");
    }
    return allOk ? 0 : 1;
}
