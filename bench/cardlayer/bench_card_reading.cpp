// Reads the identity, photo, security object and every certificate of a simulated card through the
// card layer, three times: cold (empty card-file cache), warm from memory (same card object) and
// warm from disk (a new card layer over the cache that the first run left). For each run it prints
// the commands that the card received beside the floor: one SELECT per file and the READ BINARY
// commands that the card layer's read loop needs at least (ReadBinaryFloor: ceil(size / chunk), one
// more when the last chunk is full or nearly so).
//
//   jurn-bench-cardlayer IMAGE [READER]
// needs a running bench (CARDSIM_DIR, PCSCLITE_CSOCK_NAME); bench/cardlayer/run.sh sets one up.
#include "apdu_tally.h"
#include "bench_card.h"

#include "cardlayer/CardLayer.h"
#include "cardlayer/cardpluginquarn/QuarnCard.h"
#include "common/MWException.h"
#include "control/bench.h"

#include <chrono>
#include <initializer_list>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Velna;

namespace {

const char* const IDENTITY_FILE = "3F005F00EF02";
const char* const PHOTO_FILE = "3F005F00EF01";
const char* const SOD_FILE = "3F005F00EF04";

struct FileRead {
    std::string path;
    unsigned long size;
    bool cached;  // the card class keeps this file in the card-file cache
};

struct RunResult {
    std::string name;
    ApduTally tally;
    std::vector<FileRead> files;
};

std::string PcscNameOf(CCardLayer& layer, const std::string& benchName) {
    CReadersInfo readers = layer.ListReaders();
    for (unsigned long i = 0; i < readers.ReaderCount(); i++) {
        if (readers.ReaderName(i).compare(0, benchName.size(), benchName) == 0)
            return readers.ReaderName(i);
    }
    throw std::runtime_error("the service lists no reader " + benchName);
}

CReader& ConnectedReader(CCardLayer& layer, const std::string& pcscName) {
    CReader& reader = layer.getReader(pcscName);
    for (int i = 0; i < 250; i++) {
        tCardStatus status = reader.Status(true);
        if (status == CARD_INSERTED || status == CARD_STILL_PRESENT || status == CARD_OTHER)
            return reader;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("no card came up in " + pcscName);
}

bool EndsWithOneOf(const std::string& path, std::initializer_list<const char*> ends) {
    for (const char* end : ends) {
        if (path.size() >= 4 && path.compare(path.size() - 4, 4, end) == 0)
            return true;
    }
    return false;
}

bool IsCertificateFile(const std::string& path) { return EndsWithOneOf(path, {"EF08", "EF09", "EF10", "EF11"}); }

// The national card's rule: the photo, the identity file and the certificate files.
bool IsCachedFile(const std::string& path) { return EndsWithOneOf(path, {"EF01", "EF02"}) || IsCertificateFile(path); }

// The files of the job, read through the reader.
std::vector<FileRead> ReadCardFiles(CReader& reader) {
    std::vector<std::string> paths = {IDENTITY_FILE, PHOTO_FILE, SOD_FILE};
    for (unsigned long i = 0; i < reader.CertCount(); i++)
        paths.push_back(reader.GetCert(i).csPath);
    std::vector<FileRead> files;
    for (const std::string& path : paths)
        files.push_back({path, reader.ReadFile(path).Size(), IsCachedFile(path)});
    return files;
}

RunResult Run(const std::string& name, cardsim::ControlClient& control, CReader& reader) {
    control.clearLog();
    RunResult result{name, {}, ReadCardFiles(reader)};
    result.tally = ApduTally::FromLog(control.log());
    return result;
}

// One goal: the figure, the most it may be, and whether it was met (and why not).
void PrintGoal(const std::string& what, unsigned long figure, unsigned long most, const char* whyMissed) {
    std::printf("  %-50s %6lu %8s   ", what.c_str(), figure, ("<= " + std::to_string(most)).c_str());
    if (figure <= most)
        std::printf("met\n");
    else
        std::printf("MISSED by %lu: %s\n", figure - most, whyMissed);
}

std::string FileId(const std::string& path) { return path.size() >= 4 ? path.substr(path.size() - 4) : path; }

void Report(const std::string& image, unsigned int chip, const std::vector<RunResult>& runs) {
    const unsigned long chunk = chip == 1 ? 231 : 256;
    std::printf("card %s: chip version %u, READ BINARY chunk %lu bytes\n\n", image.c_str(), chip, chunk);

    const std::vector<FileRead>& files = runs.front().files;
    unsigned long floorReads = 0;
    std::printf("  %-14s %6s %6s %s\n", "file", "bytes", "floor",
                "READ BINARY per run (cold / warm memory / warm disk)");
    for (const FileRead& f : files) {
        const unsigned long fileFloor = ReadBinaryFloor(f.size, chunk);
        floorReads += fileFloor;
        std::printf("  %-14s %6lu %6lu", f.path.c_str(), f.size, fileFloor);
        for (const RunResult& r : runs) {
            std::printf(" %4lu", r.tally.ReadsOf(FileId(f.path)));
        }
        std::printf("%s\n", f.cached ? "  (cached)" : "");
    }
    // The job's files alone; the rest of the reads find the certificates (PKCS#15 structure).
    auto jobReads = [&files](const RunResult& r, bool cachedOnly) {
        unsigned long n = 0;
        for (const FileRead& f : files) {
            if (!cachedOnly || f.cached)
                n += r.tally.ReadsOf(FileId(f.path));
        }
        return n;
    };
    std::printf("\n  %-12s %6s %7s %12s %22s %22s\n", "run", "APDUs", "SELECT", "READ BINARY", "of them for the files",
                "for cached files");
    for (const RunResult& r : runs)
        std::printf("  %-12s %6lu %7lu %12lu %22lu %22lu\n", r.name.c_str(), r.tally.apdus, r.tally.selects,
                    r.tally.readBinaries, jobReads(r, false), jobReads(r, true));
    std::printf("  floor        %6lu %7zu %12lu\n", floorReads + files.size(), files.size(), floorReads);

    // Goals: cold, no more READ BINARY than the floor; warm from memory, none for the cached files;
    // warm from disk, one 16-byte comparison per cached certificate and nothing else.
    unsigned long cachedCerts = 0;
    for (const FileRead& f : files)
        cachedCerts += f.cached && IsCertificateFile(f.path) ? 1 : 0;
    std::printf("\n  %-50s %6s %8s   %s\n", "goal (READ BINARY for the job's files)", "figure", "goal", "result");
    PrintGoal("cold: every file, at most the floor", jobReads(runs.front(), false), floorReads,
              "reads above the floor: chunks shorter than the card's or files read twice");
    for (size_t i = 1; i < runs.size(); i++) {
        const bool fromDisk = runs[i].name == "warm disk";
        PrintGoal(runs[i].name + (fromDisk ? ": cached files, a check per certificate" : ": cached files, none"),
                  jobReads(runs[i], true), fromDisk ? cachedCerts : 0,
                  fromDisk ? "cached files read from the card, not only checked" : "cached files read from the card");
    }
    std::printf("\n");
}

int BenchCard(const std::string& image, const std::string& readerArg) {
    cardsim::Bench bench = cardsim::Bench::fromEnvironment();
    const cardsim::BenchReader& benchReader = bench.reader(readerArg);
    cardsim::ControlClient control = InsertBenchImage(bench, benchReader, image);

    BenchHome cacheHome(false);
    std::vector<RunResult> runs;
    unsigned int chip = 0;
    {
        CCardLayer layer;
        CReader& reader = ConnectedReader(layer, PcscNameOf(layer, benchReader.name));
        chip = QuarnChipVersion(reader.GetATR());
        runs.push_back(Run("cold", control, reader));
        runs.push_back(Run("warm memory", control, reader));
    }
    {
        CCardLayer layer;
        CReader& reader = ConnectedReader(layer, PcscNameOf(layer, benchReader.name));
        runs.push_back(Run("warm disk", control, reader));
    }
    control.remove();
    Report(image, chip, runs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s IMAGE [READER]\n", argv[0]);
        return 2;
    }
    try {
        return BenchCard(argv[1], argc == 3 ? argv[2] : "0");
    } catch (const CMWException& e) {
        std::fprintf(stderr, "card layer error 0x%08X (%s:%ld)\n", static_cast<unsigned int>(e.GetError()),
                     e.GetFile().c_str(), e.GetLine());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
