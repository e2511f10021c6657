// XAdES of one file with the card in a reader of the running PC/SC service (the simulated card of
// bench/xades/run.sh): the file's hashing alone (the signer's 1 MiB reads) beside
// `openssl dgst -sha256` on the same file, then the whole signature into an ASiC container (the
// file read once, stored and hashed together, and the container synced), with the process's peak
// memory. Goals, printed beside the figures: the whole signature within 3x the
// time `openssl dgst -sha256` takes for the file; the peak memory at most kPeakGoalMiB, whatever
// the file's size (the file is streamed through 512 KiB buffers; the last runs peaked at 32 MiB for 1 GiB).
//
//     jurn-xades-bench FILE READER-NAME-PART PIN
#include "applayer/card/AppLayer.h"
#include "applayer/card/Card.h"
#include "applayer/card/ReaderContext.h"
#include "applayer/signing/XadesSignature.h"
#include "applayer/signing/XmlSecurityInit.h"
#include "cardlayer/PinDialogs.h"
#include "common/MWException.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>

using namespace Velna;

namespace {

// The peak memory the whole signature may reach, whatever the size of the file.
constexpr long kPeakGoalMiB = 32;

// Answers every PIN request with the PIN of the command line.
class FixedPin : public CPinDialogs {
public:
    explicit FixedPin(const std::string& pin) : m_pin(pin) { CPinDialogs::Install(this); }
    ~FixedPin() override { CPinDialogs::Install(nullptr); }
    DlgRet AskPin(DlgPinOperation, DlgPinUsage, const wchar_t*, DlgPinInfo, wchar_t* pin, uint32_t length,
                  void*) override {
        std::swprintf(pin, length, L"%s", m_pin.c_str());
        return DLG_OK;
    }

private:
    std::string m_pin;
};

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long PeakMiB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE READER-NAME-PART PIN\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    struct stat info;
    if (stat(file.c_str(), &info) != 0) {
        std::perror(file.c_str());
        return 1;
    }
    const double mib = static_cast<double>(info.st_size) / (1024.0 * 1024.0);

    auto start = std::chrono::steady_clock::now();
    {
        XmlSecurityScope xml;
        XadesSignature signer(nullptr);
        if (signer.HashFile(file.c_str()).Size() != 32)
            return 1;
    }
    const double hashSeconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    const std::string dgst = "openssl dgst -sha256 '" + file + "' > /dev/null";
    if (std::system(dgst.c_str()) != 0)
        return 1;
    const double opensslSeconds = Seconds(start);
    std::printf("hashing %.0f MiB: signer %.2f s (%.0f MiB/s), openssl dgst %.2f s (%.0f MiB/s), ratio %.2f\n", mib,
                hashSeconds, mib / hashSeconds, opensslSeconds, mib / opensslSeconds, opensslSeconds / hashSeconds);

    try {
        FixedPin pin(argv[3]);
        CAppLayer& app = CAppLayer::instance();
        APL_ReaderContext* reader = nullptr;
        for (unsigned long i = 0; i < app.readerCount(); i++)
            if (std::string(app.getReaderName(i)).find(argv[2]) != std::string::npos)
                reader = &app.getReader(app.getReaderName(i));
        APL_Card* card = reader ? reader->getCard() : nullptr;
        if (card == nullptr) {
            std::fprintf(stderr, "no card in a reader named like %s\n", argv[2]);
            return 1;
        }
        const std::string output = file + ".asics";
        const char* paths[] = {file.c_str()};
        start = std::chrono::steady_clock::now();
        delete &card->SignXades(paths, 1, output.c_str());
        const double signSeconds = Seconds(start);
        const long peak = PeakMiB();
        const double mostSeconds = 3 * opensslSeconds;
        std::printf(
            "XAdES into an ASiC container: %.2f s (%.2fx openssl dgst), goal within 3x openssl dgst -sha256 "
            "(<= %.2f s): %s\n",
            signSeconds, signSeconds / opensslSeconds, mostSeconds, signSeconds <= mostSeconds ? "met" : "MISSED");
        std::printf("peak memory of the process: %ld MiB, goal <= %ld MiB: %s\n", peak, kPeakGoalMiB,
                    peak <= kPeakGoalMiB ? "met" : "MISSED");
        std::remove(output.c_str());
    } catch (const CMWException& e) {
        std::fprintf(stderr, "signature failed: 0x%08X\n", static_cast<unsigned>(e.GetError()));
        CAppLayer::release();
        return 1;
    }
    CAppLayer::release();
    return 0;
}
