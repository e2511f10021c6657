// Signs a 1 MiB and a 100 MiB PDF with a software key, once with jurn-poppler (the signer program
// beside this one) and once with poppler's `pdfsig -add-signature` using an NSS database that holds
// the same key, and prints wall time and peak memory of each whole run, and each goal beside its
// figure.
//   jurn-pdfsign-bench [SIZE_MIB ...]        (default: 1 100)
// Goals: both signatures valid, time <= 1.0x pdfsig, peak memory <= a fixed part (what any run
// costs: its libraries and their start-up, about 13 MiB) plus a multiple of the file size, so that
// one goal holds for a small file, where the fixed part is most of the peak, and a large one. The
// growth over a run that signs a 1 kB document is shown too.
#include "bench/pdfsign/runs.h"
#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/support/SoftwareSigner.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Velna::pdftest;
using namespace Velna::pdfbench;

namespace {

const double TIME_GOAL = 1.0;  // at most this many times pdfsig's time
// Peak memory at most this fixed part plus this many times the file size.
const double PEAK_FIXED_MIB = 20.0;
const double PEAK_PER_FILE = 1.5;

}  // namespace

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
        const double peakMiB = jurn.peakKiB / 1024.0;
        const double peakGoalMiB = PEAK_FIXED_MIB + PEAK_PER_FILE * fileMiB;
        const bool peakMet = peakMiB <= peakGoalMiB;
        std::printf("  %-30s %7.1f MiB   <= %.0f + %.1f x %.1f = %.1f MiB   %s%s\n", "peak memory", peakMiB,
                    PEAK_FIXED_MIB, PEAK_PER_FILE, fileMiB, peakGoalMiB,
                    peakMet ? "met" : "MISSED: ", peakMet ? "" : why);
        met = peakMet && met;
        std::printf("  %-30s %9.2fx   %-8s   %s\n", "growth over a 1 kB run / file", growthRatio, "-",
                    "(no goal: the peak without the fixed cost)");
        std::printf("  all goals: %s\n\n", met ? "met" : "MISSED");
    }
    return allOk ? 0 : 1;
}
