// Every input document, signed invisibly and visibly, each as an incremental update and as a full
// rewrite, must come out as a file that qpdf finds clean and pdfsig finds validly signed over the
// whole document; a visible signature's texts stand inside its rectangle on the first page.
#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/PageView.h"
#include "pdfsign/tests/SigningFlow.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

using namespace Velna;
using namespace Velna::pdftest;

namespace {

// The parameters are the fixture's name, whether to save incrementally, and whether the signature
// is visible.
class SigningTable : public ::testing::TestWithParam<std::tuple<std::string, bool, bool>> {};

// GoogleTest takes only letters, digits and underscores in these names, so "a-b" saved
// incrementally with a visible signature becomes "a_b_incremental_visible".
std::string caseName(const ::testing::TestParamInfo<SigningTable::ParamType>& info) {
    std::string name = std::get<0>(info.param) + (std::get<1>(info.param) ? "_incremental" : "_rewrite") +
                       (std::get<2>(info.param) ? "_visible" : "");
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

// The full layout's box, 40 points in from the first page's lower left corner as it is shown.
PDFRectangle visibleBox(const std::string& input, PDFRectangle& shown, int& rotation) {
    PDFDoc doc(input.c_str());
    EXPECT_TRUE(doc.getPageCropBox(1, shown));
    rotation = doc.getPageRotate(1);
    // On a page turned a quarter, what is shown as width runs along the page's own y axis, so the
    // 178 by 90 box is given as 90 by 178. An unturned crop box starting at 10,20 gives the box
    // 50,60 to 228,150.
    const bool sideways = rotation == 90 || rotation == 270;
    return PDFRectangle{shown.x1 + 40, shown.y1 + 40, shown.x1 + 40 + (sideways ? 90 : 178),
                        shown.y1 + 40 + (sideways ? 178 : 90)};
}

::testing::AssertionResult shownInside(const std::string& output, const ShownBox& box) {
    const std::vector<PageWords> pages = pageWords(output);
    if (pages.empty()) {
        return ::testing::AssertionFailure() << "pdftotext cannot read " << output;
    }
    for (const char* text : {"Signed", "Signer", "BI123456", "Approval", "Lisbon"}) {
        bool inside = false;
        for (const WordBox& word : pages[0].words) {
            // The page may hold the same word elsewhere, so one match inside the box, give or take
            // 2 points, is enough.
            inside = inside || (word.text == text && box.contains(word, 2));
        }
        if (!inside) {
            return ::testing::AssertionFailure() << text << " is not shown inside the signature rectangle";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_P(SigningTable, SignedFileValidates) {
    const auto& [name, incremental, visible] = GetParam();
    const std::string input = fixture(name);
    ASSERT_FALSE(input.empty());
    TempDir dir;
    const std::string output = dir.file("signed.pdf");
    // Some inputs may already be signed, so the result is compared with this count and not with 1.
    const size_t signaturesBefore = pdfsigReports(input).size();
    PDFRectangle shown;
    int rotation = 0;
    const PDFRectangle rect = visible ? visibleBox(input, shown, rotation) : PDFRectangle{};

    const SignResult result = signPdf(input, output, incremental, rect);
    // These three stop the test on failure, as the checks below need a finished output file.
    ASSERT_EQ(result.prepare, pdfSignOk);
    ASSERT_EQ(result.close, pdfSignOk);
    ASSERT_EQ(result.save, pdfSaveOk);

    EXPECT_TRUE(qpdfCheckClean(output));
    EXPECT_TRUE(byteRangeCoversAllBut(output, result.toSign));
    if (incremental) {
        const std::string original = readFile(input);
        const std::string signedFile = readFile(output);
        EXPECT_EQ(signedFile.compare(0, original.size(), original), 0)
            << "an incremental update must keep the original bytes verbatim";
        // Either the original ended with a line break or the first added byte is one. Otherwise
        // the update would run on from the last line, as in "%%EOF12 0 obj", and be read as part
        // of that comment.
        EXPECT_TRUE(std::strchr("\r\n", original.back()) || std::strchr("\r\n", signedFile[original.size()]))
            << "the update must start on a line of its own: " << signedFile.substr(original.size() - 5, 20);
    }
    const std::vector<std::string> reports = pdfsigReports(output);
    ASSERT_EQ(reports.size(), signaturesBefore + 1);
    EXPECT_TRUE(signatureValid(reports.back(), true));
    if (incremental) {
        // The last report is left out because it was checked above. Earlier signatures need to
        // cover only their own revision, hence false; after a full rewrite they are not checked,
        // since their bytes have moved.
        for (size_t i = 0; i + 1 < reports.size(); ++i) {
            EXPECT_TRUE(signatureValid(reports[i], false)) << "an earlier signature broke";
        }
    }
    if (visible) {
        EXPECT_TRUE(shownInside(output, shownBox(rect, shown, rotation)));
    }
}

// Each fixture runs four times, once for each pairing of the two flags.
INSTANTIATE_TEST_SUITE_P(MadeHere, SigningTable,
                         ::testing::Combine(::testing::ValuesIn(signableFixtures()), ::testing::Bool(),
                                            ::testing::Bool()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Debian, SigningTable,
                         ::testing::Combine(::testing::ValuesIn(realWorldFixtures()), ::testing::Bool(),
                                            ::testing::Bool()),
                         caseName);

}  // namespace
