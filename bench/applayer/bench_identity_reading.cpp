// Reads a simulated card's identity data, photo (as PNG) and security object through the
// application layer with the check against the security object on, three times: cold (empty
// card-file cache), warm (the same card object: everything mapped and checked) and warm from the
// cache (a new application layer over the card-file cache that the first run left). For each run
// it prints the commands that the card received beside the floor (the READ BINARY commands that the
// card layer's read loop needs at least, ReadBinaryFloor) and the wall time. The card's own time is what the cold run
// spends beyond the warm run from the cache, whose card commands are only the cache's checks. Goals, printed beside the
// figures: the warm runs' floor is what the card must still be asked for the three files: nothing, as they never change
// on an issued card (in memory for the same card object, from the card-file cache for a new application layer).
//
//   jurn-bench-applayer IMAGE CERTS_DIR [READER]
// needs a running bench (CARDSIM_DIR, PCSCLITE_CSOCK_NAME); bench/applayer/run-identity.sh sets one up.
#include "apdu_tally.h"
#include "bench_card.h"

#include "applayer/card/AppLayer.h"
#include "applayer/identity/CardDocuments.h"
#include "applayer/network/ConfigAccess.h"
#include "applayer/card/EIDCard.h"
#include "applayer/identity/IdentityDocument.h"
#include "applayer/identity/PhotoQuarn.h"
#include "applayer/card/ReaderContext.h"
#include "common/MWException.h"
#include "control/bench.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Velna;

namespace {

struct tFile {
    const char* path;
    const char* id;
};
const tFile FILES[] = {{"3F005F00EF02", "EF02"}, {"3F005F00EF01", "EF01"}, {"3F005F00EF04", "EF04"}};

struct tRun {
    std::string name;
    ApduTally tally;
    double milliseconds;
};

APL_EIDCard& CardIn(const std::string& benchName) {
    CAppLayer& app = CAppLayer::instance();
    for (unsigned long i = 0; i < app.readerCount(true); i++) {
        if (std::string(app.getReaderName(i)).compare(0, benchName.size(), benchName) != 0)
            continue;
        APL_ReaderContext& reader = app.getReader(i);
        for (int attempt = 0; attempt < 250; attempt++) {
            if (APL_EIDCard* card = dynamic_cast<APL_EIDCard*>(reader.getCard()))
                return *card;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        throw std::runtime_error("no national card came up in " + benchName);
    }
    throw std::runtime_error("the service lists no reader " + benchName);
}

// Everything a reader of the card shows, each check included.
void ReadIdentity(APL_EIDCard& card) {
    card.doSODCheck(true);
    APL_DocEId* id = card.getID();
    if (id->getSurname()[0] == '\0' || id->getPhotoObj()->getPhotoPNG()->Size() == 0 ||
        card.getSod()->getData().Size() == 0)
        throw std::runtime_error("the card's data did not come out");
}

tRun Run(const std::string& name, cardsim::ControlClient& control, APL_EIDCard& card) {
    control.clearLog();
    const auto start = std::chrono::steady_clock::now();
    ReadIdentity(card);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return {name, ApduTally::FromLog(control.log()), took.count()};
}

void Report(const std::string& image, APL_EIDCard& card, const std::vector<tRun>& runs) {
    std::printf("card %s\n\n", image.c_str());
    std::printf("  %-14s %6s %14s %s\n", "file", "bytes", "floor 231/256",
                "READ BINARY per run (cold / warm / warm cache)");
    unsigned long floor231 = 0;
    unsigned long floor256 = 0;
    for (const tFile& file : FILES) {
        CByteArray bytes;
        const unsigned long size = card.readFile(file.path, bytes, 0UL, 0UL);
        floor231 += ReadBinaryFloor(size, 231);
        floor256 += ReadBinaryFloor(size, 256);
        std::printf("  %-14s %6lu %8lu / %3lu", file.path, size, ReadBinaryFloor(size, 231),
                    ReadBinaryFloor(size, 256));
        for (const tRun& run : runs)
            std::printf(" %4lu", run.tally.ReadsOf(file.id));
        std::printf("\n");
    }
    std::printf("\n  %-12s %6s %7s %12s %18s %10s\n", "run", "APDUs", "SELECT", "READ BINARY", "for the 3 files",
                "wall ms");
    for (const tRun& run : runs) {
        unsigned long files = 0;
        for (const tFile& file : FILES)
            files += run.tally.ReadsOf(file.id);
        std::printf("  %-12s %6lu %7lu %12lu %18lu %10.1f\n", run.name.c_str(), run.tally.apdus, run.tally.selects,
                    run.tally.readBinaries, files, run.milliseconds);
    }
    std::printf("  floor (chunk 231 / 256 bytes): %lu / %lu READ BINARY\n", floor231, floor256);
    for (size_t i = 1; i < runs.size(); ++i) {
        unsigned long files = 0;
        for (const tFile& file : FILES)
            files += runs[i].tally.ReadsOf(file.id);
        std::printf("  goal %-10s READ BINARY for the 3 files %4lu, floor 0: %s\n", runs[i].name.c_str(), files,
                    files == 0 ? "met" : "MISSED (files read again that never change on an issued card)");
    }
    std::printf("  card's own time (cold less warm from the cache): %.1f ms\n\n",
                runs.front().milliseconds - runs.back().milliseconds);
}

int BenchCard(const std::string& image, const std::string& certsDir, const std::string& readerArg) {
    cardsim::Bench bench = cardsim::Bench::fromEnvironment();
    const cardsim::BenchReader& benchReader = bench.reader(readerArg);
    cardsim::ControlClient control = InsertBenchImage(bench, benchReader, image);

    BenchHome home(true);
    APL_Config(CConfig::VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR).setString(certsDir.c_str(), false);
    std::vector<tRun> runs;
    {
        APL_EIDCard& card = CardIn(benchReader.name);
        runs.push_back(Run("cold", control, card));
        runs.push_back(Run("warm", control, card));
        CAppLayer::release();
    }
    APL_EIDCard& card = CardIn(benchReader.name);
    runs.push_back(Run("warm cache", control, card));
    Report(image, card, runs);
    CAppLayer::release();
    control.remove();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s IMAGE CERTS_DIR [READER]\n", argv[0]);
        return 2;
    }
    try {
        return BenchCard(argv[1], argv[2], argc == 4 ? argv[3] : "0");
    } catch (const CMWException& e) {
        std::fprintf(stderr, "application layer error 0x%08X (%s:%ld)\n", static_cast<unsigned int>(e.GetError()),
                     e.GetFile().c_str(), e.GetLine());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
