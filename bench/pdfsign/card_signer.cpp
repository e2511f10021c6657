// One signing run with the card, as an application signs: a batch of PDF files through
// APL_Card::SignPDF with the national card of the first reader that holds one, then as many bare
// signatures of a hash on the card (single sign-on on, as in the batch), which tell how long the
// card itself takes per signature. The PIN is the test cards' signature PIN, answered without a
// window.
//   jurn-pdfsign-bench-card-signer REPORT OUTPUT_FOLDER INPUT.pdf...
// Writes "<card seconds per signature> <seconds of the job> <seconds before it>\n" into REPORT
// (the job: the PDF signing alone; before it: starting the application layer and connecting the
// card); exits 0 when every file was signed.
#include "applayer/card/AppLayer.h"
#include "applayer/card/EIDCard.h"
#include "applayer/signing/PDFSignature.h"
#include "applayer/card/ReaderContext.h"
#include "cardlayer/PinDialogs.h"
#include "cardlayer/Reader.h"
#include "common/MWException.h"

#include <chrono>
#include <cstdio>
#include <cwchar>

using namespace Velna;

namespace {

class SignaturePin : public CPinDialogs {
public:
    DlgRet AskPin(DlgPinOperation, DlgPinUsage, const wchar_t*, DlgPinInfo, wchar_t* pin, uint32_t pinLength,
                  void*) override {
        std::swprintf(pin, pinLength, L"123456");
        return DLG_OK;
    }
};

APL_EIDCard* FirstCard(CAppLayer& layer) {
    for (unsigned long i = 0; i < layer.readerCount(); ++i)
        if (APL_EIDCard* card = layer.getReader(i).getEIDCard())
            return card;
    return nullptr;
}

int Run(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    SignaturePin pin;
    CPinDialogs::Install(&pin);
    APL_EIDCard* card = FirstCard(CAppLayer::instance());
    if (card == nullptr) {
        std::fprintf(stderr, "no national card in any reader\n");
        return 3;
    }
    PDFSignature job;
    for (int i = 3; i < argc; ++i)
        job.batchAddFile(argv[i], false);
    const auto jobStart = std::chrono::steady_clock::now();
    if (card->SignPDF(&job, "Lisbon", "Benchmark", argv[2]) != 0)
        return 4;
    const double jobSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - jobStart).count();
    const double setupSeconds = std::chrono::duration<double>(jobStart - start).count();

    // The card alone: the first signature asks (and keeps) the PIN, the others use it.
    CReader& reader = card->getReaderContext()->getCalReader();
    reader.setSSO(true);
    card->Sign(CByteArray(std::string(32, 'h'), false), true, true);
    const int count = argc - 3;
    const auto signStart = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        card->Sign(CByteArray(std::string(32, static_cast<char>('a' + i % 26)), false), true, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signStart).count();
    reader.setSSO(false);

    FILE* report = std::fopen(argv[1], "w");
    if (report == nullptr)
        return 5;
    std::fprintf(report, "%.6f %.6f %.6f\n", count > 0 ? seconds / count : 0.0, jobSeconds, setupSeconds);
    return std::fclose(report) == 0 ? 0 : 5;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s REPORT OUTPUT_FOLDER INPUT.pdf...\n", argv[0]);
        return 2;
    }
    int result = 0;
    try {
        result = Run(argc, argv);
    } catch (const CMWException& e) {
        std::fprintf(stderr, "error 0x%08lx\n", static_cast<unsigned long>(e.GetError()));
        result = 6;
    }
    CPinDialogs::Install(nullptr);
    CAppLayer::release();
    return result;
}
