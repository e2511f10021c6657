/*
 * Signs a PDF from one file into another, then checks the written file with qpdf, pdfsig and a
 * direct look at its byte range. signPdf keeps one PDFDoc through the whole sequence, since each
 * step works on what the step before left in it. A step that is not reached leaves its code in
 * SignResult at -1. The signed bytes travel in SignResult to byteRangeCoversAllBut, which compares
 * them with the file on disk.
 */
#include "pdfsign/tests/SigningFlow.h"

#include "pdfsign/tests/support/SoftwareSigner.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <cstdlib>
#include <memory>
#include <cstdio>

namespace Velna::pdftest {

SignResult signPdf(const std::string& input, const std::string& output, bool incremental, const PDFRectangle& rect,
                   int page) {
    return signPdf(input, output, incremental, rect, page, SignatureDetails{});
}

SignResult signPdf(const std::string& input, const std::string& output, bool incremental, const PDFRectangle& rect,
                   int page, const SignatureDetails& details) {
    SignResult result;
    PDFDoc doc(input.c_str());
    if (!doc.isOk()) {
        return result;
    }
    std::string picture = details.picture;  // the document borrows it until it is saved
    if (!picture.empty()) {
        doc.addCustomSignatureImage(reinterpret_cast<unsigned char*>(picture.data()), picture.size());
    }
    result.prepare = doc.prepareSignature(incremental, &rect, details.name.c_str(), details.civilNumber.c_str(),
                                          details.location.c_str(), details.reason.c_str(), page, 1, details.language,
                                          details.nationalCard);
    if (result.prepare != pdfSignOk) {
        return result;
    }
    unsigned char* bytes = nullptr;
    // The array is handed over to this function, which copies it and then frees it.
    const unsigned long length = doc.getSigByteArray(&bytes, incremental);
    if (!bytes) {
        return result;
    }
    result.toSign.assign(reinterpret_cast<const char*>(bytes), length);
    std::free(bytes);
    const std::string hex = SoftwareSigner::instance().signHex(
        reinterpret_cast<const unsigned char*>(result.toSign.data()), result.toSign.size());
    result.close = doc.closeSignature(hex.c_str());
    // The save mode has to follow the same flag as the two calls above, because the signed bytes
    // depend on how the file is written.
    result.save = doc.saveAs(output.c_str(), incremental ? writeForceIncremental : writeForceRewrite);
    return result;
}

bool wantsIncremental(const std::string& input) {
    // A full rewrite would move the bytes that earlier signatures cover.
    PDFDoc doc(input.c_str());
    return doc.isSigned() || doc.isReaderEnabled();
}

::testing::AssertionResult qpdfCheckClean(const std::string& path) {
    const CommandResult check = runCommand("qpdf --check " + quoted(path));
    if (check.exitCode != 0 || check.output.find("WARNING") != std::string::npos) {
        return ::testing::AssertionFailure() << "qpdf --check exit " << check.exitCode << ":\n" << check.output;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult byteRangeCoversAllBut(const std::string& path, const std::string& toSign) {
    const std::string file = readFile(path);
    // Each incremental update appends its own /ByteRange, so the search runs from the end to find
    // the newest.
    const size_t at = file.rfind("/ByteRange [0 ");
    if (at == std::string::npos) {
        return ::testing::AssertionFailure() << "no /ByteRange in " << path;
    }
    size_t hole = 0, after = 0, tail = 0;
    if (std::sscanf(file.c_str() + at, "/ByteRange [0 %zu %zu %zu ]", &hole, &after, &tail) != 3) {
        return ::testing::AssertionFailure() << "unreadable /ByteRange in " << path;
    }
    // The hole is 30000 characters and two angle brackets: one at 1000 ends at 31002, and the tail
    // must then reach exactly to the end of the file.
    if (after != hole + 30002 || after + tail != file.size()) {
        return ::testing::AssertionFailure() << "byte range [0 " << hole << " " << after << " " << tail
                                             << "] does not cover a file of " << file.size() << " bytes";
    }
    // The sums checked above keep both indexes inside the file.
    if (file[hole] != '<' || file[after - 1] != '>') {
        return ::testing::AssertionFailure() << "the hole is not the /Contents string";
    }
    if (file.substr(0, hole) + file.substr(after) != toSign) {
        return ::testing::AssertionFailure() << "the bytes outside the placeholder differ from the bytes handed out";
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::string> pdfsigReports(const std::string& path) {
    const CommandResult run = runCommand("pdfsig " + quoted(path));
    std::vector<std::string> reports;
    size_t at = run.output.find("Signature #");
    while (at != std::string::npos) {
        // Starting one character further on keeps the search from finding the same heading again.
        const size_t next = run.output.find("Signature #", at + 1);
        reports.push_back(run.output.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return reports;
}

::testing::AssertionResult signatureValid(const std::string& report, bool wholeDocument) {
    // pdfsig reports on the certificate separately, so a self-signed one does not matter here.
    if (report.find("Signature Validation: Signature is Valid.") == std::string::npos) {
        return ::testing::AssertionFailure() << "pdfsig does not find the signature valid:\n" << report;
    }
    // The capital T matters: for a partly covered file pdfsig writes "Not total document signed",
    // which this search does not match.
    if (wholeDocument && report.find("Total document signed") == std::string::npos) {
        return ::testing::AssertionFailure() << "pdfsig does not find the whole document signed:\n" << report;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace Velna::pdftest
