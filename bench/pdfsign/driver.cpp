// Signs a 1 MB and a 100 MB PDF with a software key, once with jurn-poppler (the signer program
// beside this one) and once with poppler's `pdfsig -add-signature` using an NSS database that holds
// the same key, and prints wall time and peak memory of each whole run.
//   jurn-pdfsign-bench [SIZE_MB ...]        (default: 1 100)
// Goals: time <= 1.0x pdfsig, peak memory <= 3x the file size. For small files the peak is mostly
// the fixed cost of any run (shared libraries), so the table also shows the growth over a run that
// signs a 1 kB document.
#include "bench/pdfsign/runs.h"
#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/support/SoftwareSigner.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Velna::pdftest;
using namespace Velna::pdfbench;

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {1, 100};
    }
    const std::string signerProgram = programFolder(argv[0]) + "/jurn-pdfsign-bench-signer";

    TempDir work;
    const SoftwareSigner& signer = SoftwareSigner::instance();
    signer.writePem(work.file("key.pem"), work.file("cert.pem"));
    const std::string nss = makeNssDatabase(work.path());
    if (nss.empty()) {
        std::fprintf(stderr, "cannot make the NSS database (certutil and pk12util come with libnss3-tools)\n");
        return 1;
    }

    // What a run costs whatever the file: the libraries loaded and their start-up.
    writeFile(work.file("baseline.pdf"), basicDocument().build());
    const Run baseline = measure({signerProgram, work.file("key.pem"), work.file("cert.pem"), work.file("baseline.pdf"),
                                  work.file("baseline-signed.pdf")});
    std::printf("baseline: signing a 1 kB document peaks at %.1f MiB\n\n", baseline.peakKiB / 1024.0);
    std::printf("%-8s %-10s %10s %12s %10s %12s %14s   %s\n", "file", "signer", "time (s)", "peak (MiB)", "vs pdfsig",
                "peak/file", "growth/file", "goals");
    bool allOk = true;
    for (int megabytes : sizes) {
        const std::string input = work.file("in-" + std::to_string(megabytes) + "MB.pdf");
        if (!makeDocumentApart(input, static_cast<int64_t>(megabytes) * 1024 * 1024)) {
            std::fprintf(stderr, "cannot write %s\n", input.c_str());
            return 1;
        }
        struct stat info {};
        stat(input.c_str(), &info);
        const double fileMiB = static_cast<double>(info.st_size) / (1024.0 * 1024.0);
        const std::string ours = work.file("jurn-" + std::to_string(megabytes) + ".pdf");
        const std::string theirs = work.file("pdfsig-" + std::to_string(megabytes) + ".pdf");

        const Run jurn = measure({signerProgram, work.file("key.pem"), work.file("cert.pem"), input, ours});
        const Run pdfsig = measure({"/usr/bin/pdfsig", "-nssdir", nss, "-nick", "bench", "-add-signature", "-reason",
                                    "Benchmark", input, theirs});
        const bool jurnValid = jurn.ok && validSignature(ours);
        const bool pdfsigValid = pdfsig.ok && validSignature(theirs);
        const double timeRatio = pdfsig.seconds > 0 ? jurn.seconds / pdfsig.seconds : 0;
        const double peakRatio = (jurn.peakKiB / 1024.0) / fileMiB;
        const bool goals = jurnValid && pdfsigValid && timeRatio <= 1.0 && peakRatio <= 3.0;
        allOk = allOk && jurnValid && pdfsigValid;

        char label[32];
        std::snprintf(label, sizeof label, "%.1f MB", fileMiB);
        const double growthRatio = ((jurn.peakKiB - baseline.peakKiB) / 1024.0) / fileMiB;
        std::printf("%-8s %-10s %10.3f %12.1f %9.2fx %11.2fx %13.2fx   %s\n", label, jurnValid ? "jurn" : "jurn FAILED",
                    jurn.seconds, jurn.peakKiB / 1024.0, timeRatio, peakRatio, growthRatio, goals ? "met" : "MISSED");
        std::printf("%-8s %-10s %10.3f %12.1f %10s %11.2fx\n", "", pdfsigValid ? "pdfsig" : "pdfsig FAILED",
                    pdfsig.seconds, pdfsig.peakKiB / 1024.0, "", (pdfsig.peakKiB / 1024.0) / fileMiB);
    }
    return allOk ? 0 : 1;
}
