// Visible signatures as a reader sees them: for each page rotation and both layouts the signature's
// texts stand inside the signature rectangle of the signed page, upright and in order, and nothing
// else on the page changes; the appearance's objects carry the fonts, widths and pictures; a
// custom picture keeps its own size and colour space, and one that is not a usable JPEG is refused.
#include "pdfsign/AppearanceResources.h"
#include "pdfsign/PDFSigningDoc.h"
#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/PageView.h"
#include "pdfsign/tests/Pictures.h"
#include "pdfsign/tests/SigningFlow.h"
#include "pdfsign/tests/support/TestFiles.h"

#include "pdfsign/PopplerObjects.h"
#include <PDFDoc.h>
#include <goo/GooString.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace Velna::pdftest {
namespace {

// One folder for the whole test process, made on first use, so that the turned documents are
// shared between tests. Signed outputs go into each test's own folder.
TempDir& folder() {
    static TempDir dir;
    return dir;
}

// Two pages of the classic fixture; the second one turned by the rotation.
std::string turnedDocument(int rotation) {
    const std::string path = folder().file("turned-" + std::to_string(rotation) + ".pdf");
    // The file name holds the rotation, so each turned document is built once and then reused.
    if (!fileExists(path)) {
        const std::string classic = quoted(fixture("classic"));
        // The same page is taken twice, so the two pages differ only in rotation. An angle without
        // a plus or minus sign sets the rotation instead of adding to it, and ":2" limits it to
        // the second page.
        const CommandResult run = runCommand("qpdf --empty --pages " + classic + " 1 " + classic +
                                             " 1 -- --rotate=" + std::to_string(rotation) + ":2 " + quoted(path));
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // string.
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
    return path;
}

// A box 178 points across and 90 (full layout) or 45 (small layout) points high as the page is
// shown, given in page space.
PDFRectangle signatureBox(int rotation, bool small) {
    const double across = 178, high = small ? 45 : 90;
    // On a quarter turn the two lengths change places: rotation 90 with the full layout gives
    // 100,120 to 190,298, and rotation 0 with the small one gives 100,120 to 278,165.
    const bool sideways = rotation == 90 || rotation == 270;
    return PDFRectangle{100, 120, 100 + (sideways ? high : across), 120 + (sideways ? across : high)};
}

// Returns the first match in the page's word order, or null. The pointer leads into the page's own
// list, so the page must outlive it.
const WordBox* findWord(const PageWords& page, const std::string& text) {
    for (const WordBox& word : page.words) {
        if (word.text == text) {
            return &word;
        }
    }
    return nullptr;
}

// The second page of a two-page document, turned by the rotation, signed in the box of a layout.
class VisibleSignature : public ::testing::TestWithParam<std::tuple<int, bool>> {
protected:
    void SetUp() override {
        std::tie(rotation, small) = GetParam();
        input = turnedDocument(rotation);
        output = dir.file("signed.pdf");
        rect = signatureBox(rotation, small);
        PDFDoc doc(input.c_str());
        PDFRectangle shown;
        // The crop box and rotation are read back from the built file, which also proves that qpdf
        // turned the page as asked before any result is judged by it.
        ASSERT_TRUE(doc.getPageCropBox(2, shown));
        ASSERT_EQ(doc.getPageRotate(2), rotation);
        box = shownBox(rect, shown, rotation);
    }

    int rotation = 0;
    bool small = false;
    TempDir dir;
    std::string input, output;
    // The rectangle is in page space, where y grows upwards. The box below is the same area on the
    // page as shown, where y grows downwards, as in the word boxes and rendered pixels it is
    // compared with.
    PDFRectangle rect;
    ShownBox box;
};

TEST_P(VisibleSignature, TextStandsInsideTheRectangleOfTheSignedPage) {
    SignatureDetails details;
    // The parentheses take the reason through the string escaping on its way to the page.
    details.reason = "Approval (final)";
    const SignResult result = signPdf(input, output, false, rect, 2, details);
    ASSERT_EQ(result.prepare, pdfSignOk);
    ASSERT_EQ(result.save, pdfSaveOk);
    EXPECT_TRUE(qpdfCheckClean(output));
    const std::vector<std::string> reports = pdfsigReports(output);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(signatureValid(reports[0], true));

    const std::vector<PageWords> pages = pageWords(output);
    ASSERT_EQ(pages.size(), 2u);
    // Both pages have the same content, so the name on the first one could only come from a
    // misplaced signature.
    EXPECT_EQ(findWord(pages[0], "Signer"), nullptr) << "the first page was not signed";
    // These are the first words of the lines from top to bottom, while the longer list holds the
    // words that must be found. The small layout has no reason or location, and the full layout
    // puts the reason on top.
    std::vector<std::string> lines = {"Signed", "Identification", "Date:"};
    std::vector<std::string> expected = {"Signed",         "by",    "Test",     "Signer",
                                         "Identification", "doc.:", "BI123456", "Date:"};
    if (!small) {
        lines = {"Approval", "Signed", "Identification", "Date:", "Location:"};
        expected.insert(expected.end(), {"Approval", "(final)", "Location:", "Lisbon"});
    }
    for (const std::string& text : expected) {
        const WordBox* word = findWord(pages[1], text);
        // Stops here on a missing word, because the next line reads through the pointer.
        ASSERT_NE(word, nullptr) << text << " is not shown";
        EXPECT_TRUE(box.contains(*word, 2))
            << text << " at " << word->xMin << "," << word->yMin << " - " << word->xMax << "," << word->yMax
            << " lies outside " << box.xMin << "," << box.yMin << " - " << box.xMax << "," << box.yMax;
    }
    // Upright lines, from the top down, starting at the left edge.
    for (size_t i = 1; i < lines.size(); ++i) {
        // Each word in this list is also in the expected list, so the loop above has already ruled
        // out null. Bottom edges are compared, and they grow from line to line because y runs
        // downwards.
        EXPECT_LT(findWord(pages[1], lines[i - 1])->yMax, findWord(pages[1], lines[i])->yMax) << lines[i];
        EXPECT_NEAR(findWord(pages[1], lines[i])->xMin, box.xMin, 1) << lines[i];
    }
    // "Signer" is the second word of the name, so it may start anywhere from 31 to 71 points in
    // from the left edge.
    EXPECT_NEAR(findWord(pages[1], "Signer")->xMin - box.xMin, 51, 20) << "the name follows its label";
}

// Rendered, the signed page differs from the unsigned one only inside the rectangle, and there
// clearly; the full layout shows its blue reason and banner.
TEST_P(VisibleSignature, RenderedChangeStaysInsideTheRectangle) {
    ASSERT_EQ(signPdf(input, output, true, rect, 2).save, pdfSaveOk);
    const Raster before = renderPage(input, 2);
    const Raster after = renderPage(output, 2);
    // An empty picture would pass the count of outside changes without comparing anything, and
    // equal sizes let one pair of coordinates address both pictures.
    ASSERT_GT(before.width, 0);
    ASSERT_EQ(before.width, after.width);
    ASSERT_EQ(before.height, after.height);

    int changedInside = 0, changedOutside = 0, blue = 0;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            const unsigned char *a = after.pixel(x, y), *b = before.pixel(x, y);
            // The three channel differences are added up: 7 in each makes 21 and is ignored, 8 in
            // each makes 24 and counts as a change. This leaves out slight rendering noise.
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 24) {
                continue;
            }
            // The page is rendered at one pixel per point, so box and pixel coordinates compare
            // directly. The extra pixel on each side takes in edges that fall between pixels.
            const bool inside = x >= box.xMin - 1 && x <= box.xMax + 1 && y >= box.yMin - 1 && y <= box.yMax + 1;
            (inside ? changedInside : changedOutside)++;
            // Adds 1 for a clearly blue pixel: 80,90,200 counts, while white does not because its
            // red is as high as its blue.
            blue += inside && a[2] > 150 && a[2] > a[0] + 60;
        }
    }
    EXPECT_EQ(changedOutside, 0);
    // The boxes cover about 8000 and 16000 pixels, so the limits ask for roughly 4 to 5 percent of
    // them to change.
    EXPECT_GT(changedInside, small ? 300 : 800);
    if (!small) {
        EXPECT_GT(blue, 50);
    }
}

// Four rotations by two layouts make eight cases, with names such as Rotation90Small.
INSTANTIATE_TEST_SUITE_P(RotationsAndLayouts, VisibleSignature,
                         ::testing::Combine(::testing::Values(0, 90, 180, 270), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<VisibleSignature::ParamType>& info) {
                             return "Rotation" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "Small" : "Full");
                         });

// Labels and names with accented letters reach the reader as the same letters: WINDOWS-1252 codes
// through the fonts' WinAnsiEncoding.
TEST(VisibleSignatureText, AccentedLabelsAndNamesReadBack) {
    // The words of the labels that the given language must produce.
    struct Expected {
        int language;
        std::vector<std::string> words;
    };
    for (const Expected& e : {Expected{0, {"Assinado", "Identifica\xC3\xA7\xC3\xA3o:", "Localiza\xC3\xA7\xC3\xA3o:"}},
                              Expected{1, {"Sign\xC3\xA9", "d'Identification:", "Emplacement:"}}}) {
        SignatureDetails details;
        details.language = e.language;
        details.name = "Jos\xC3\xA9 Concei\xC3\xA7\xC3\xA3o \xC5\x81ukasz";
        details.location = "S\xC3\xA3o Jo\xC3\xA3o";
        TempDir dir;
        const std::string output = dir.file("signed.pdf");
        // A box of 178 by 90 points selects the full layout, which is needed because the small one
        // shows no location.
        ASSERT_EQ(signPdf(fixture("classic"), output, false, PDFRectangle{50, 50, 228, 140}, 1, details).save,
                  pdfSaveOk);
        const std::vector<PageWords> pages = pageWords(output);
        ASSERT_EQ(pages.size(), 1u);
        std::vector<std::string> words = e.words;
        words.insert(words.end(), {"Jos\xC3\xA9", "Concei\xC3\xA7\xC3\xA3o", "S\xC3\xA3o", "Jo\xC3\xA3o"});
        for (const std::string& word : words) {
            EXPECT_NE(findWord(pages[0], word), nullptr) << word << " (language " << e.language << ")";
        }
        // The name is shown up to its first character outside WINDOWS-1252.
        EXPECT_EQ(findWord(pages[0], "ukasz"), nullptr);
    }
}

// poppler's view of the appearance of the last signature field of a signed file.
class AppearanceReadBack {
public:
    // The newest signature is taken to be the last entry of the form's Fields array. Without a
    // form or fields the widget stays unset, and looking up a key from it gives a null object. The
    // document member needs its leading colons because the plain name means the signing class
    // here.
    explicit AppearanceReadBack(const std::string& path) : m_doc(std::make_unique<GooString>(path)) {
        Object form = m_doc.getCatalog()->getAcroForm()->copy();
        Object fields = form.isDict() ? form.dictLookup("Fields") : Object(objNull);
        if (fields.isArray() && fields.arrayGetLength() > 0) {
            m_widget = fields.arrayGet(fields.arrayGetLength() - 1);
        }
    }
    const Object& widget() const { return m_widget; }
    // The object at the end of a path of dictionary keys from the widget.
    Object at(const std::vector<const char*>& path) const {
        // poppler objects cannot be copied by assignment, so the walk starts from an explicit
        // copy. The lookups follow indirect references by themselves, so a path needs only the
        // keys.
        Object current = m_widget.copy();
        for (const char* key : path) {
            // A form or image is a stream whose keys sit in its dictionary, so a path such as AP,
            // N, BBox passes through a stream on its way.
            if (current.isStream()) {
                current = current.streamGetDict()->lookup(key);
            } else if (current.isDict()) {
                current = current.dictLookup(key);
            } else {
                // A path that breaks off gives null, which the helpers below turn into an empty
                // list or a marker text, so the comparison fails and the test does not crash.
                return Object(objNull);
            }
        }
        return current;
    }

private:
    ::PDFDoc m_doc;
    Object m_widget;
};

// Taken by value because reading needs a stream that can be changed; a caller that still needs its
// object passes a copy.
std::string streamBytes(Object stream, bool decoded) {
    if (!stream.isStream()) {
        return "<not a stream>";
    }
    // Undecoded bytes are the data as stored in the file, which lets an embedded JPEG be compared
    // with its source byte for byte.
    Stream* source = decoded ? stream.getStream() : stream.getStream()->getUndecodedStream();
    source->reset();
    std::string bytes;
    // The character is kept as an int so that a byte of 0xFF is not mistaken for the end of the
    // stream.
    for (int c; (c = source->getChar()) != EOF;) {
        bytes += static_cast<char>(c);
    }
    return bytes;
}

std::vector<double> numbers(const Object& array) {
    std::vector<double> list;
    // Testing for an array in the loop condition makes anything else an empty list.
    for (int i = 0; array.isArray() && i < array.arrayGetLength(); ++i) {
        list.push_back(array.arrayGet(i).getNum());
    }
    return list;
}

std::string nameOf(const Object& object) { return object.isName() ? object.getName() : "<not a name>"; }

std::string bytesOf(const pdfsign::EmbeddedPicture& picture) {
    return std::string(reinterpret_cast<const char*>(picture.bytes), picture.length);
}

TEST(VisibleSignatureObjects, FormsOfATurnedPage) {
    TempDir dir;
    const std::string output = dir.file("signed.pdf");
    // 90 points across and 178 high in page space: the box of the full layout on a page turned by 90.
    ASSERT_EQ(signPdf(turnedDocument(90), output, false, PDFRectangle{100, 100, 190, 278}, 2).save, pdfSaveOk);
    const AppearanceReadBack read(output);
    ASSERT_TRUE(read.widget().isDict());

    // Both sides are one point shorter than the 90 by 178 rectangle.
    EXPECT_EQ(numbers(read.at({"AP", "N", "BBox"})), (std::vector<double>{0, 0, 89, 177}));
    // The matrix takes x,y to 89 - y,x, a quarter turn: the corner 0,0 of the upright 177 by 89
    // form lands on 89,0 and the corner 177,89 on 0,177, which fills the turned box exactly.
    EXPECT_EQ(streamBytes(read.at({"AP", "N"}), true),
              "0 1 -1 0 89 0 cm \r\nq 1 0 0 1 0 0 cm /n0 Do Q\r\nq 1 0 0 1 0 0 cm /n2 Do Q\r\n");
    // This form holds only a comment and draws nothing; the text is in n2.
    EXPECT_EQ(streamBytes(read.at({"AP", "N", "Resources", "XObject", "n0"}), true), "% DSBlank\n");
    EXPECT_EQ(numbers(read.at({"AP", "N", "Resources", "XObject", "n2", "BBox"})),
              (std::vector<double>{0, 0, 177, 89}));
    const std::string text = streamBytes(read.at({"AP", "N", "Resources", "XObject", "n2"}), true);
    // The first baseline lies 10 points below the top of the 89 point high form, and the text
    // starts with the reason in 8 point italic.
    EXPECT_NE(text.find("BT\r\n0 79 Td\r\n/F2 8 Tf\r\n"), std::string::npos) << text;
}

TEST(VisibleSignatureObjects, FontsAreTheTeXGyreHerosFilesWithTheirWidths) {
    TempDir dir;
    const std::string output = dir.file("signed.pdf");
    ASSERT_EQ(signPdf(fixture("classic"), output, false, PDFRectangle{50, 50, 228, 140}).save, pdfSaveOk);
    const AppearanceReadBack read(output);
    struct Expected {
        const char* resource;
        pdfsign::FontStyle style;
        const char* postScriptName;
        const char* file;
    };
    // The embedded programs are compared with the installed fonts, so the test needs them in this
    // place. The variable hides the function of the same name within this test.
    const char* folder = "/usr/share/texmf/fonts/opentype/public/tex-gyre/";
    for (const Expected& e :
         {Expected{"F1", pdfsign::FontStyle::regular, "TeXGyreHeros-Regular", "texgyreheros-regular.otf"},
          Expected{"F2", pdfsign::FontStyle::italic, "TeXGyreHeros-Italic", "texgyreheros-italic.otf"},
          Expected{"F3", pdfsign::FontStyle::bold, "TeXGyreHeros-Bold", "texgyreheros-bold.otf"}}) {
        SCOPED_TRACE(e.resource);
        // Prefixes the path to the current font's dictionary, so the checks below name only the
        // keys inside it.
        auto font = [&](std::initializer_list<const char*> rest) {
            std::vector<const char*> path = {"AP", "N", "Resources", "XObject", "n2", "Resources", "Font", e.resource};
            path.insert(path.end(), rest);
            return read.at(path);
        };
        EXPECT_EQ(nameOf(font({"Subtype"})), "Type1");
        EXPECT_EQ(nameOf(font({"Encoding"})), "WinAnsiEncoding");
        EXPECT_EQ(nameOf(font({"BaseFont"})), e.postScriptName);
        EXPECT_EQ(nameOf(font({"FontDescriptor", "FontName"})), e.postScriptName);
        const std::vector<double> widths = numbers(font({"Widths"}));
        const pdfsign::EmbeddedFont& table = pdfsign::embeddedFont(e.style);
        // The loop below indexes 256 entries, so a wrong count must stop the test first.
        ASSERT_EQ(widths.size(), 256u);
        for (int code = 0; code < 256; ++code) {
            EXPECT_EQ(widths[static_cast<size_t>(code)], table.widths[code]) << code;
        }
        EXPECT_EQ(nameOf(font({"FontDescriptor", "FontFile3", "Subtype"})), "OpenType");
        const std::string program = readFile(std::string(folder) + e.file);
        EXPECT_EQ(font({"FontDescriptor", "FontFile3", "Length1"}).getInt(), static_cast<int>(program.size()));
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole font files.
        EXPECT_TRUE(streamBytes(font({"FontDescriptor", "FontFile3"}), true) == program)
            << "the embedded program is not the font file";
    }
    // Widths read from the font files: Helvetica's metrics, through the WINDOWS-1252 code page.
    const pdfsign::EmbeddedFont& regular = pdfsign::embeddedFont(pdfsign::FontStyle::regular);
    const pdfsign::EmbeddedFont& bold = pdfsign::embeddedFont(pdfsign::FontStyle::bold);
    // The loop above only shows that the document agrees with the built-in table. These fixed
    // figures check the table itself, so an error shared by both would still be found.
    EXPECT_EQ(regular.widths[0x20], 278) << "space";
    EXPECT_EQ(regular.widths[0x41], 667) << "A";
    EXPECT_EQ(bold.widths[0x41], 722) << "bold A";
    EXPECT_EQ(regular.widths[0x80], 556) << "euro sign";
    EXPECT_EQ(regular.widths[0xE9], 556) << "e acute";
    EXPECT_EQ(regular.widths[0x97], 1000) << "em dash";
    EXPECT_EQ(regular.widths[0x81], 0) << "unassigned";
    EXPECT_EQ(regular.widths[0x09], 0) << "tab, a control";
}

TEST(VisibleSignatureObjects, BuiltInPicturesFollowTheCardKind) {
    TempDir dir;
    for (const bool nationalCard : {true, false}) {
        SignatureDetails details;
        details.nationalCard = nationalCard;
        const std::string output = dir.file(nationalCard ? "vob.pdf" : "kal.pdf");
        ASSERT_EQ(signPdf(fixture("classic"), output, false, PDFRectangle{50, 50, 228, 140}, 1, details).save,
                  pdfSaveOk);
        const AppearanceReadBack read(output);
        auto image = [&](const char* name) {
            return read.at({"AP", "N", "Resources", "XObject", "n2", "Resources", "XObject", name});
        };
        // The logo is the same for both kinds of card; only the banner changes.
        EXPECT_TRUE(streamBytes(image("Im1"), false) == bytesOf(pdfsign::builtInLogo()));
        EXPECT_TRUE(
            streamBytes(image("Im0"), false) ==
            bytesOf(nationalCard ? pdfsign::builtInNationalCardBanner() : pdfsign::builtInResidencePermitBanner()));
        Object banner = image("Im0");
        ASSERT_TRUE(banner.isStream());
        // These are the pixel dimensions for both banners, whatever size they are drawn at.
        EXPECT_EQ(banner.streamGetDict()->lookup("Width").getInt(), 351);
        EXPECT_EQ(banner.streamGetDict()->lookup("Height").getInt(), 77);
        EXPECT_EQ(nameOf(banner.streamGetDict()->lookup("ColorSpace")), "DeviceRGB");
    }
}

// The arguments make the picture, and the other fields say what the signed file must record about
// it and show.
struct PictureCase {
    const char* label;
    const char* arguments;
    int width, height;
    const char* colourSpace;
    unsigned char red, green, blue;  // the banner's colour as rendered
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.label; }

class CustomPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(CustomPicture, KeepsItsSizeAndColours) {
    const PictureCase& c = GetParam();
    SignatureDetails details;
    details.picture = magickJpeg(c.arguments);
    // An empty picture would select the built-in banner and make the checks below meaningless.
    ASSERT_FALSE(details.picture.empty());
    TempDir dir;
    const std::string output = dir.file("signed.pdf");
    const PDFRectangle rect{50, 50, 228, 140};
    ASSERT_EQ(signPdf(fixture("classic"), output, false, rect, 1, details).save, pdfSaveOk);
    EXPECT_TRUE(qpdfCheckClean(output));

    const AppearanceReadBack read(output);
    Object banner = read.at({"AP", "N", "Resources", "XObject", "n2", "Resources", "XObject", "Im0"});
    ASSERT_TRUE(banner.isStream());
    // The stored bytes must equal the source, so the picture is embedded without being compressed
    // again. A copy is passed because the banner is read again below.
    EXPECT_TRUE(streamBytes(banner.copy(), false) == details.picture);
    EXPECT_EQ(banner.streamGetDict()->lookup("Width").getInt(), c.width);
    EXPECT_EQ(banner.streamGetDict()->lookup("Height").getInt(), c.height);
    EXPECT_EQ(nameOf(banner.streamGetDict()->lookup("ColorSpace")), c.colourSpace);

    // The banner fills the box's lower left 139 x 31 points.
    const Raster page = renderPage(output, 1);
    ASSERT_GT(page.height, 0);
    // The banner covers 50 to 189 across and 50 to 81 up, so 70 right and 15 up from its corner is
    // about its middle. Rows count from the top: on a page 800 points high this is row 735.
    const unsigned char* middle = page.pixel(50 + 70, page.height - (50 + 15));
    // The margin of 40 allows for JPEG loss and for colour conversion, above all from CMYK.
    EXPECT_NEAR(middle[0], c.red, 40);
    EXPECT_NEAR(middle[1], c.green, 40);
    EXPECT_NEAR(middle[2], c.blue, 40);
}

// The cases cover one, three and four colour components, each of which needs its own colour space
// in the image dictionary.
INSTANTIATE_TEST_SUITE_P(Pictures, CustomPicture,
                         ::testing::Values(PictureCase{"Colour", "-size 300x120 xc:red", 300, 120, "DeviceRGB", 255, 0,
                                                       0},
                                           PictureCase{"Grey", "-size 64x33 xc:gray50 -colorspace Gray", 64, 33,
                                                       "DeviceGray", 128, 128, 128},
                                           PictureCase{"Cmyk", "-size 80x40 xc:'cmyk(0,255,255,0)' -colorspace CMYK",
                                                       80, 40, "DeviceCMYK", 237, 28, 36}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.label; });

TEST(CustomPicture, OneThatIsNotAUsableJpegIsRefusedBeforeAnythingChanges) {
    const std::string input = fixture("classic");
    const std::string colour = magickJpeg("-size 30x20 xc:red");
    // One is no JPEG at all. The other is the first eighth of a real one, so it starts correctly
    // and breaks off too early. Each is a copy because the document takes a pointer to writable
    // bytes, which must last until the save.
    for (std::string picture : {std::string("GIF89a not a picture"), colour.substr(0, colour.size() / 8)}) {
        TempDir dir;
        // Works on the document directly because signPdf returns on a failed preparation without
        // saving, and here the save is what shows that nothing changed.
        PDFDoc doc(input.c_str());
        doc.addCustomSignatureImage(reinterpret_cast<unsigned char*>(picture.data()), picture.size());
        const PDFRectangle rect{50, 50, 228, 140};
        EXPECT_EQ(doc.prepareSignature(false, &rect, "Test Signer", "BI123456", "Lisbon", "Approval", 1, 1, 2, true),
                  pdfSignBadImage);
        ASSERT_EQ(doc.saveAs(dir.file("out.pdf").c_str(), writeStandard), pdfSaveOk);
        EXPECT_TRUE(readFile(dir.file("out.pdf")) == readFile(input)) << "the refused preparation changed the document";
    }
}

TEST(CustomPicture, IsNotNeededByAnInvisibleSignature) {
    SignatureDetails details;
    // With a visible rectangle such bytes are refused, as the test above shows. The default
    // rectangle makes the signature invisible, and the save must then succeed in spite of them.
    details.picture = "not a picture";
    TempDir dir;
    EXPECT_EQ(signPdf(fixture("classic"), dir.file("signed.pdf"), false, PDFRectangle{}, 1, details).save, pdfSaveOk);
}

}  // namespace
}  // namespace Velna::pdftest
