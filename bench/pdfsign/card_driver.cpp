// PDF signing with the (simulated) national card beside poppler's `pdfsig -add-signature` with a
// software key, on the same files in the same run:
//   jurn-pdfsign-card-bench [COUNT SMALL_MB LARGE_MB]        (default: 50 1 100)
// A batch of COUNT documents of SMALL_MB signed in one job (one PIN), and one document of
// LARGE_MB; pdfsig signs each file in a run of its own. Like is compared with like: both sides are
// whole program runs, process start included (for the batch, our one run divided by the
// documents; pdfsig's runs one per document, as it signs one file per run), less only what the
// card itself takes per signature (measured by the signer program right after the job), which
// pdfsig's software key does not. The signing job alone and the start and card connection are
// shown beside, for reading.
// Goals, each printed beside its figure with "met" or "MISSED": time per document <= 1.0x pdfsig's,
// for the batch and for the large document; peak memory of the large document <= 1.5x its size.
// The card must be in a reader of the pcscd that PCSCLITE_CSOCK_NAME names (run-card.sh sees to it).
#include "bench/pdfsign/runs.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Velna::pdftest;
using namespace Velna::pdfbench;

namespace {

const double TIME_GOAL = 1.0;  // at most this many times pdfsig's time per document
const double PEAK_GOAL = 1.5;  // peak memory of the large document at most this many times its size

struct CardJob {
    Run run;                  // the whole program
    double cardSeconds = 0;   // per signature
    double jobSeconds = 0;    // the signing job alone
    double setupSeconds = 0;  // starting the application layer and connecting the card
};

CardJob signWithCard(const std::string& program, const TempDir& work, const std::string& folder,
                     const std::vector<std::string>& inputs) {
    CardJob job;
    runCommand("mkdir -p " + quoted(folder));
    std::vector<std::string> argv = {program, work.file("card-report.txt"), folder};
    argv.insert(argv.end(), inputs.begin(), inputs.end());
    job.run = measure(argv);
    if (job.run.ok && std::sscanf(readFile(work.file("card-report.txt")).c_str(), "%lf %lf %lf", &job.cardSeconds,
                                  &job.jobSeconds, &job.setupSeconds) != 3)
        job.run.ok = false;
    return job;
}

double fileMiB(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) / (1024.0 * 1024.0) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 50;
    const int smallMB = argc > 2 ? std::atoi(argv[2]) : 1;
    const int largeMB = argc > 3 ? std::atoi(argv[3]) : 100;
    if (count < 1 || smallMB < 1 || largeMB < 1) {
        std::fprintf(stderr, "usage: %s [COUNT SMALL_MB LARGE_MB]\n", argv[0]);
        return 2;
    }
    const std::string cardSigner = programFolder(argv[0]) + "/jurn-pdfsign-bench-card-signer";

    TempDir work;
    const std::string nss = makeNssDatabase(work.path());
    if (nss.empty()) {
        std::fprintf(stderr, "cannot make the NSS database (certutil and pk12util come with libnss3-tools)\n");
        return 1;
    }

    // The batch: copies of one document under different names.
    const std::string small = work.file("small.pdf"), large = work.file("large.pdf");
    if (!makeDocumentApart(small, static_cast<int64_t>(smallMB) * 1024 * 1024) ||
        !makeDocumentApart(large, static_cast<int64_t>(largeMB) * 1024 * 1024)) {
        std::fprintf(stderr, "cannot write the documents\n");
        return 1;
    }
    std::vector<std::string> batch;
    for (int i = 0; i < count; ++i) {
        batch.push_back(work.file("doc" + std::to_string(i) + ".pdf"));
        runCommand("cp " + quoted(small) + " " + quoted(batch.back()));
    }

    const auto pdfsig = [&](const std::string& input, const std::string& output) {
        return measure({"/usr/bin/pdfsig", "-nssdir", nss, "-nick", "bench", "-add-signature", "-reason", "Benchmark",
                        input, output});
    };
    bool allValid = true;
    const auto valid = [&](const std::string& path) {
        const bool ok = validSignature(path);
        allValid = allValid && ok;
        return ok;
    };

    // The batch with the card, then pdfsig over the same files.
    const CardJob cardBatch = signWithCard(cardSigner, work, work.file("card-batch"), batch);
    double pdfsigSeconds = 0;
    long pdfsigPeak = 0;
    for (int i = 0; i < count; ++i) {
        const Run run = pdfsig(batch[i], work.file("pdfsig" + std::to_string(i) + ".pdf"));
        allValid = allValid && run.ok && (i > 0 || valid(work.file("pdfsig0.pdf")));
        pdfsigSeconds += run.seconds;
        pdfsigPeak = std::max(pdfsigPeak, run.peakKiB);
    }
    for (int i = 0; i < count && cardBatch.run.ok; ++i)
        valid(work.file("card-batch/doc" + std::to_string(i) + "_signed.pdf"));

    // The large document alone.
    const CardJob cardLarge = signWithCard(cardSigner, work, work.file("card-large"), {large});
    const Run pdfsigLarge = pdfsig(large, work.file("pdfsig-large.pdf"));
    if (cardLarge.run.ok)
        valid(work.file("card-large/large_signed.pdf"));
    valid(work.file("pdfsig-large.pdf"));

    // Whole runs on both sides (see the top of this file).
    const double batchPerDoc = cardBatch.run.seconds / count - cardBatch.cardSeconds;
    const double pdfsigPerDoc = pdfsigSeconds / count;
    const double largeDoc = cardLarge.run.seconds - cardLarge.cardSeconds;
    const double largeMiB = fileMiB(large);
    const double largePeakRatio = (cardLarge.run.peakKiB / 1024.0) / largeMiB;

    std::printf(
        "card: %.3f s per signature (taken out of the times below); start and card connection: %.3f s; "
        "signing job alone: %.4f s per document of the batch, %.4f s for the large one\n",
        cardBatch.cardSeconds, cardLarge.setupSeconds, cardBatch.jobSeconds / count - cardBatch.cardSeconds,
        cardLarge.jobSeconds - cardLarge.cardSeconds);
    std::printf("times: whole program runs on both sides, process start included\n\n");
    std::printf("%-22s %-8s %14s %12s %10s %10s\n", "documents", "signer", "s per doc", "peak (MiB)", "vs pdfsig",
                "peak/file");
    char label[64];
    std::snprintf(label, sizeof label, "%d x %.1f MB", count, fileMiB(small));
    const double batchRatio = pdfsigPerDoc > 0 ? batchPerDoc / pdfsigPerDoc : 0;
    std::printf("%-22s %-8s %14.4f %12.1f %9.2fx\n", label, cardBatch.run.ok ? "jurn" : "FAILED", batchPerDoc,
                cardBatch.run.peakKiB / 1024.0, batchRatio);
    std::printf("%-22s %-8s %14.4f %12.1f\n", "", "pdfsig", pdfsigPerDoc, pdfsigPeak / 1024.0);
    std::snprintf(label, sizeof label, "1 x %.1f MB", largeMiB);
    const double largeRatio = pdfsigLarge.seconds > 0 ? largeDoc / pdfsigLarge.seconds : 0;
    std::printf("%-22s %-8s %14.4f %12.1f %9.2fx %9.2fx\n", label, cardLarge.run.ok ? "jurn" : "FAILED", largeDoc,
                cardLarge.run.peakKiB / 1024.0, largeRatio, largePeakRatio);
    std::printf("%-22s %-8s %14.4f %12.1f %10s %9.2fx\n", "", "pdfsig", pdfsigLarge.seconds,
                pdfsigLarge.peakKiB / 1024.0, "", (pdfsigLarge.peakKiB / 1024.0) / largeMiB);

    std::printf("\n  %-30s %10s   %-8s   %s\n", "goal", "figure", "goal", "result");
    char why[160];
    std::snprintf(why, sizeof why, "%.4f s per document, pdfsig %.4f s", batchPerDoc, pdfsigPerDoc);
    bool met = printGoal("batch: time / pdfsig's time", batchRatio, TIME_GOAL, why);
    std::snprintf(why, sizeof why, "%.3f s, pdfsig %.3f s", largeDoc, pdfsigLarge.seconds);
    met = printGoal("large: time / pdfsig's time", largeRatio, TIME_GOAL, why) && met;
    std::snprintf(why, sizeof why, "peak %.1f MiB for a %.1f MiB file", cardLarge.run.peakKiB / 1024.0, largeMiB);
    met = printGoal("large: peak memory / file size", largePeakRatio, PEAK_GOAL, why) && met;
    std::printf("  all goals: %s\n", met && cardBatch.run.ok && cardLarge.run.ok ? "met" : "MISSED");
    if (!allValid)
        std::printf("\nsome signed files are not valid for pdfsig\n");
    return cardBatch.run.ok && cardLarge.run.ok && allValid ? 0 : 1;
}
