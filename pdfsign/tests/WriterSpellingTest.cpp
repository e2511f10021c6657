// The writer's spelling of a signed file: the signature dictionary and widget entry by entry, the
// placeholder and its padding, the trailer and cross-reference endings, kept identifiers, strings
// that read back as the same bytes, and the links into page and form.
#include "pdfsign/OutStreams.h"
#include "pdfsign/PDFSigningDoc.h"
#include "pdfsign/SignatureTime.h"
#include "pdfsign/tests/ErrorCapture.h"
#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/SigningFlow.h"
#include "pdfsign/tests/support/TestFiles.h"

#include "pdfsign/PopplerObjects.h"
#include <PDFDoc.h>
#include <goo/GooString.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace Velna::pdftest;

namespace {

// Text of the last definition of an object in a file, from "num gen obj " to "endobj".
std::string objectText(const std::string& file, int num, int gen = 0) {
    const std::string head = std::to_string(num) + " " + std::to_string(gen) + " obj";
    // The newline before the number keeps object 1 from matching inside "11 0 obj". Searching from
    // the back finds the newest definition, since an incremental save appends its version behind
    // the older one. An object at the very first byte of the text is not found.
    size_t at = file.rfind("\n" + head);
    if (at == std::string::npos) {
        return "";
    }
    ++at;
    const size_t end = file.find("endobj", at);
    return file.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// Each mode has its own file name, so one TempDir can hold both copies of a fixture; signing again
// in the same mode reuses the name. A failed save is reported without ending the test, and the
// output is still read.
std::string signedCopy(const std::string& fixtureName, bool incremental, const TempDir& dir,
                       SignResult* result = nullptr) {
    const std::string output = dir.file(fixtureName + (incremental ? "-inc.pdf" : "-full.pdf"));
    const SignResult signedResult = signPdf(fixture(fixtureName), output, incremental);
    EXPECT_EQ(signedResult.save, Velna::pdfSaveOk);
    if (result) {
        *result = signedResult;
    }
    return readFile(output);
}

TEST(WriterSpelling, UnchangedDocumentSavedAsStandardIsAByteCopy) {
    for (const char* name : {"classic", "xref-stream", "debian-libtasn1"}) {
        Velna::PDFDoc doc(fixture(name).c_str());
        // Sixteen bytes are too few for these files, so the stream has to grow while the document
        // is written.
        Velna::MemOutStream memory(static_cast<unsigned char*>(std::calloc(16, 1)), 16);
        ASSERT_EQ(doc.saveAs(&memory, Velna::writeStandard), Velna::pdfSaveOk);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.data()), memory.size()), readFile(fixture(name)))
            << name;
        Velna::MemOutStream copy(nullptr, 0);
        ASSERT_EQ(doc.saveWithoutChangesAs(&copy), Velna::pdfSaveOk);
        EXPECT_EQ(copy.size(), memory.size());
    }
}

TEST(WriterSpelling, SignatureDictionaryAndWidget) {
    TempDir dir;
    SignResult result;
    const std::string file = signedCopy("classic", false, dir, &result);
    const size_t sig = file.find("<</Type /Sig /Contents <");
    ASSERT_NE(sig, std::string::npos);
    // Offset of the "<". The 30000 hex digits fill hole + 1 to hole + 30000, room for 15000 bytes,
    // so the ">" stands at hole + 30001 and the next entry begins at hole + 30003.
    const size_t hole = sig + std::strlen("<</Type /Sig /Contents ");
    EXPECT_EQ(file.compare(hole + 30001, 2, "> "), 0);
    EXPECT_EQ(file.substr(hole, 5), "<3082") << "the CMS object starts the placeholder";

    const size_t rest = hole + 30003;
    const std::string after = file.substr(rest, file.find("endobj", rest) - rest);
    // With position 0, rfind can match only at the start, so the entries must follow the
    // placeholder directly and in this order. The date stays open after "D:" because it depends on
    // when the test runs.
    EXPECT_EQ(after.rfind("/SubFilter /ETSI.CAdES.detached /Name (Test Signer) /Location (Lisbon) "
                          "/Reason (Approval) /M (D:",
                          0),
              0u)
        << after;
    EXPECT_NE(after.find("/Prop_Build <</App <</REx (1.9.8-4178) /Name /Torlanda#20eID#20Middleware /OS /Linux >> >> "
                         "/Filter /Adobe.PPKLite /ByteRange [0 "),
              std::string::npos)
        << after;
    // The /ByteRange entry and the spaces after it take exactly 100 bytes.
    const size_t range = after.find("/ByteRange [0 ");
    // The 3 is the closing ">> ". With a fixed width, ranges of more or fewer digits leave
    // everything behind the entry at the same offset.
    EXPECT_EQ(after.size() - range, 100u + 3u) << after.substr(range);
    EXPECT_EQ(after.substr(after.size() - 3), ">> ");

    // The pattern stops inside the field name, whose ending differs between preparations. The
    // check on /P and /V picks up again at the closing parenthesis.
    const size_t widget = file.find(
        "<</Type /Annot /Subtype /Widget /FT /Sig /F 132 /SigSector 1 /Rect [0 0 0 0 ] "
        "/T (Signature");
    ASSERT_NE(widget, std::string::npos);
    const std::string widgetText = file.substr(widget, file.find("endobj", widget) - widget);
    EXPECT_NE(widgetText.find(") /P 3 0 R /V "), std::string::npos) << widgetText;
    EXPECT_EQ(widgetText.find("/AP"), std::string::npos) << "an invisible signature has no appearance";
}

TEST(WriterSpelling, VisibleRectangleIsWrittenAsGiven) {
    TempDir dir;
    const SignResult result =
        signPdf(fixture("classic"), dir.file("out.pdf"), false, Velna::PDFRectangle{30, 691, 208.33, 781});
    ASSERT_EQ(result.save, Velna::pdfSaveOk);
    EXPECT_NE(readFile(dir.file("out.pdf")).find("/Rect [30 691 208.33 781 ] "), std::string::npos);
}

TEST(WriterSpelling, TrailerEndings) {
    TempDir dir;
    const std::string classic = signedCopy("classic", true, dir);
    // An incremental save leaves the original bytes in front, so their count is the offset where
    // the update begins. Searching from there passes over the fixture's own cross-reference
    // section.
    const size_t update = readFile(fixture("classic")).size();
    EXPECT_NE(classic.find("xref\r\n0 ", update), std::string::npos);
    const size_t trailer = classic.find("trailer\r\n<<", update);
    ASSERT_NE(trailer, std::string::npos);
    const size_t end = classic.find(">> \r\nstartxref\r\n", trailer);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(classic.substr(classic.size() - 7), "%%EOF\r\n");
    const std::string trailerText = classic.substr(trailer, end - trailer);
    EXPECT_NE(trailerText.find("/Root 1 0 R /Prev "), std::string::npos) << trailerText;

    const std::string xrefStream = signedCopy("xref-stream", true, dir);
    const size_t streamUpdate = readFile(fixture("xref-stream")).size();
    // The dictionary of a cross-reference stream also holds the trailer's entries, so the keyword
    // must not turn up in this update.
    EXPECT_EQ(xrefStream.find("trailer", streamUpdate), std::string::npos);
    EXPECT_NE(xrefStream.find("/Type /XRef /Index [", streamUpdate), std::string::npos);
    EXPECT_NE(xrefStream.find("endstream\r\nendobj\r\nstartxref\r\n", streamUpdate), std::string::npos);
}

TEST(WriterSpelling, FullRewriteStartsWithTheHeaderVersion) {
    TempDir dir;
    EXPECT_EQ(signedCopy("classic", false, dir).rfind("%PDF-1.4\r\n", 0), 0u);
    EXPECT_EQ(signedCopy("debian-libtasn1", false, dir).rfind("%PDF-1.5\r\n", 0), 0u);
}

// Reads the file with Poppler's own class. Each half of the identifier comes back as 32 hex
// digits, and a file without one gives an empty string.
std::string documentId(const std::string& path) {
    ::PDFDoc doc(std::make_unique<GooString>(path));
    GooString permanent, update;
    return doc.getID(&permanent, &update) ? permanent.toStr() + "/" + update.toStr() : "";
}

TEST(WriterSpelling, SignatureModeKeepsTheDocumentIdentifier) {
    TempDir dir;
    for (bool incremental : {false, true}) {
        signedCopy("classic", incremental, dir);
        EXPECT_EQ(documentId(dir.file(incremental ? "classic-inc.pdf" : "classic-full.pdf")),
                  documentId(fixture("classic")));
    }
}

TEST(WriterSpelling, DocumentWithoutIdentifierGetsNoneAndAWarningPerSave) {
    TempDir dir;
    ErrorCapture errors;
    const std::string file = signedCopy("no-id", false, dir);
    EXPECT_EQ(file.find("/ID"), std::string::npos);
    // The trial save, the bytes to sign and the final save.
    EXPECT_EQ(errors.count("original file's ID entry isn't an array"), 3u);
}

TEST(WriterSpelling, SaveOutsideSignatureModeMakesAFreshIdentifier) {
    TempDir dir;
    Velna::PDFDoc doc(fixture("classic").c_str());
    ASSERT_EQ(doc.saveAs(dir.file("out.pdf").c_str(), Velna::writeForceRewrite), Velna::pdfSaveOk);
    const std::string id = documentId(dir.file("out.pdf"));
    // 32 digits, the slash and 32 digits. The length is asserted first because substr(33) throws
    // on a string shorter than that.
    ASSERT_EQ(id.size(), 65u);
    EXPECT_EQ(id.substr(0, 32), id.substr(33));
    EXPECT_NE(id, documentId(fixture("classic")));
    EXPECT_TRUE(qpdfCheckClean(dir.file("out.pdf")));
}

// The marker text keeps an absent entry, or one that is not a string, apart from an empty string.
std::string infoString(const std::string& path, const char* key) {
    ::PDFDoc doc(std::make_unique<GooString>(path));
    Object info = doc.getDocInfo();
    Object value = info.isDict() ? info.dictLookup(key) : Object(objNull);
    return value.isString() ? value.getString()->toStr() : "<missing>";
}

TEST(WriterSpelling, StringsReadBackAsTheSameBytes) {
    TempDir dir;
    PdfBuilder pdf = basicDocument();
    // These values hold line ends, parentheses and backslashes, which need care in a literal
    // string: a bare CR, for example, reads back as LF. The title is UTF-16BE behind a byte order
    // mark: A, CR, B, LF, C.
    pdf.object(6,
               "<< /Title <FEFF0041000D0042000A0043> /Subject (one\\rtwo\\nthree \\(\\) \\\\) "
               "/Keywords <FEFF00280029005C> >>");
    writeFile(dir.file("in.pdf"), pdf.build());
    Velna::PDFDoc doc(dir.file("in.pdf").c_str());
    ASSERT_EQ(doc.saveAs(dir.file("out.pdf").c_str(), Velna::writeForceRewrite), Velna::pdfSaveOk);
    for (const char* key : {"Title", "Subject", "Keywords"}) {
        EXPECT_EQ(infoString(dir.file("out.pdf"), key), infoString(dir.file("in.pdf"), key)) << key;
    }
    // The length is given because the text contains zero bytes, where a plain C string would end:
    // 2 bytes of mark and 5 characters of 2 bytes make 12.
    EXPECT_EQ(infoString(dir.file("out.pdf"), "Title"), std::string("\xFE\xFF\0A\0\r\0B\0\n\0C", 12));
}

TEST(WriterSpelling, FirstNewObjectReusesAFreeEntryWithItsGeneration) {
    TempDir dir;
    for (bool incremental : {false, true}) {
        const std::string file = signedCopy("reusable-free-entry", incremental, dir);
        // The signature dictionary takes number 7 with generation 1. The default generation of
        // objectText would look for "7 0 obj" instead.
        EXPECT_EQ(objectText(file, 7, 1).rfind("7 1 obj <</Type /Sig /Contents <", 0), 0u);
    }
}

TEST(WriterSpelling, FormWithoutAcroFormGetsADirectOne) {
    TempDir dir;
    const std::string file = signedCopy("classic", true, dir);
    const std::string catalog = objectText(file, 1);
    // Object 8 is the new widget. The flags value 3 is bit 1, signatures exist, plus bit 2, the
    // file may only be appended to.
    EXPECT_NE(catalog.find("/AcroForm <</Fields [8 0 R ] /SigFlags 3 >> "), std::string::npos) << catalog;
}

TEST(WriterSpelling, DirectAcroFormIsUpdatedInTheCatalog) {
    TempDir dir;
    const std::string file = signedCopy("direct-acroform", false, dir);
    const std::string catalog = objectText(file, 1);
    // The count catches a second /AcroForm written beside the old one. The /DA entry of the
    // existing form has to survive the update.
    EXPECT_EQ(occurrences(catalog, "/AcroForm"), 1u) << catalog;
    EXPECT_NE(catalog.find("/AcroForm <</Fields [8 0 R ] /SigFlags 3 /DA (/Helv 0 Tf 0 g) >> "), std::string::npos)
        << catalog;
}

TEST(WriterSpelling, IndirectAcroFormAndFieldsAreUpdatedInPlace) {
    TempDir dir;
    const std::string original = readFile(fixture("indirect-acroform"));
    const std::string file = signedCopy("indirect-acroform", true, dir);
    const std::string update = file.substr(original.size());
    EXPECT_EQ(update.find("1 0 obj"), std::string::npos) << "the catalog stays untouched";
    // /Fields stays a reference, so the form object gains only its flags here, and the new field
    // goes into the array in object 8.
    EXPECT_NE(update.find("7 0 obj <</Fields 8 0 R /SigFlags 3 >> endobj"), std::string::npos) << update;
    EXPECT_NE(update.find("8 0 obj [10 0 R ] endobj"), std::string::npos) << update;
}

TEST(WriterSpelling, PageAnnotationsAreExtended) {
    TempDir dir;
    const std::string indirect = readFile(fixture("indirect-annots"));
    const std::string update = signedCopy("indirect-annots", true, dir).substr(indirect.size());
    EXPECT_EQ(update.find("3 0 obj"), std::string::npos) << "the page stays untouched";
    // The existing annotation 8 keeps its place and the new widget 10 goes behind it.
    EXPECT_NE(update.find("7 0 obj [8 0 R 10 0 R ] endobj"), std::string::npos) << update;

    const std::string classic = readFile(fixture("classic"));
    // Starting one byte early keeps the last byte of the original. If object 3 comes first in the
    // update, that byte supplies the newline objectText looks for before the number.
    const std::string page = objectText(signedCopy("classic", true, dir).substr(classic.size() - 1), 3);
    EXPECT_NE(page.find("/Annots [8 0 R ] "), std::string::npos) << page;
}

TEST(WriterSpelling, FieldNamesDifferBetweenPreparations) {
    TempDir dir;
    const std::string first = signedCopy("classic", false, dir);
    const std::string second = signedCopy("classic", true, dir);
    const auto fieldName = [](const std::string& file) {
        const size_t at = file.rfind("/T (Signature");
        return file.substr(at, file.find(')', at) - at);
    };
    EXPECT_NE(fieldName(first), fieldName(second));
}

TEST(WriterSpelling, SigningTimeTexts) {
    struct Case {
        const char* zone;
        const char* pdfDate;
        const char* displayDate;
    };
    // 2021-02-03 13:05:09 UTC.
    const std::time_t when = 1612357509;
    // POSIX zone strings count hours west of UTC, so the signs are reversed in the dates: "CET-1"
    // is one hour ahead, 13:05:09 becoming 14:05:09+01'00', and "EST5" is five behind, giving
    // 08:05:09-05'00'. The half-hour zone checks the minutes.
    const Case cases[] = {
        {"CET-1", "D:20210203140509+01'00'", "2021.02.03 14:05:09+01'00'"},
        {"UTC0", "D:20210203130509+00'00'", "2021.02.03 13:05:09+00'00'"},
        {"EST5", "D:20210203080509-05'00'", "2021.02.03 08:05:09-05'00'"},
        {"IST-5:30", "D:20210203183509+05'30'", "2021.02.03 18:35:09+05'30'"},
    };
    const char* saved = std::getenv("TZ");
    // Copied because the setenv calls below may invalidate the pointer from getenv.
    const std::string previous = saved ? saved : "";
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        // Makes the C library take up the changed TZ.
        tzset();
        const Velna::pdfsign::SignatureTimeTexts texts = Velna::pdfsign::signatureTimeTexts(when);
        EXPECT_EQ(texts.pdfDate, c.pdfDate) << c.zone;
        EXPECT_EQ(texts.displayDate, c.displayDate) << c.zone;
    }
    // An unset TZ and an empty one mean different things, so the variable is removed if it was not
    // there before. Later tests in the same process then see the zone they started with.
    if (saved) {
        setenv("TZ", previous.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(WriterSpelling, MemoryStreamDoublesUntilAWriteFits) {
    Velna::MemOutStream memory(static_cast<unsigned char*>(std::calloc(4, 1)), 4);
    memory.printf("%s-%d", "abc", 42);
    // "abc-42" needs 6 bytes, so 4 doubles once to 8.
    EXPECT_EQ(memory.capacity(), 8u);
    const std::string big(100, 'x');
    memory.write(big.data(), big.size());
    memory.put('!');
    // 6 + 100 bytes need 106, so the capacity goes 8, 16, 32, 64, 128 within a single write. The
    // last character makes 107 and still fits.
    EXPECT_EQ(memory.capacity(), 128u);
    EXPECT_EQ(memory.getPos(), 107);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.data()), memory.size()), "abc-42" + big + "!");
}

}  // namespace
