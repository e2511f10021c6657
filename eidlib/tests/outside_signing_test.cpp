// PDF signing through the SDK as an outside developer does it: a job for one document or a batch,
// signed by the simulated card (the signature PIN typed on the PIN pad), each result checked by
// pdfsig and qpdf; the job's own queries and the failures a caller must be able to tell apart.
#include "OutsideBench.h"
#include "OutsideCodes.h"

#include "pdfsign/tests/support/DamagedDocuments.h"
#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Velna;
using namespace outside_test;
using Velna::pdftest::runCommand;

namespace {

// pdfsig's verdict on every signature of the file, in order.
std::vector<std::string> PdfsigVerdicts(const std::string& path) {
    const std::string output = runCommand("pdfsig " + pdftest::quoted(path)).output;
    std::vector<std::string> verdicts;
    const std::string label = "Signature Validation: ";
    for (size_t at = output.find(label); at != std::string::npos; at = output.find(label, at + 1))
        verdicts.push_back(output.substr(at + label.size(), output.find('\n', at) - at - label.size()));
    return verdicts;
}

bool QpdfFindsNoFault(const std::string& path) {
    const pdftest::CommandResult check = runCommand("qpdf --check " + pdftest::quoted(path));
    return check.exitCode == 0 && check.output.find("WARNING") == std::string::npos;
}

// A visible signature field carries an appearance; an invisible one has none.
bool HasAppearance(const std::string& path) {
    const std::string qdf = runCommand("qpdf --qdf --object-streams=disable " + pdftest::quoted(path) + " -").output;
    return qdf.find("/FT /Sig") != std::string::npos && qdf.find("/AP ") != std::string::npos;
}

class OutsideSigning : public OutsideTest {
protected:
    void SetUp() override {
        OutsideTest::SetUp();
        onePage = dir.file("one page.pdf");
        pdftest::writeFile(onePage, pdftest::basicDocument().build());
        twoPages = dir.file("two-pages.pdf");
        ASSERT_EQ(runCommand("qpdf --empty --pages " + pdftest::quoted(onePage) + " " + pdftest::quoted(onePage) +
                             " -- " + pdftest::quoted(twoPages))
                      .exitCode,
                  0);
    }

    QUARN_EIDCard& Card() { return InsertEIDCard("chip1-vob", "PinPad B"); }
    void TypeSignPin() { Control("PinPad B").keypad({SIGN_PIN}); }

    // What a signature refused raised: its code, the file it names and its message.
    struct Refusal {
        long code = 0;
        std::string file, message;
    };
    // Signs with a wrong PIN waiting on the keypad, which a refusal before the PIN never sends.
    Refusal SignWithAWrongPinWaiting(QUARN_EIDCard& card, QUARN_PDFSignature& job, int page, int sector,
                                     const std::string& output) {
        Refusal refusal;
        Control("PinPad B").keypad({"000000"});
        try {
            card.SignPDF(job, page, sector, false, "Faro", "Test", output.c_str());
            ADD_FAILURE() << "signed";
        } catch (QUARN_Exception& e) {
            refusal = {e.GetError(), e.GetFile(), e.GetMessage()};
        }
        Control("PinPad B").request("keypad clear");
        return refusal;
    }

    void ExpectSignedOnce(const std::string& path) {
        SCOPED_TRACE(path);
        EXPECT_EQ(PdfsigVerdicts(path), std::vector<std::string>{"Signature is Valid."});
        EXPECT_TRUE(QpdfFindsNoFault(path));
    }

    pdftest::TempDir dir;
    std::string onePage;
    std::string twoPages;
};

TEST_F(OutsideSigning, SignsADocumentInvisiblyInASectorOrAtCoordinates) {
    QUARN_EIDCard& card = Card();
    struct tCase {
        const char* name;
        bool coordinates;  // the coordinate form, else the sector form
        int page;
        int sector;
        double x, y;
        const char* sectorsAfter;  // what page 1 reports afterwards
        bool visible;
    } cases[] = {
        {"invisible (page 0)", false, 0, 3, 0, 0, "0", false},
        {"invisible (sector 0)", false, 1, 0, 0, 0, "0", false},
        {"in sector 3", false, 1, 3, 0, 0, "3", true},
        {"invisible (negative x)", true, 1, 0, -0.5, 0.5, "0", false},
        {"at the top-left corner (0, 0 counts)", true, 1, 0, 0.0, 0.0, "0", true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = dir.file(std::string("out-") + c.name + ".pdf");
        QUARN_PDFSignature job(onePage.c_str());
        TypeSignPin();
        const int result = c.coordinates
                               ? card.SignPDF(job, c.page, c.x, c.y, "Lisboa", "Aprovação", output.c_str())
                               : card.SignPDF(job, c.page, c.sector, false, "Lisboa", "Aprovação", output.c_str());
        EXPECT_EQ(result, 0);
        ExpectSignedOnce(output);
        QUARN_PDFSignature signedJob(output.c_str());
        EXPECT_STREQ(signedJob.getOccupiedSectors(1), c.sectorsAfter);
        EXPECT_EQ(HasAppearance(output), c.visible);
    }
}

// A batch into a folder. On a PIN-pad reader the PIN is typed for each file (the host never sees it,
// so it cannot keep it for the batch). The file added with the last-page flag is signed on its last
// page although the job names page 1.
TEST_F(OutsideSigning, SignsABatchIntoAFolder) {
    QUARN_EIDCard& card = Card();
    QUARN_PDFSignature job;
    job.addToBatchSigning(onePage.c_str());
    job.addToBatchSigning(twoPages.c_str(), true);
    const std::string folder = dir.file("signed");
    ASSERT_EQ(runCommand("mkdir " + pdftest::quoted(folder)).exitCode, 0);
    Control("PinPad B").keypad({SIGN_PIN, SIGN_PIN});
    EXPECT_EQ(card.SignPDF(job, 1, 2, false, "Porto", "Batch", folder.c_str()), 0);

    const std::string first = folder + "/one page_signed.pdf";
    const std::string second = folder + "/two-pages_signed.pdf";
    ExpectSignedOnce(first);
    ExpectSignedOnce(second);
    EXPECT_STREQ(QUARN_PDFSignature(first.c_str()).getOccupiedSectors(1), "2");
    QUARN_PDFSignature signedTwoPages(second.c_str());
    EXPECT_STREQ(signedTwoPages.getOccupiedSectors(1), "") << "no signature on the first page";
    EXPECT_STREQ(signedTwoPages.getOccupiedSectors(2), "2");
}

TEST_F(OutsideSigning, TheJobAnswersQuestionsAboutItsDocument) {
    const std::string encrypted = dir.file("encrypted.pdf");
    ASSERT_EQ(
        runCommand("qpdf --encrypt '' owner 256 -- " + pdftest::quoted(onePage) + " " + pdftest::quoted(encrypted))
            .exitCode,
        0);
    const std::string broken = dir.file("broken.pdf");
    pdftest::writeFile(broken, "%PDF-1.4\nnot a document\n");
    const std::string landscape = dir.file("landscape.pdf");
    pdftest::writeFile(landscape, pdftest::basicDocument("", "/Rotate 90").build());

    struct tCase {
        std::string path;
        int pages;
        bool landscape;
    } cases[] = {
        {onePage, 1, false}, {twoPages, 2, false}, {landscape, 1, true}, {encrypted, -2, false}, {broken, -1, false}};
    QUARN_PDFSignature other;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.path);
        QUARN_PDFSignature job(c.path.c_str());
        EXPECT_EQ(job.getPageCount(), c.pages);
        EXPECT_EQ(other.getOtherPageCount(c.path.c_str()), c.pages);
        EXPECT_EQ(job.isLandscapeFormat(), c.landscape);
    }

    QUARN_PDFSignature empty;
    EXPECT_EQ(empty.getPageCount(), -1) << "no document";
    EXPECT_STREQ(empty.getOccupiedSectors(1), "");
    EXPECT_THROW(empty.getOccupiedSectors(0), QUARN_ExParamRange);
    QUARN_PDFSignature job(onePage.c_str());
    EXPECT_STREQ(job.getOccupiedSectors(1), "");
    EXPECT_EQ(job.getOccupiedSectors(2), nullptr) << "no such page";
    job.setFileSigning(twoPages.c_str());
    EXPECT_EQ(job.getPageCount(), 2);
}

TEST_F(OutsideSigning, FailuresReachTheCallerWithTheirCodes) {
    QUARN_EIDCard& card = Card();
    const std::string encrypted = dir.file("encrypted.pdf");
    ASSERT_EQ(
        runCommand("qpdf --encrypt '' owner 256 -- " + pdftest::quoted(onePage) + " " + pdftest::quoted(encrypted))
            .exitCode,
        0);
    QUARN_Config(QUARN_PARAM_XSIGN_TSAURL).setString("http://127.0.0.1:1/tsa");
    const std::string ticket = dir.file("ticket.pdf");
    pdftest::writeFile(ticket, pdftest::halfBluePage(150, 80));

    struct tCase {
        const char* name;
        std::string input;
        int page;
        int sector;
        bool timestamp;
        const char* keypad;  // null: the PIN is never asked
        long code;
        bool written;
    } cases[] = {
        {"encrypted", encrypted, 0, 0, false, nullptr, Code(0xE1D01E06), false},
        {"page beyond the last", onePage, 5, 1, false, nullptr, Code(0xE1D01E07), false},
        // Refused before the PIN: the wrong PIN on the keypad is never sent to the card.
        {"sector past the page's sectors", onePage, 1, 999, false, "000000", Code(0xE1D00101), false},
        {"sector below 1", onePage, 1, -2, false, "000000", Code(0xE1D00101), false},
        {"page smaller than the seal", ticket, 1, 1, false, "000000", Code(0xE1D01E08), false},
        {"PIN entry cancelled", onePage, 0, 0, false, "cancel", Code(0xE1D0021A), false},
        {"no time-stamp service", onePage, 0, 0, true, SIGN_PIN, Code(0xE1D01E01), true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = dir.file(std::string("out-") + c.name + ".pdf");
        QUARN_PDFSignature job(c.input.c_str());
        if (c.timestamp)
            job.enableTimestamp();
        if (c.keypad != nullptr)
            Control("PinPad B").keypad({c.keypad});
        try {
            card.SignPDF(job, c.page, c.sector, false, "Faro", "Test", output.c_str());
            ADD_FAILURE() << "signed";
        } catch (QUARN_Exception& e) {
            EXPECT_EQ(e.GetError(), c.code);
        }
        EXPECT_EQ(pdftest::fileExists(output), c.written);
        if (c.written)
            ExpectSignedOnce(output);
        Control("PinPad B").request("keypad clear");
    }

    EXPECT_EQ(card.getPins().getPinByPinRef(QUARN_Pin::SIGN_PIN).getTriesLeft(), 3L) << "a try was spent";

    // The card left: nothing is signed, nothing written.
    QUARN_PDFSignature job(onePage.c_str());
    Remove("PinPad B");
    const std::string output = dir.file("no card.pdf");
    EXPECT_THROW(card.SignPDF(job, 0, 0, false, "", "", output.c_str()), QUARN_ExNoCardPresent);
    EXPECT_FALSE(pdftest::fileExists(output));
}

// The seal at the edge of its rule: a page at least the seal's size (178 x 90 points, 178 x 45
// small), and in the sector mode a sector at least as wide, is signed with the whole seal on the page
// (its /Rect within the page's edges, pdfsig content); anything smaller, by as little as a hundredth
// of a point, is refused before the PIN (a wrong one waits on the keypad) and nothing is written.
// A batch is refused before its first file when any of its pages is.
TEST_F(OutsideSigning, TheSealIsSignedWholeOnThePageOrRefused) {
    QUARN_EIDCard& card = Card();
    struct tCase {
        const char* name;
        double width, height;
        int sector;  // 0: at the coordinates (0.5, 0.5)
        bool small;
        bool signs;
    } cases[] = {
        {"177.9 wide", 177.9, 300, 0, false, false},
        {"177.95 wide", 177.95, 300, 0, false, false},
        {"177.99 wide", 177.99, 300, 0, false, false},
        {"177.995 wide", 177.995, 300, 0, false, false},
        {"178 wide", 178, 300, 0, false, true},
        {"300 x 89.99", 300, 89.99, 0, false, false},
        {"300 x 90", 300, 90, 0, false, true},
        {"300 x 44.995, small", 300, 44.995, 0, true, false},
        {"178 x 45, small", 178, 45, 0, true, true},
        {"80 x 600, sector 1: a column 6.67 wide", 80, 600, 1, false, false},
        {"178 x 90, sector 1: a column 29.5 wide", 178, 90, 1, false, false},
        {"A5, sector 2: a column 120 wide", 420, 595, 2, false, false},
        {"594 x 842, sector 1: a column 178 wide", 594, 842, 1, false, true},
        {"593.9 x 842, sector 3: a column 177.97 wide", 593.9, 842, 3, false, false},
        {"772 x 300, small, sector 8: a column 178 wide", 772, 300, 8, true, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = dir.file("page.pdf"), output = dir.file(std::string("out ") + c.name + ".pdf");
        std::ostringstream box;
        box << "/MediaBox [0 0 " << c.width << " " << c.height << "]";
        pdftest::writeFile(input, pdftest::pageWithBoxes(box.str()));
        QUARN_PDFSignature job(input.c_str());
        if (c.small)
            job.enableSmallSignatureFormat();
        Control("PinPad B").keypad({c.signs ? SIGN_PIN : "000000"});
        const long error = ErrorOf([&] {
            if (c.sector == 0)
                card.SignPDF(job, 1, 0.5, 0.5, "Faro", "Test", output.c_str());
            else
                card.SignPDF(job, 1, c.sector, false, "Faro", "Test", output.c_str());
        });
        Control("PinPad B").request("keypad clear");
        if (!c.signs) {
            EXPECT_EQ(error, Code(0xE1D01E08));
            EXPECT_FALSE(pdftest::fileExists(output));
            continue;
        }
        ASSERT_EQ(error, 0);
        ExpectSignedOnce(output);
        const pdftest::SignatureRect rect = pdftest::lastSignatureRect(output);
        ASSERT_TRUE(rect.found);
        EXPECT_GE(rect.x1, 0);
        EXPECT_GE(rect.y1, 0);
        EXPECT_LE(rect.x2, c.width) << "past the page's right edge";
        EXPECT_LE(rect.y2, c.height) << "past the page's top edge";
        EXPECT_NEAR(rect.x2 - rect.x1, c.sector == 0 ? 178 : (c.width - 60) / (c.width > c.height ? 4 : 3), 1e-6);
        EXPECT_NEAR(rect.y2 - rect.y1, c.small ? 45 : 90, 1e-6);
    }
    EXPECT_EQ(card.getPins().getPinByPinRef(QUARN_Pin::SIGN_PIN).getTriesLeft(), 3L) << "a try was spent";

    // A batch whose second page is too narrow for its sector: refused before the first is signed.
    const std::string narrow = dir.file("narrow.pdf"), folder = dir.file("batch");
    pdftest::writeFile(narrow, pdftest::pageWithBoxes("/MediaBox [0 0 80 600]"));
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    QUARN_PDFSignature batch;
    batch.addToBatchSigning(onePage.c_str());
    batch.addToBatchSigning(narrow.c_str());
    Control("PinPad B").keypad({"000000"});
    EXPECT_EQ(ErrorOf([&] { card.SignPDF(batch, 1, 1, false, "Faro", "Test", folder.c_str()); }), Code(0xE1D01E08));
    Control("PinPad B").request("keypad clear");
    EXPECT_FALSE(pdftest::fileExists(folder + "/one page_signed.pdf"));
    EXPECT_EQ(card.getPins().getPinByPinRef(QUARN_Pin::SIGN_PIN).getTriesLeft(), 3L);
}

// A batch is checked whole before the PIN: a file that cannot be read, is not a PDF, is encrypted,
// or lacks the signature's page refuses the batch before its first file is signed, with the error
// naming that file; nothing is written, and the wrong PIN that waits on the keypad is never sent.
// A single document's page is checked the same way: page 0 is no page.
TEST_F(OutsideSigning, ABatchWithAFileThatCannotBeSignedIsRefusedBeforeThePin) {
    QUARN_EIDCard& card = Card();
    const std::string threePages = dir.file("three pages.pdf"), notPdf = dir.file("notes.pdf"),
                      encrypted = dir.file("locked.pdf"), missing = dir.file("gone.pdf");
    ASSERT_EQ(runCommand("qpdf --empty --pages " + pdftest::quoted(onePage) + " " + pdftest::quoted(onePage) + " " +
                         pdftest::quoted(onePage) + " -- " + pdftest::quoted(threePages))
                  .exitCode,
              0);
    ASSERT_EQ(
        runCommand("qpdf --encrypt '' owner 256 -- " + pdftest::quoted(onePage) + " " + pdftest::quoted(encrypted))
            .exitCode,
        0);
    pdftest::writeFile(notPdf, "plain text, no PDF\n");
    struct tCase {
        const char* name;
        std::vector<std::string> files;
        int page, sector;
        std::string refused;
        long code;
    } cases[] = {
        {"a page past the second file's end", {threePages, onePage}, 3, 1, onePage, Code(0xE1D01E07)},
        {"a file that is not a PDF", {onePage, notPdf}, 0, 0, notPdf, Code(0xE1D01E05)},
        {"an encrypted file", {onePage, encrypted}, 0, 0, encrypted, Code(0xE1D01E06)},
        {"a missing file", {twoPages, missing}, 1, 2, missing, Code(0xE1D01E05)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.file(std::string("batch ") + c.name);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        QUARN_PDFSignature batch;
        for (const std::string& file : c.files)
            batch.addToBatchSigning(file.c_str());
        Control("PinPad B").keypad({"000000"});
        try {
            card.SignPDF(batch, c.page, c.sector, false, "Faro", "Test", folder.c_str());
            ADD_FAILURE() << "signed";
        } catch (QUARN_Exception& e) {
            EXPECT_EQ(e.GetError(), c.code);
            EXPECT_EQ(e.GetFile(), c.refused);
            EXPECT_NE(std::string(e.GetMessage()).find(c.refused), std::string::npos) << e.GetMessage();
        }
        Control("PinPad B").request("keypad clear");
        EXPECT_EQ(runCommand("ls -A " + pdftest::quoted(folder)).output, "") << "a file was written";
    }

    const std::string output = dir.file("page 0.pdf");
    QUARN_PDFSignature job(onePage.c_str());
    Control("PinPad B").keypad({"000000"});
    EXPECT_EQ(ErrorOf([&] { card.SignPDF(job, 0, 0.5, 0.5, "Faro", "Test", output.c_str()); }), Code(0xE1D01E07));
    Control("PinPad B").request("keypad clear");
    EXPECT_FALSE(pdftest::fileExists(output));
    EXPECT_EQ(card.getPins().getPinByPinRef(QUARN_Pin::SIGN_PIN).getTriesLeft(), 3L) << "a try was spent";
}

// A batch whose signed copy ("name_signed.pdf" in the folder) would replace a file of the same batch
// is refused before the PIN, naming that file: an input, whatever the order of the two, however the
// folder or the file is spelled (a "..", a slash more, a link to the folder, a link in the folder to
// another input), and the copy of another input of the same name. Nothing is written, and the
// three-page document stays as it was.
TEST_F(OutsideSigning, ABatchWhoseCopyWouldReplaceOneOfItsFilesIsRefusedBeforeThePin) {
    QUARN_EIDCard& card = Card();
    const std::string same = dir.file("same"), other = dir.file("other"), out = dir.file("out");
    for (const std::string& folder : {same, same + "/sub", other, out, dir.file("d1"), dir.file("d2")})
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string a = same + "/a.pdf", aSigned = same + "/a_signed.pdf", b = other + "/b.pdf";
    pdftest::writeFile(a, pdftest::readFile(onePage));
    ASSERT_EQ(runCommand("qpdf --empty --pages " + pdftest::quoted(onePage) + " " + pdftest::quoted(onePage) + " " +
                         pdftest::quoted(onePage) + " -- " + pdftest::quoted(aSigned))
                  .exitCode,
              0);
    pdftest::writeFile(b, pdftest::readFile(twoPages));
    const std::string link = dir.file("link to same");
    ASSERT_EQ(symlink(same.c_str(), link.c_str()), 0);
    // In the folder of the copies, the name of a.pdf's copy leads to b.pdf.
    ASSERT_EQ(symlink(b.c_str(), (out + "/a_signed.pdf").c_str()), 0);
    const std::string r1 = dir.file("d1/r.pdf"), r2 = dir.file("d2/r.pdf"), r3 = dir.file("r_1.pdf");
    for (const std::string& r : {r1, r2, r3})
        pdftest::writeFile(r, pdftest::readFile(onePage));
    const std::string before = pdftest::readFile(aSigned), beforeB = pdftest::readFile(b);

    struct tCase {
        const char* name;
        std::vector<std::string> files;
        std::string folder;
        std::string replaced;
    } cases[] = {
        {"the copy of a.pdf over a_signed.pdf", {a, aSigned}, same, aSigned},
        {"a_signed.pdf first", {aSigned, a}, same, aSigned},
        {"the folder named through ..", {a, aSigned}, same + "/sub/..", aSigned},
        {"the folder named with a slash more", {a, aSigned}, same + "/", aSigned},
        {"the folder named through a link", {a, aSigned}, link, aSigned},
        {"the input named through a link", {a, link + "/a_signed.pdf"}, same, link + "/a_signed.pdf"},
        {"a copy's name that leads to another input", {a, b}, out, b},
        {"two copies of one name", {r1, r2, r3}, out, out + "/r_1_signed.pdf"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string listed = runCommand("ls -A " + pdftest::quoted(c.folder) + "/").output;
        QUARN_PDFSignature batch;
        for (const std::string& file : c.files)
            batch.addToBatchSigning(file.c_str());
        const Refusal refusal = SignWithAWrongPinWaiting(card, batch, 1, 2, c.folder);
        EXPECT_EQ(refusal.code, Code(0xE1D01E09));
        EXPECT_EQ(refusal.file, c.replaced);
        EXPECT_NE(refusal.message.find(c.replaced), std::string::npos) << refusal.message;
        EXPECT_EQ(runCommand("ls -A " + pdftest::quoted(c.folder) + "/").output, listed) << "a file was written";
        EXPECT_TRUE(pdftest::readFile(aSigned) == before) << "the three-page document changed";
        EXPECT_TRUE(pdftest::readFile(b) == beforeB) << "b.pdf changed";
    }
    EXPECT_EQ(card.getPins().getPinByPinRef(QUARN_Pin::SIGN_PIN).getTriesLeft(), 3L) << "a try was spent";
}

// A damaged document that poppler opens (an object cut out with the old cross-reference table
// kept, a stream that runs past the end, a page object that does not load, bytes inserted after
// the header of a signed document) after a good one in a batch: refused before the PIN with the
// checks its signature would make, naming it; nothing written. A sector outside the grid of a page
// as it is turned (a sector of a wide page on an upright one) names its document too, alone and in
// a batch.
TEST_F(OutsideSigning, ADamagedDocumentOrASectorItsPageLacksIsRefusedBeforeThePinNamingIt) {
    QUARN_EIDCard& card = Card();
    const std::string signedOnce = dir.file("signed once.pdf");
    {
        QUARN_PDFSignature job(onePage.c_str());
        TypeSignPin();
        ASSERT_EQ(card.SignPDF(job, 1, 2, false, "Faro", "First", signedOnce.c_str()), 0);
    }
    const std::string basic = pdftest::basicDocument().build();
    struct tCase {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"an object cut out, the old table kept", pdftest::withObjectCutOut(basic, 4)},
        {"a stream that runs past the end", pdftest::streamPastTheEnd()},
        {"a page object that does not load", pdftest::pageThatDoesNotLoad()},
        {"bytes inserted after the header of a signed document",
         pdftest::withBytesAfterHeader(pdftest::readFile(signedOnce))},
    };
    for (const tCase& c : damaged) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file(std::string(c.name) + ".pdf"),
                          folder = dir.file(std::string("batch ") + c.name);
        pdftest::writeFile(file, c.bytes);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        QUARN_PDFSignature batch;
        batch.addToBatchSigning(onePage.c_str());
        batch.addToBatchSigning(file.c_str());
        const Refusal refusal = SignWithAWrongPinWaiting(card, batch, 0, 0, folder);
        EXPECT_EQ(refusal.code, Code(0xE1D01E05));
        EXPECT_EQ(refusal.file, file);
        EXPECT_NE(refusal.message.find(file), std::string::npos) << refusal.message;
        EXPECT_EQ(runCommand("ls -A " + pdftest::quoted(folder)).output, "") << "a file was written";
    }

    // Sector 19 is on a wide page's grid (20 sectors), not on an upright one's (18).
    const std::string wide = dir.file("wide.pdf"), folder = dir.file("sectors");
    pdftest::writeFile(wide, pdftest::basicDocument("", "/Rotate 90").build());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    QUARN_PDFSignature batch;
    batch.addToBatchSigning(wide.c_str());
    batch.addToBatchSigning(onePage.c_str());
    QUARN_PDFSignature single(onePage.c_str());
    for (const Refusal& refusal : {SignWithAWrongPinWaiting(card, batch, 1, 19, folder),
                                   SignWithAWrongPinWaiting(card, single, 1, 19, dir.file("sector 19.pdf"))}) {
        EXPECT_EQ(refusal.code, Code(0xE1D00101));
        EXPECT_EQ(refusal.file, onePage);
        EXPECT_NE(refusal.message.find(onePage), std::string::npos) << refusal.message;
    }
    EXPECT_EQ(runCommand("ls -A " + pdftest::quoted(folder)).output, "") << "a file was written";
    EXPECT_FALSE(pdftest::fileExists(dir.file("sector 19.pdf")));
    EXPECT_EQ(card.getPins().getPinByPinRef(QUARN_Pin::SIGN_PIN).getTriesLeft(), 3L) << "a try was spent";
}

// An output that cannot be written is refused before the PIN is asked, with its own error: a wrong
// PIN waits on the keypad and is never sent to the card.
TEST_F(OutsideSigning, OutputsThatCannotBeWrittenAreRefusedBeforeThePin) {
    QUARN_EIDCard& card = Card();
    const std::string missing = dir.file("no such folder") + "/out.pdf";
    const std::string plainFile = dir.file("a file");
    pdftest::writeFile(plainFile, "not a folder");
    const char* files[] = {onePage.c_str()};
    const std::string container = dir.file("no such folder") + "/out.asice";
    struct tCase {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"in a missing folder",
         [&] {
             QUARN_PDFSignature job(onePage.c_str());
             card.SignPDF(job, 0, 0, false, "", "", missing.c_str());
         }},
        {"a folder",
         [&] {
             QUARN_PDFSignature job(onePage.c_str());
             card.SignPDF(job, 0, 0, false, "", "", dir.path().c_str());
         }},
        {"empty",
         [&] {
             QUARN_PDFSignature job(onePage.c_str());
             card.SignPDF(job, 1, 0.1, 0.1, "", "", "");
         }},
        {"null",
         [&] {
             QUARN_PDFSignature job(onePage.c_str());
             card.SignPDF(job, 0, 0, false, "", "", nullptr);
         }},
        {"a batch into a missing folder",
         [&] {
             QUARN_PDFSignature job;
             job.addToBatchSigning(onePage.c_str());
             card.SignPDF(job, 0, 0, false, "", "", dir.file("no such folder").c_str());
         }},
        {"a batch into a file",
         [&] {
             QUARN_PDFSignature job;
             job.addToBatchSigning(onePage.c_str());
             card.SignPDF(job, 0, 0, false, "", "", plainFile.c_str());
         }},
        {"a container in a missing folder", [&] { card.SignXades(container.c_str(), files, 1); }},
        {"containers into a missing folder",
         [&] { card.SignXadesIndividual(dir.file("no such folder").c_str(), files, 1); }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        Control("PinPad B").keypad({"000000"});
        EXPECT_EQ(ErrorOf(c.call), Code(0xE1D00222));
        Control("PinPad B").request("keypad clear");
    }
    EXPECT_EQ(card.getPins().getPinByPinRef(QUARN_Pin::SIGN_PIN).getTriesLeft(), 3L) << "a try was spent";
    EXPECT_FALSE(pdftest::fileExists(dir.file("no such folder")));
}

// The library writes what it has to say to its log, never to the caller's terminal: not while it
// signs a document that already has a signature form, nor when a folder is given as a file to sign.
TEST_F(OutsideSigning, NothingReachesTheCallersStandardError) {
    QUARN_EIDCard& card = Card();
    const std::string once = dir.file("once.pdf");
    const std::string twice = dir.file("twice.pdf");
    const char* folderAsFile[] = {dir.path().c_str()};
    ::testing::internal::CaptureStderr();
    {
        QUARN_PDFSignature job(onePage.c_str());
        TypeSignPin();
        EXPECT_EQ(card.SignPDF(job, 1, 2, false, "Braga", "First", once.c_str()), 0);
        QUARN_PDFSignature again(once.c_str());
        TypeSignPin();
        EXPECT_EQ(card.SignPDF(again, 1, 5, false, "Braga", "Second", twice.c_str()), 0);
        Control("PinPad B").keypad({"000000"});  // never waited for, should the PIN be asked
        EXPECT_THROW(card.SignXades(dir.file("folder.asics").c_str(), folderAsFile, 1), QUARN_Exception);
        QUARN_PDFSignature broken;
        EXPECT_EQ(broken.getOtherPageCount(dir.path().c_str()), -1);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(PdfsigVerdicts(twice).size(), 2U);
    Control("PinPad B").request("keypad clear");
}

// XAdES calls with nothing to sign are refused before the card is asked, and write nothing.
TEST_F(OutsideSigning, XadesWithoutFilesIsRefused) {
    QUARN_EIDCard& card = Card();
    const std::string container = dir.file("nothing.asice");
    const char* files[] = {onePage.c_str()};
    const char* withNull[] = {onePage.c_str(), nullptr};
    struct tCase {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"count 0", [&] { card.SignXades(container.c_str(), files, 0); }},
        {"no array", [&] { card.SignXadesT(container.c_str(), nullptr, 1); }},
        {"a null path", [&] { card.SignXadesA(container.c_str(), withNull, 2); }},
        {"no output", [&] { card.SignXades(nullptr, files, 1); }},
        {"each, count 0", [&] { card.SignXadesIndividual(dir.path().c_str(), files, 0); }},
        {"each, no folder", [&] { card.SignXadesTIndividual(nullptr, files, 1); }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "signed";
        } catch (QUARN_Exception& e) {
            EXPECT_EQ(e.GetError(), Code(0xE1D00212));
        }
        EXPECT_FALSE(pdftest::fileExists(container));
    }
}

}  // namespace
