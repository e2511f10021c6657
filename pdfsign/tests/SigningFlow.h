// The whole signing sequence on a file, as the application layer runs it, and the outside checks
// of a signed file (qpdf, pdfsig and the byte range itself).
#pragma once

#include "pdfsign/PDFSigningDoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velna::pdftest {

struct SignResult {
    int prepare = -1;
    std::string toSign;  // the bytes handed out by getSigByteArray
    int close = -1;
    int save = -1;
};

// What a visible signature shows, and the picture for its banner (JPEG bytes; empty for the
// built-in banner).
struct SignatureDetails {
    std::string name = "Test Signer";
    std::string civilNumber = "BI123456";
    std::string location = "Lisbon";
    std::string reason = "Approval";
    int language = 2;
    bool nationalCard = true;
    std::string picture;
};

// prepareSignature, getSigByteArray, a CMS signature by the test key, closeSignature, saveAs.
SignResult signPdf(const std::string& input, const std::string& output, bool incremental,
                   const PDFRectangle& rect = PDFRectangle{}, int page = 1);
SignResult signPdf(const std::string& input, const std::string& output, bool incremental, const PDFRectangle& rect,
                   int page, const SignatureDetails& details);
// The application layer's choice: incremental for a signed or usage-rights document.
bool wantsIncremental(const std::string& input);

::testing::AssertionResult qpdfCheckClean(const std::string& path);
// The /ByteRange written last in the file covers everything but the placeholder, and those bytes
// are the ones that were handed out.
::testing::AssertionResult byteRangeCoversAllBut(const std::string& path, const std::string& toSign);
// pdfsig's report, one text per signature.
std::vector<std::string> pdfsigReports(const std::string& path);
::testing::AssertionResult signatureValid(const std::string& report, bool wholeDocument);

}  // namespace Velna::pdftest
