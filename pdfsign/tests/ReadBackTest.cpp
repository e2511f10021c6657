// What a document tells about itself: signature flags, usage rights, occupied sectors, the first
// signature's byte range and contents; and opening and saving by wide file names.
#include "pdfsign/PDFSigningDoc.h"
#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/SigningFlow.h"
#include "pdfsign/tests/support/SoftwareSigner.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Velna;
using namespace Velna::pdftest;

namespace {

TEST(ReadBack, SignatureFlagsAndUsageRights) {
    struct Case {
        const char* catalogExtra;
        bool isSigned;
        bool readerEnabled;
    };
    // Bit 1 of /SigFlags says that signatures exist, bit 2 that the file may only be appended to:
    // 3 and 1 count as signed, 2 does not. The string (3) is no number. References are followed,
    // and under /Perms only a dictionary with /UR3 counts as usage rights; object 8 is an array.
    const Case cases[] = {
        {"", false, false},
        {"/AcroForm << /Fields [] >>", false, false},
        {"/AcroForm << /Fields [] /SigFlags 2 >>", false, false},
        {"/AcroForm << /Fields [] /SigFlags 3 >>", true, false},
        {"/AcroForm << /Fields [] /SigFlags 1 >>", true, false},
        {"/AcroForm << /Fields [] /SigFlags (3) >>", false, false},
        {"/AcroForm 7 0 R", true, false},
        {"/Perms << /UR3 7 0 R >>", false, true},
        {"/Perms << /DocMDP 7 0 R >>", false, false},
        {"/Perms 8 0 R", false, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        PdfBuilder pdf = basicDocument(c.catalogExtra);
        // Both objects are in each file, so a case sees them only through its own reference: with
        // /UR3 7 0 R the flags in object 7 must not count as signed.
        pdf.object(7, "<< /Fields [] /SigFlags 3 >>").object(8, "[]");
        writeFile(dir.file("in.pdf"), pdf.build());
        PDFDoc doc(dir.file("in.pdf").c_str());
        ASSERT_TRUE(doc.isOk()) << c.catalogExtra;
        EXPECT_EQ(doc.isSigned(), c.isSigned) << c.catalogExtra;
        EXPECT_EQ(doc.isReaderEnabled(), c.readerEnabled) << c.catalogExtra;
    }
}

TEST(ReadBack, OccupiedSectorsListsSignatureWidgetsInAnnotationOrder) {
    TempDir dir;
    // Objects 7 and 11 count. Object 8 is a text field, 9 has no sector and 10 is a link, so their
    // values must not show up.
    PdfBuilder pdf = basicDocument("", "/Annots [7 0 R 8 0 R 9 0 R 10 0 R 11 0 R]");
    pdf.object(7, "<< /Type /Annot /Subtype /Widget /FT /Sig /SigSector 3 /Rect [0 0 0 0] >>")
        .object(8, "<< /Type /Annot /Subtype /Widget /FT /Tx /SigSector 5 /Rect [0 0 0 0] >>")
        .object(9, "<< /Type /Annot /Subtype /Widget /FT /Sig /Rect [0 0 0 0] >>")
        .object(10, "<< /Type /Annot /Subtype /Link /FT /Sig /SigSector 9 /Rect [0 0 0 0] >>")
        .object(11, "<< /Type /Annot /Subtype /Widget /FT /Sig /SigSector 7 /Rect [0 0 0 0] >>");
    writeFile(dir.file("in.pdf"), pdf.build());
    PDFDoc doc(dir.file("in.pdf").c_str());
    EXPECT_EQ(doc.getOccupiedSectors(1), std::optional<std::string>("3,7"));
    // No value means that there is no such page, which differs from the empty list that a page
    // without signatures gives below.
    EXPECT_EQ(doc.getOccupiedSectors(2), std::nullopt);
    EXPECT_EQ(doc.getOccupiedSectors(0), std::nullopt);

    PDFDoc plain(fixture("classic").c_str());
    EXPECT_EQ(plain.getOccupiedSectors(1), std::optional<std::string>(""));
}

TEST(ReadBack, PreparedSignatureIsSeenBeforeSaving) {
    PDFDoc doc(fixture("classic").c_str());
    EXPECT_FALSE(doc.isSigned());
    PDFRectangle none;
    ASSERT_EQ(doc.prepareSignature(false, &none, "A", "B", nullptr, nullptr, 1, 4, 2, false), pdfSignOk);
    EXPECT_TRUE(doc.isSigned());
    EXPECT_EQ(doc.getOccupiedSectors(1), std::optional<std::string>("4"));
    const std::vector<int64_t> range = doc.getByteRange();
    ASSERT_EQ(range.size(), 4u);
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[2], range[1] + kSignatureHoleSize);
}

TEST(ReadBack, FirstSignatureByteRangeAndContents) {
    TempDir dir;
    const SignResult result = signPdf(fixture("classic"), dir.file("signed.pdf"), false);
    ASSERT_EQ(result.save, pdfSaveOk);
    PDFDoc doc(dir.file("signed.pdf").c_str());
    ASSERT_TRUE(doc.isOk());
    EXPECT_TRUE(doc.isSigned());

    const std::vector<int64_t> range = doc.getByteRange();
    ASSERT_EQ(range.size(), 4u);
    EXPECT_EQ(range[1] + range[3], static_cast<int64_t>(result.toSign.size()));
    EXPECT_EQ(range[2] + range[3], doc.getFileSize());

    unsigned char* contents = nullptr;
    const int length = doc.getSignatureContents(&contents);
    // 15000 bytes are the whole placeholder of 30000 hexadecimal digits, not the length of the
    // signature in it.
    ASSERT_EQ(length, 15000);
    const std::string expected = SoftwareSigner::instance().signHex(
        reinterpret_cast<const unsigned char*>(result.toSign.data()), result.toSign.size());
    // The CMS object starts the contents; its DER length says where it ends.
    ASSERT_GE(expected.size(), 8u);
    EXPECT_EQ(contents[0], 0x30);
    // Four bytes of header, a tag, 0x82 and a two-byte big-endian length, come before the content:
    // 30 82 05 DC gives 4 + 1500 = 1504 bytes, or 3008 digits. The formula needs an object of 256
    // to 65535 content bytes.
    const size_t derLength = 4 + (static_cast<size_t>(contents[2]) << 8 | contents[3]);
    EXPECT_EQ(derLength * 2, expected.size());
    for (size_t i = derLength; i < static_cast<size_t>(length); ++i) {
        ASSERT_EQ(contents[i], 0) << "byte " << i << " of the padding";
    }
    // The caller owns the buffer and releases it with free.
    std::free(contents);

    PDFDoc unsignedDoc(fixture("classic").c_str());
    EXPECT_TRUE(unsignedDoc.getByteRange().empty());
    unsigned char* none = nullptr;
    EXPECT_EQ(unsignedDoc.getSignatureContents(&none), 0);
    EXPECT_EQ(none, nullptr);
}

TEST(ReadBack, WideFileNamesAreUtf32) {
    TempDir dir;
    const std::string utf8Name = dir.file("assinatura-a\xC3\xA7\xC3\xA3o-\xE2\x82\xAC-\xF0\x9F\x93\x84.pdf");
    writeFile(utf8Name, readFile(fixture("classic")));
    // Copying char by char widens a path correctly only while it is plain ASCII, as the temporary
    // folder's must be.
    std::wstring wide(dir.path().begin(), dir.path().end());
    wide += L"/assinatura-a\u00E7\u00E3o-\u20AC-\U0001F4C4.pdf";
    PDFDoc doc(wide.c_str(), static_cast<int>(wide.size()));
    ASSERT_TRUE(doc.isOk());
    EXPECT_EQ(doc.getFileName(), utf8Name);

    std::wstring output(dir.path().begin(), dir.path().end());
    output += L"/sa\u00EDda-\u20AC.pdf";
    ASSERT_EQ(doc.saveAs(output.c_str(), writeForceRewrite), pdfSaveOk);
    // The literal is split because a hexadecimal escape takes all hexadecimal digits that follow,
    // and d and a are such digits.
    EXPECT_TRUE(
        fileExists(dir.file("sa\xC3\xAD"
                            "da-\xE2\x82\xAC.pdf")));
}

// The trial save measures the file before /ByteRange is set, which then adds 100 bytes. When that
// pushes the cross-reference offset past a power of ten, the file grows by one byte more, and the
// byte range must still end with the file.
TEST(ReadBack, ByteRangeHoldsWhenTheCrossReferenceOffsetGainsADigit) {
    TempDir dir;
    const std::string input = dir.file("in.pdf");
    const std::string output = dir.file("out.pdf");
    long padding = 98000;
    long xref = 0;
    SignResult result;
    for (int attempt = 0; attempt < 5; ++attempt) {
        PdfBuilder pdf = basicDocument();
        pdf.stream(7, "", std::string(static_cast<size_t>(padding), 'x'));
        writeFile(input, pdf.build());
        result = signPdf(input, output, true);
        ASSERT_EQ(result.save, pdfSaveOk);
        const std::string file = readFile(output);
        // The last startxref belongs to the update just written; 11 is the length of the word with
        // its line end.
        xref = std::atol(file.c_str() + file.rfind("startxref\r\n") + 11);
        // An offset of 100050 was 99950 before the 100 bytes came in, so it gained its sixth digit
        // between the two saves. Below 100000 there is no sixth digit yet, from 100100 on the
        // trial save had it already.
        if (xref >= 100000 && xref < 100100) {
            break;
        }
        // Aims at the middle of the window: an offset of 98700 adds 1350 bytes of padding. Another
        // round makes up for lengths written with more digits.
        padding += 100050 - xref;
    }
    // Without this the test could pass and not have reached the case.
    ASSERT_TRUE(xref >= 100000 && xref < 100100) << xref;
    EXPECT_TRUE(byteRangeCoversAllBut(output, result.toSign));
    const auto reports = pdfsigReports(output);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(signatureValid(reports[0], true));
}

}  // namespace
