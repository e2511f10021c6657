/*
 * Signs one small built document as a full rewrite and as an incremental update, and puts both
 * results through the qpdf, byte range and pdfsig checks.
 */
#include "pdfsign/tests/PdfBuilder.h"
#include "pdfsign/tests/SigningFlow.h"
#include "pdfsign/tests/TestFiles.h"

#include <gtest/gtest.h>

using namespace Velna;
using namespace Velna::pdftest;

TEST(Smoke, SignsBasicDocument)
{
    TempDir dir;
    writeFile(dir.file("in.pdf"), basicDocument().build());
    for (bool incremental : {false, true}) {
        const std::string out = dir.file(incremental ? "inc.pdf" : "full.pdf");
        SignResult r = signPdf(dir.file("in.pdf"), out, incremental);
        ASSERT_EQ(r.prepare, 0);
        ASSERT_EQ(r.close, 0);
        ASSERT_EQ(r.save, 0);
        EXPECT_TRUE(qpdfCheckClean(out));
        EXPECT_TRUE(byteRangeCoversAllBut(out, r.toSign));
        auto reports = pdfsigReports(out);
        // Both runs start from in.pdf and not from each other's output, so each file holds one
        // signature.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(signatureValid(reports[0], true));
        std::system(("cp " + out + " /tmp/rw/").c_str());
    }
}
