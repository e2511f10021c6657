// One signing run, as the application layer makes it, with a software key in place of the card:
//   jurn-pdfsign-bench-signer KEY.pem CERT.pem INPUT.pdf OUTPUT.pdf
// Exits 0 when the signed file was saved.
#include "pdfsign/PDFSigningDoc.h"
#include "pdfsign/tests/support/SoftwareSigner.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s KEY.pem CERT.pem INPUT.pdf OUTPUT.pdf\n", argv[0]);
        return 2;
    }
    const auto signer = Velna::pdftest::SoftwareSigner::fromPem(argv[1], argv[2]);
    if (!signer) {
        std::fprintf(stderr, "cannot read the key or the certificate\n");
        return 2;
    }
    Velna::PDFDoc doc(argv[3]);
    if (!doc.isOk()) {
        return 3;
    }
    const bool incremental = doc.isSigned() || doc.isReaderEnabled();
    const Velna::PDFRectangle invisible;
    if (doc.prepareSignature(incremental, &invisible, "Bench Signer", "BI000000", "Lisbon", "Benchmark", 1, 1, 2,
                             true) != Velna::pdfSignOk) {
        return 4;
    }
    unsigned char* bytes = nullptr;
    const unsigned long length = doc.getSigByteArray(&bytes, incremental);
    if (!bytes) {
        return 5;
    }
    const std::string hex = signer->signHex(bytes, length);
    std::free(bytes);
    if (doc.closeSignature(hex.c_str()) != Velna::pdfSignOk) {
        return 6;
    }
    return doc.saveAs(argv[4], incremental ? Velna::writeForceIncremental : Velna::writeForceRewrite) ==
                   Velna::pdfSaveOk
               ? 0
               : 7;
}
