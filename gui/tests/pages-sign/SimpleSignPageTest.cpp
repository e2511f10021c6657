// The simple signature page: a PDF chosen in the file dialog, the seal dragged to a corner of the
// page shown (or moved with the arrow keys), the file signed with the PIN typed on the PIN pad; the
// signed file checked by pdfsig and qpdf, its seal found where the preview showed it, both in the
// widget's rectangle and in the rendered page (pdftoppm), for A4, letter and rotated pages, and for
// pages whose box does not start at 0,0. Also the page number kept or not for the next file, the
// largest page a PDF allows, and the seal's date.
#include "SignPagesBench.h"
#include "SignedFiles.h"

#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <QByteArray>
#include <QFileDialog>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <sstream>

using namespace signtest;
using Velna::pdftest::fixture;
using Velna::pdftest::quoted;
using Velna::pdftest::runCommand;

namespace {

class SimpleSignPage : public SignPageTest {
protected:
    // A copy of the fixture in the case's folder, turned by the rotation (degrees, clockwise).
    std::string Input(const std::string& name, int rotation = 0, const std::string& as = "") {
        const std::string path = dir.file((as.empty() ? name : as) + ".pdf");
        if (rotation == 0) {
            Velna::pdftest::writeFile(path, Velna::pdftest::readFile(fixture(name)));
        } else {
            const auto turned = runCommand("qpdf --rotate=+" + std::to_string(rotation) + " " + quoted(fixture(name)) +
                                           " " + quoted(path));
            EXPECT_EQ(turned.exitCode, 0) << turned.output;
        }
        return path;
    }

    // Opens the page and chooses the file in its input dialog (a click on the empty preview box).
    guitest::GuiProgram& OpenWithFile(const std::string& path, const QString& language = QStringLiteral("en")) {
        auto& program = Open(1, language);
        EXPECT_TRUE(WaitCardRead());
        program.click("signSimpleEmptyArea");
        QFileDialog* dialog = WaitFileDialog();
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr)
            return program;
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        Choose(dialog, {QString::fromStdString(path)});
        EXPECT_TRUE(program.waitFor([&] {
            return program.property("PageServicesSignSimple", "fileLoaded").toBool() &&
                   program.find("pdfPreviewSeal") && !program.property("signBusyIndicator", "running").toBool() &&
                   program.item("pdfPreviewPage")->width() > 0;
        }));
        return program;
    }

    // The seal on the preview as fractions of the page image: left, top, right, bottom.
    Box PreviewSeal() {
        QQuickItem* page = Program().item("pdfPreviewPage");
        QQuickItem* seal = Program().item("pdfPreviewSeal");
        return {seal->x() / page->width(), seal->y() / page->height(), (seal->x() + seal->width()) / page->width(),
                (seal->y() + seal->height()) / page->height()};
    }

    // Signs with the sign button: the PIN on the keypad, the output named in the save dialog.
    QString Sign(const std::string& output, QString* proposed = nullptr, bool* asked = nullptr) {
        auto& program = Program();
        EXPECT_TRUE(program.waitFor([&] { return program.property("signSimpleSignButton", "enabled").toBool(); }));
        Type({kSignPin});
        program.click("signSimpleSignButton");
        QFileDialog* dialog = WaitFileDialog();
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr)
            return QString();
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        if (proposed != nullptr)
            *proposed = ProposedName(dialog);
        Choose(dialog, {QString::fromStdString(output)}, true, asked);
        return WaitSignResult();
    }

    Velna::pdftest::TempDir dir;
};

void ExpectSameBox(const Box& actual, const Box& expected, double tolerance, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x1, expected.x1, tolerance);
    EXPECT_NEAR(actual.y1, expected.y1, tolerance);
    EXPECT_NEAR(actual.x2, expected.x2, tolerance);
    EXPECT_NEAR(actual.y2, expected.y2, tolerance);
}

struct SealCase {
    const char* name;
    const char* fixture;
    int rotation;
    QPoint towards;          // the corner the seal is dragged to: -1 left/top, +1 right/bottom
    const char* boxes = "";  // instead of the fixture: a blank page with these boxes (and rotation)
};

const SealCase kSealCases[] = {
    {"A4BottomRight", "classic", 0, {1, 1}},
    {"A4TopLeft", "classic", 0, {-1, -1}},
    {"RotatedTopRight", "classic", 90, {1, -1}},
    {"UpsideDownBottomLeft", "classic", 180, {-1, 1}},
    {"Rotated270BottomRight", "classic", 270, {1, 1}},
    {"LetterBottomLeft", "debian-zlib-crc-doc", 0, {-1, 1}},
    // Pages whose box does not start at 0,0, as cropping and imposing tools leave them.
    {"OffsetBoxBottomLeft", "", 0, {-1, 1}, "/MediaBox [100 200 695.28 1041.89]"},
    {"OffsetBoxRotatedBottomRight", "", 90, {1, 1}, "/MediaBox [100 200 695.28 1041.89] /Rotate 90"},
    {"CropBoxTopRight", "", 0, {1, -1}, "/MediaBox [0 0 595 842] /CropBox [150 250 550 800]"},
};

void PrintTo(const SealCase& c, std::ostream* out) { *out << c.name; }

class SealPosition : public SimpleSignPage, public ::testing::WithParamInterface<SealCase> {};

}  // namespace

TEST_P(SealPosition, LandsWhereThePreviewShowsIt) {
    const SealCase& c = GetParam();
    Insert();
    std::string input = dir.file("contrato.pdf");
    if (*c.boxes)
        Velna::pdftest::writeFile(input, Velna::pdftest::pageWithBoxes(c.boxes));
    else
        input = Input(c.fixture, c.rotation, "contrato");
    auto& program = OpenWithFile(input);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(program.text("signSimpleTitle").toStdString(), "Document to sign");

    // Dragged well past the corner (twice the preview's size: the seal follows the mouse only once
    // the mouse has gone a few pixels, so a drag of the preview's size from the seal's middle may
    // end short of the far corner): the seal stops at the page's edges.
    QQuickItem* preview = program.item("signSimplePreview");
    program.drag("pdfPreviewSealDrag",
                 QPoint(c.towards.x() * 2 * int(preview->width()), c.towards.y() * 2 * int(preview->height())));
    const Box onPreview = PreviewSeal();
    EXPECT_NEAR(c.towards.x() < 0 ? onPreview.x1 : onPreview.x2, c.towards.x() < 0 ? 0.0 : 1.0, 0.01);
    EXPECT_NEAR(c.towards.y() < 0 ? onPreview.y1 : onPreview.y2, c.towards.y() < 0 ? 0.0 : 1.0, 0.01);
    // The keys move it no further at the edge.
    program.click("signSimplePreview");
    program.key(c.towards.x() < 0 ? Qt::Key_Left : Qt::Key_Right);
    program.key(c.towards.y() < 0 ? Qt::Key_Up : Qt::Key_Down);
    ExpectSameBox(PreviewSeal(), onPreview, 1e-9, "keys at the edge");
    CheckAndShoot(QStringLiteral("simple-seal-%1").arg(c.name));

    const std::string output = dir.file("contrato-assinado.pdf");
    QString proposed;
    EXPECT_EQ(Sign(output, &proposed).toStdString(), "File signed");
    EXPECT_EQ(proposed.toStdString(), "contrato_signed.pdf in " + dir.path());
    CheckAndShoot(QStringLiteral("simple-signed-%1").arg(c.name));
    CloseSignResult();

    EXPECT_EQ(PdfsigVerdicts(output), std::vector<std::string>{"Signature is Valid."});
    EXPECT_TRUE(QpdfFindsNoFault(output));
    const PageSeal onPage = SealOnPage(output, 1);
    EXPECT_EQ(onPage.rotation, c.rotation);
    ExpectSameBox(onPage.seal, onPreview, 0.01, "the widget's rectangle");
    // What the seal drew lies inside the rectangle the preview showed.
    const Box drawn = ChangedArea(input, output, 1);
    ASSERT_FALSE(drawn.empty());
    EXPECT_GE(drawn.x1, onPreview.x1 - 0.01);
    EXPECT_GE(drawn.y1, onPreview.y1 - 0.01);
    EXPECT_LE(drawn.x2, onPreview.x2 + 0.01);
    EXPECT_LE(drawn.y2, onPreview.y2 + 0.01);
    // The input is untouched.
    EXPECT_TRUE(PdfsigVerdicts(input).empty());
}

INSTANTIATE_TEST_SUITE_P(SignPagesSimple, SealPosition, ::testing::ValuesIn(kSealCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A drop of two files is refused and the file shown stays; a drop of one replaces it.
TEST_F(SimpleSignPage, DropOfTwoFilesIsRefused) {
    Insert();
    const std::string first = Input("classic", 0, "first");
    const std::string second = Input("debian-zlib-crc-doc", 0, "second");
    auto& program = OpenWithFile(first);
    ASSERT_FALSE(HasFailure());
    DropFiles("signSimplePreviewBox", {QString::fromStdString(first), QString::fromStdString(second)});
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupTitle().toStdString(), "Only one file");
    CheckAndShoot("simple-two-files");
    ClosePopup();
    EXPECT_TRUE(program.property("pdfPreviewPage", "source").toString().contains("first.pdf"));

    DropFiles("signSimplePreviewBox", {QString::fromStdString(second)});
    EXPECT_TRUE(program.waitFor(
        [&] { return program.property("pdfPreviewPage", "source").toString().contains("second.pdf") && WaitIdle(); }));
    EXPECT_EQ(program.property("signSimplePageSpin", "to").toInt(), 29);
}

// Files that are no readable PDF are refused with the reason, and nothing stays shown.
struct Refused {
    const char* name;
    const char* fixture;  // "" for a text file
    const char* message;
};

void PrintTo(const Refused& r, std::ostream* out) { *out << r.name; }

class RefusedFile : public SimpleSignPage, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedFile, SaysWhyAndShowsNothing) {
    Insert();
    std::string path;
    if (*GetParam().fixture) {
        path = Input(GetParam().fixture, 0, "refused");
    } else {
        path = dir.file("notes.txt");
        Velna::pdftest::writeFile(path, "not a PDF\n");
    }
    auto& program = Open(1);
    ASSERT_TRUE(WaitCardRead());
    DropFiles("signSimplePreviewBox", {QString::fromStdString(path)});
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupTitle().toStdString(), "Error loading the file");
    EXPECT_EQ(PopupBody().toStdString(), GetParam().message);
    ClosePopup();
    EXPECT_FALSE(program.property("PageServicesSignSimple", "fileLoaded").toBool());
    EXPECT_NE(program.find("signSimpleDropText"), nullptr);
    EXPECT_FALSE(program.property("signSimpleSignButton", "enabled").toBool());
    EXPECT_FALSE(program.property("signSimpleRemoveButton", "enabled").toBool());
}

INSTANTIATE_TEST_SUITE_P(
    SignPagesSimple, RefusedFile,
    ::testing::Values(Refused{"Encrypted", "encrypted", "Encrypted PDF documents cannot be signed."},
                      Refused{"Text", "", "The file is not a PDF document or is damaged."},
                      Refused{"Damaged", "damaged", "The file is not a PDF document or is damaged."}),
    [](const auto& info) { return std::string(info.param.name); });

// The page spin box follows the document; the last page chosen and then switched off stays shown and
// selected; the arrows hide at the ends; signing takes the last page.
TEST_F(SimpleSignPage, PageChoiceAndLastPage) {
    Insert();
    const std::string input = Input("debian-zlib-crc-doc", 0, "manual");
    auto& program = OpenWithFile(input);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(program.property("signSimplePageSpin", "to").toInt(), 29);
    EXPECT_FALSE(program.property("signSimplePageSpinDown", "visible").toBool());
    EXPECT_TRUE(program.property("signSimplePageSpinUp", "visible").toBool());
    program.click("signSimplePageSpinUp");
    EXPECT_TRUE(
        program.waitFor([&] { return program.property("pdfPreviewPage", "source").toString().endsWith("?page=2"); }));
    EXPECT_TRUE(program.property("signSimplePageSpinDown", "visible").toBool());

    program.click("signSimpleLastPage");
    EXPECT_TRUE(
        program.waitFor([&] { return program.property("pdfPreviewPage", "source").toString().endsWith("?page=29"); }));
    EXPECT_EQ(program.property("signSimplePageSpin", "value").toInt(), 29);
    EXPECT_FALSE(program.property("signSimplePageSpin", "enabled").toBool());
    CheckAndShoot("simple-last-page");
    program.click("signSimpleLastPage");
    EXPECT_TRUE(program.waitFor([&] { return program.property("signSimplePageSpin", "enabled").toBool(); }));
    EXPECT_EQ(program.property("signSimplePageSpin", "value").toInt(), 29);
    EXPECT_TRUE(program.property("pdfPreviewPage", "source").toString().endsWith("?page=29"));
    EXPECT_FALSE(program.property("signSimplePageSpinUp", "visible").toBool());

    const std::string output = dir.file("manual-signed.pdf");
    EXPECT_EQ(Sign(output).toStdString(), "File signed");
    CloseSignResult();
    EXPECT_EQ(PdfsigVerdicts(output), std::vector<std::string>{"Signature is Valid."});
    EXPECT_TRUE(SealOnPage(output, 1).seal.empty());
    EXPECT_FALSE(SealOnPage(output, 29).seal.empty());
}

// The arrow keys move the seal by 5 (across) and 10 (up and down) pixels, never off the page: at the
// left edge not at all, near the bottom only to the edge. The date line carries the local offset
// ("+" at UTC and east of it, as on the signed seal).
TEST_F(SimpleSignPage, KeysMoveTheSealInsideThePage) {
    Insert();
    auto& program = OpenWithFile(Input("classic"));
    ASSERT_FALSE(HasFailure());
    QQuickItem* seal = program.item("pdfPreviewSeal");
    QQuickItem* page = program.item("pdfPreviewPage");
    EXPECT_EQ(seal->x(), 0);
    EXPECT_EQ(seal->y(), 0);
    program.click("signSimplePreview");
    program.key(Qt::Key_Left);
    EXPECT_EQ(seal->x(), 0);
    program.key(Qt::Key_Right);
    program.key(Qt::Key_Down);
    EXPECT_EQ(seal->x(), 5);
    EXPECT_EQ(seal->y(), 10);
    EXPECT_EQ(program.property("signSimplePreview", "sealHasChanged").toBool(), true);
    // Near the bottom: the last step only reaches the edge.
    const double bottom = page->height() - seal->height();
    seal->setY(bottom - 3);
    program.key(Qt::Key_Down);
    EXPECT_DOUBLE_EQ(seal->y(), bottom);
    program.key(Qt::Key_Down);
    EXPECT_DOUBLE_EQ(seal->y(), bottom);
    EXPECT_NEAR(program.property("signSimplePreview", "propertyCoordY").toDouble(), 1.0, 1e-9);
    EXPECT_EQ(program.property("pdfPreviewPosition", "text").toString().toStdString(),
              "X " + std::to_string(int(std::round(5 / page->width() * 100))) + "% Y 100%");

    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60;
    const QString zone =
        QString::asprintf("%c%02d%02d", offset >= 0 ? '+' : '-', std::abs(offset) / 60, std::abs(offset) % 60);
    const QString date = program.text("pdfPreviewSealDate");
    EXPECT_TRUE(
        QRegularExpression("^Date: \\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}$").match(date).hasMatch())
        << date.toStdString();
    EXPECT_TRUE(date.endsWith(zone)) << date.toStdString() << " " << zone.toStdString();
}

// A page smaller than the seal (a ticket of 150 x 80 points): no seal on it, the preview says why,
// and the sign button refuses at once with the same words, before any dialog or PIN.
TEST_F(SimpleSignPage, APageSmallerThanTheSealIsRefusedBeforeThePin) {
    Insert();
    const std::string ticket = dir.file("ticket.pdf");
    Velna::pdftest::writeFile(ticket, Velna::pdftest::halfBluePage(150, 80));
    auto& program = Open(1);
    ASSERT_TRUE(WaitCardRead());
    program.click("signSimpleEmptyArea");
    QFileDialog* dialog = WaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog, {QString::fromStdString(ticket)});
    ASSERT_TRUE(program.waitFor([&] { return program.property("pdfPreviewSealDoesNotFit", "visible").toBool(); }));
    const std::string why =
        "The page is smaller than the signature seal, so the seal cannot be placed on it. Choose another page, "
        "or sign without a visible signature.";
    EXPECT_EQ(program.text("pdfPreviewSealDoesNotFit").toStdString(), why);
    EXPECT_EQ(program.find("pdfPreviewSeal"), nullptr) << "a seal shows on a page that cannot hold it";
    CheckAndShoot("simple-seal-does-not-fit");

    ASSERT_TRUE(program.waitFor([&] { return program.property("signSimpleSignButton", "enabled").toBool(); }));
    program.click("signSimpleSignButton");
    EXPECT_EQ(WaitSignResult().toStdString(), "Signature failed");
    EXPECT_EQ(program.text("signFailText").toStdString(), why);
    EXPECT_FALSE(FileDialogShown());
    CloseSignResult();
}

// The seal's rule at its edge is the signing library's own: pages a hair narrower (or lower) than the
// seal, which the preview's whole pixels at 120 dpi once made as large as it, show no seal and are
// refused by the sign button before the save dialog and the PIN; pages exactly the seal's size show
// it, and the seal signed lies wholly on the page (its /Rect within the page's edges, pdfsig valid).
TEST_F(SimpleSignPage, TheSealsRuleAtItsEdgeIsTheLibrarys) {
    Insert();
    struct tCase {
        double width, height;
        bool fits;
    } cases[] = {
        {177.9, 400, false}, {177.95, 400, false}, {177.99, 400, false},
        {400, 89.99, false}, {178, 400, true},     {400, 90, true},
    };
    auto& program = Open(1);
    ASSERT_TRUE(WaitCardRead());
    for (const tCase& c : cases) {
        std::ostringstream name;
        name << "page-" << c.width << "x" << c.height;
        SCOPED_TRACE(name.str());
        const std::string input = dir.file(name.str() + ".pdf");
        std::ostringstream box;
        box << "/MediaBox [0 0 " << c.width << " " << c.height << "]";
        Velna::pdftest::writeFile(input, Velna::pdftest::pageWithBoxes(box.str()));
        DropFiles("signSimplePreviewBox", {QString::fromStdString(input)});
        // The page shown is this file's (Image.Ready is 1).
        ASSERT_TRUE(program.waitFor([&] {
            return program.property("pdfPreviewPage", "source")
                       .toString()
                       .contains(QString::fromStdString(name.str())) &&
                   program.property("pdfPreviewPage", "status").toInt() == 1 &&
                   !program.property("signBusyIndicator", "running").toBool();
        }));
        EXPECT_EQ(program.property("pdfPreviewSealDoesNotFit", "visible").toBool(), !c.fits);
        EXPECT_EQ(program.find("pdfPreviewSeal") != nullptr, c.fits);
        if (!c.fits) {
            ASSERT_TRUE(program.waitFor([&] { return program.property("signSimpleSignButton", "enabled").toBool(); }));
            program.click("signSimpleSignButton");
            EXPECT_EQ(WaitSignResult().toStdString(), "Signature failed");
            EXPECT_FALSE(FileDialogShown());
            CloseSignResult();
            continue;
        }
        const std::string output = dir.file(name.str() + "-signed.pdf");
        ASSERT_EQ(Sign(output).toStdString(), "File signed");
        CloseSignResult();
        EXPECT_EQ(PdfsigVerdicts(output), std::vector<std::string>{"Signature is Valid."});
        const Velna::pdftest::SignatureRect rect = Velna::pdftest::lastSignatureRect(output);
        ASSERT_TRUE(rect.found);
        EXPECT_GE(rect.x1, 0);
        EXPECT_GE(rect.y1, 0);
        EXPECT_LE(rect.x2, c.width);
        EXPECT_LE(rect.y2, c.height);
        EXPECT_NEAR(rect.x2 - rect.x1, 178, 1e-6);
        EXPECT_NEAR(rect.y2 - rect.y1, 90, 1e-6);
    }
}

// The signed file never replaces the input: the name proposed is the first free one, and the input
// itself chosen as output is refused. Open hands the signed file to the system's viewer.
TEST_F(SimpleSignPage, OutputNeverReplacesTheInput) {
    Insert();
    const std::string input = Input("classic", 0, "report");
    Velna::pdftest::writeFile(dir.file("report_signed.pdf"), "an older file\n");
    auto& program = OpenWithFile(input);
    ASSERT_FALSE(HasFailure());
    const std::string inputBytes = Velna::pdftest::readFile(input);

    bool asked = false;
    EXPECT_EQ(Sign(input, nullptr, &asked).toStdString(), "Signature failed");
    EXPECT_TRUE(asked) << "the save dialog asks before it replaces a file";
    EXPECT_EQ(program.text("signFailText").toStdString(),
              "The signed file cannot replace a file being signed. Choose another name.");
    CheckAndShoot("simple-output-is-input");
    CloseSignResult();
    EXPECT_EQ(Velna::pdftest::readFile(input), inputBytes);

    QString proposed;
    const std::string output = dir.file("report_signed_1.pdf");
    EXPECT_EQ(Sign(output, &proposed).toStdString(), "File signed");
    EXPECT_EQ(proposed.toStdString(), "report_signed_1.pdf in " + dir.path());
    EXPECT_EQ(Velna::pdftest::readFile(dir.file("report_signed.pdf")), "an older file\n");
    EXPECT_EQ(PdfsigVerdicts(output), std::vector<std::string>{"Signature is Valid."});
    program.click("signSuccessOpen");
    ASSERT_TRUE(program.waitFor([&] { return !m_opened.urls.isEmpty(); }));
    EXPECT_EQ(QUrl(m_opened.urls.last()).toLocalFile().toStdString(), output);
}

// A PIN entry given up on the PIN pad ends the signature, whose failure says so; nothing is written
// and the page can sign again.
TEST_F(SimpleSignPage, CancelledPinWritesNothing) {
    Insert();
    auto& program = OpenWithFile(Input("classic", 0, "cancelled"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(program.waitFor([&] { return program.property("signSimpleSignButton", "enabled").toBool(); }));
    Type({"cancel"});
    program.click("signSimpleSignButton");
    QFileDialog* dialog = WaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string output = dir.file("never.pdf");
    Choose(dialog, {QString::fromStdString(output)});
    ASSERT_EQ(WaitSignResult().toStdString(), "Signature failed");
    EXPECT_EQ(program.text("signFailText").toStdString(), "The PIN entry was cancelled.");
    CloseSignResult();
    EXPECT_TRUE(WaitIdle());
    EXPECT_FALSE(Velna::pdftest::fileExists(output));
    EXPECT_TRUE(program.property("signSimpleSignButton", "enabled").toBool());
}

// The card pulled out: the page reads again, says that no card is there and signing waits for a
// card; the card put back makes the page ready again.
TEST_F(SimpleSignPage, CardPulledStopsSigning) {
    Insert();
    auto& program = OpenWithFile(Input("classic"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(program.waitFor([&] { return program.property("signSimpleSignButton", "enabled").toBool(); }));
    Remove();
    // The reports of the page, closed as they come.
    QStringList reports;
    EXPECT_TRUE(program.waitFor([&] {
        TakePopups(reports);
        return reports.contains("No card was found in the reader. Insert your card.") && !PopupShown();
    })) << reports.join(" | ").toStdString();
    EXPECT_FALSE(program.property("signSimpleSignButton", "enabled").toBool());
    EXPECT_TRUE(program.property("PageServicesSignSimple", "fileLoaded").toBool()) << "the file stays";
    CheckAndShoot("simple-card-pulled");

    Insert();
    EXPECT_TRUE(program.waitFor([&] {
        QStringList later;
        TakePopups(later);
        return program.property("signSimpleSignButton", "enabled").toBool();
    }));
}

// A page number that the next file does not have becomes 1, not that file's last page.
TEST_F(SimpleSignPage, APageTheNextFileLacksBecomesTheFirst) {
    Insert();
    const std::string ten = dir.file("ten.pdf");
    const auto made =
        runCommand("qpdf --empty --pages " + quoted(fixture("debian-zlib-crc-doc")) + " 1-10 -- " + quoted(ten));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    auto& program = OpenWithFile(Input("debian-zlib-crc-doc", 0, "manual"));
    ASSERT_FALSE(HasFailure());
    program.click("signSimplePageSpinText");
    program.key(Qt::Key_A, Qt::ControlModifier);
    program.key(Qt::Key_2);
    program.key(Qt::Key_0);
    program.key(Qt::Key_Return);
    ASSERT_TRUE(
        program.waitFor([&] { return program.property("pdfPreviewPage", "source").toString().endsWith("?page=20"); }));

    DropFiles("signSimplePreviewBox", {QString::fromStdString(ten)});
    EXPECT_TRUE(program.waitFor(
        [&] { return program.property("pdfPreviewPage", "source").toString().contains("ten.pdf") && WaitIdle(); }));
    EXPECT_EQ(program.property("signSimplePageSpin", "value").toInt(), 1);
    EXPECT_EQ(program.property("signSimplePageSpin", "to").toInt(), 10);
    EXPECT_TRUE(program.property("pdfPreviewPage", "source").toString().endsWith("?page=1"));
}

// A page of the largest size a PDF allows (a file of a few hundred bytes) shows whole in the preview,
// its left half blue, with the seal at its size on such a page.
TEST_F(SimpleSignPage, TheLargestPageShowsWhole) {
    Insert();
    const std::string large = dir.file("cartaz.pdf");
    Velna::pdftest::writeFile(large, Velna::pdftest::halfBluePage(14400, 14400));
    auto& program = OpenWithFile(large);
    ASSERT_FALSE(HasFailure());
    QQuickItem* preview = program.item("signSimplePreview");
    QQuickItem* page = program.item("pdfPreviewPage");
    EXPECT_NEAR(page->width(), std::min(preview->width(), preview->height()), 1.0);
    EXPECT_DOUBLE_EQ(page->width(), page->height());
    EXPECT_NEAR(program.item("pdfPreviewSeal")->width() / page->width(), 178.0 / 14400, 0.001);
    const QImage window = program.window()->grabWindow();
    auto at = [&](double x, double y) { return window.pixel(page->mapToScene(QPointF(x, y)).toPoint()); };
    const QRgb left = at(page->width() / 4, page->height() * 3 / 4);
    const QRgb right = at(page->width() * 3 / 4, page->height() * 3 / 4);
    EXPECT_TRUE(qBlue(left) > 200 && qRed(left) < 60) << std::hex << left;
    EXPECT_TRUE(qBlue(right) > 200 && qRed(right) > 200) << std::hex << right;
    EXPECT_EQ(program.find("pdfPreviewError"), nullptr);
    CheckAndShoot("simple-largest-page");
}

// The seal's date on the preview and on the signature settings page's previews carries the same
// offset from UTC, as the signed seal writes it: "+0000" at UTC, "-0330" three and a half hours
// west of it.
struct Zone {
    const char* name;
    const char* tz;  // POSIX form, no time-zone files needed
    const char* offset;
};

void PrintTo(const Zone& z, std::ostream* out) { *out << z.name; }

// The process's time zone for the case; set before the program starts, when no other thread reads it.
class TimeZoneForTheCase {
public:
    explicit TimeZoneForTheCase(const char* tz) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~TimeZoneForTheCase() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneForTheCase(const TimeZoneForTheCase&) = delete;
    TimeZoneForTheCase& operator=(const TimeZoneForTheCase&) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

class SealDate : public SimpleSignPage, public ::testing::WithParamInterface<Zone> {};

TEST_P(SealDate, BothPreviewsCarryTheSignedSealsOffset) {
    const TimeZoneForTheCase zone(GetParam().tz);
    Insert();
    auto& program = OpenWithFile(Input("classic"));
    ASSERT_FALSE(HasFailure());
    const QString onPreview = program.text("pdfPreviewSealDate");
    EXPECT_TRUE(onPreview.endsWith(QLatin1String(" ") + GetParam().offset)) << onPreview.toStdString();

    program.click("bottomMenuItem0");
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageDefinitionsSignature"; }));
    ASSERT_TRUE(program.waitFor([&] { return program.find("sealDefaultDate") != nullptr; }));
    for (const char* seal : {"sealDefaultDate", "sealCustomDate"}) {
        const QString onSettings = program.text(seal);
        EXPECT_TRUE(onSettings.endsWith(QLatin1String(" ") + GetParam().offset)) << onSettings.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(SignPagesSimple, SealDate,
                         ::testing::Values(Zone{"AtUtc", "UTC0", "+0000"}, Zone{"West", "<-0330>3:30", "-0330"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A page typed above the page count becomes the first page on every way out of the field, and the
// signature goes there: the spin box alone would take its maximum, the last page.
enum class WayOut { SignClicked, Tab, Return, Enter, ClickOnTheSeal };

struct TypedPage {
    const char* name;
    int from;  // the page chosen before typing
    WayOut way;
};

void PrintTo(const TypedPage& t, std::ostream* out) { *out << t.name; }

class PageAboveTheCount : public SimpleSignPage, public ::testing::WithParamInterface<TypedPage> {};

const TypedPage kWaysOut[] = {
    {"SignClicked", 2, WayOut::SignClicked},
    {"SignClickedFromTheFirst", 1, WayOut::SignClicked},
    {"Tab", 2, WayOut::Tab},
    {"Return", 1, WayOut::Return},
    {"Enter", 2, WayOut::Enter},
    {"ClickOnTheSeal", 2, WayOut::ClickOnTheSeal},
};

TEST_P(PageAboveTheCount, BecomesTheFirstPage) {
    const TypedPage& c = GetParam();
    Insert();
    const std::string two = dir.file("two.pdf");
    const auto made =
        runCommand("qpdf --empty --pages " + quoted(fixture("debian-zlib-crc-doc")) + " 1-2 -- " + quoted(two));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    auto& program = OpenWithFile(two);
    ASSERT_FALSE(HasFailure());
    if (c.from == 2)
        program.click("signSimplePageSpinUp");
    ASSERT_TRUE(program.waitFor([&] {
        return program.property("pdfPreviewPage", "source").toString().endsWith(QStringLiteral("?page=%1").arg(c.from));
    }));

    program.click("signSimplePageSpinText");
    program.key(Qt::Key_A, Qt::ControlModifier);
    program.key(Qt::Key_5);
    ASSERT_EQ(program.text("signSimplePageSpinText").toStdString(), "5");
    // The sign button is clicked with the typed page still in the field.
    if (c.way != WayOut::SignClicked) {
        if (c.way == WayOut::Tab)
            program.key(Qt::Key_Tab);
        else if (c.way == WayOut::Return)
            program.key(Qt::Key_Return);
        else if (c.way == WayOut::Enter)
            program.key(Qt::Key_Enter, Qt::KeypadModifier);
        else
            program.click("pdfPreviewSealDrag");
        EXPECT_TRUE(program.waitFor(
            [&] { return program.property("pdfPreviewPage", "source").toString().endsWith("?page=1"); }));
        EXPECT_EQ(program.property("signSimplePageSpin", "value").toInt(), 1);
        EXPECT_EQ(program.text("signSimplePageSpinText").toStdString(), "1");
        CheckAndShoot(QStringLiteral("simple-typed-page-%1").arg(c.name));
    }

    const std::string output = dir.file("two-signed.pdf");
    EXPECT_EQ(Sign(output).toStdString(), "File signed");
    EXPECT_EQ(program.property("signSimplePageSpin", "value").toInt(), 1);
    EXPECT_EQ(program.text("signSimplePageSpinText").toStdString(), "1");
    CloseSignResult();
    EXPECT_EQ(PdfsigVerdicts(output), std::vector<std::string>{"Signature is Valid."});
    EXPECT_FALSE(SealOnPage(output, 1).seal.empty()) << "the seal is on the first page";
    EXPECT_TRUE(SealOnPage(output, 2).seal.empty());
}

INSTANTIATE_TEST_SUITE_P(SignPagesSimple, PageAboveTheCount, ::testing::ValuesIn(kWaysOut),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a mouse: Tab and Shift+Tab each go round every control of the page that a person can
// click, in the order they stand, and come back where they started.
TEST_F(SimpleSignPage, TabGoesRoundEveryControlBothWays) {
    Insert();
    auto& program = OpenWithFile(Input("classic"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(program.waitFor([&] { return program.property("signSimpleSignButton", "enabled").toBool(); }));
    // Where the page puts the focus once the file shows.
    ASSERT_EQ(program.focusedName().toStdString(), "signSimplePreview");
    const QStringList round = {"signSimpleAddButton",    "signSimplePageSpinText", "signSimpleLastPage",
                               "signSimpleRemoveButton", "signSimpleSignButton",   "signSimplePreview"};
    EXPECT_EQ(program.tabRound(true).join(", ").toStdString(), round.join(", ").toStdString());
    QStringList back(round.rbegin() + 1, round.rend());
    back << round.last();
    EXPECT_EQ(program.tabRound(false).join(", ").toStdString(), back.join(", ").toStdString());
    CheckAndShoot("simple-tab-round");
}

// Without a mouse: from where each signature page puts the focus once the card is read (its add
// button), each back key goes back to the signature menu's first page, and keypad Enter on the
// page's entry opens the page again.
struct SignPageStart {
    const char* name;
    int subIndex;
    const char* start;
};

void PrintTo(const SignPageStart& s, std::ostream* out) { *out << s.name; }

class SignPageBackKeys : public SignPageTest, public ::testing::WithParamInterface<SignPageStart> {};

TEST_P(SignPageBackKeys, GoToTheSubMenu) {
    Insert();
    auto& program = Open(GetParam().subIndex);
    ASSERT_TRUE(WaitCardRead());
    program.checkBackKeys(GetParam().start);
}

INSTANTIATE_TEST_SUITE_P(Keys, SignPageBackKeys,
                         ::testing::Values(SignPageStart{"Simple", 1, "signSimpleAddButton"},
                                           SignPageStart{"Advanced", 2, "signAdvancedAddButton"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Escape leaves each text field of the signature pages, a file shown (so that they take text), as
// it leaves the pages' other controls: back to the signature menu.
struct SignTextField {
    const char* name;
    int subIndex;
    const char* field;
};

void PrintTo(const SignTextField& f, std::ostream* out) { *out << f.name; }

class SignTextFieldKeys : public SignPageTest, public ::testing::WithParamInterface<SignTextField> {
protected:
    Velna::pdftest::TempDir dir;
};

TEST_P(SignTextFieldKeys, EscapeLeavesIt) {
    OpenWithFilesToSign(GetParam().subIndex, QStringLiteral("en"), false, dir.path(), {"input.pdf"});
    ASSERT_FALSE(HasFailure());
    Program().checkEscapeLeavesTextField(GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(Keys, SignTextFieldKeys,
                         ::testing::Values(SignTextField{"SimplePage", 1, "signSimplePageSpinText"},
                                           SignTextField{"AdvancedReason", 2, "signAdvancedReason"},
                                           SignTextField{"AdvancedLocation", 2, "signAdvancedLocation"},
                                           SignTextField{"AdvancedPage", 2, "signAdvancedPageSpinText"}),
                         [](const auto& info) { return std::string(info.param.name); });
