// The advanced signature page: a batch of PDFs with reason, location and a small seal on each
// document's last page; files of any kind signed as XAdES in an ASiC container; the choices and files
// kept when the user leaves the page and comes back; a card pulled in the middle of a batch; where
// the signed files go, and what is replaced there; the files removed without a mouse; a page that
// cannot be drawn; the seal made larger at the page's edge; a page smaller than the seal. The signed
// files checked by pdfsig, qpdf and xmlsec1.
#include "SignPagesBench.h"
#include "SignedFiles.h"

#include "LoopbackTsa.h"
#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/support/TestFiles.h"

#include "eidlib.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QKeySequence>
#include <QTest>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

using namespace signtest;
using Velna::pdftest::fixture;
using Velna::pdftest::quoted;
using Velna::pdftest::runCommand;

namespace {

class AdvancedSignPage : public SignPageTest {
protected:
    // A PDF of the first `pages` pages of the 29-page manual.
    std::string PdfWithPages(const std::string& name, int pages) {
        const std::string path = dir.file(name);
        const auto made = runCommand("qpdf --empty --pages " + quoted(fixture("debian-zlib-crc-doc")) + " 1-" +
                                     std::to_string(pages) + " -- " + quoted(path));
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return path;
    }

    guitest::GuiProgram& OpenPage(const QString& language = QStringLiteral("en")) {
        auto& program = Open(2, language);
        EXPECT_TRUE(WaitCardRead());
        return program;
    }

    // The page opened with the card in and a PDF of ten pages added; its path.
    std::string OpenWithTenPages() {
        Insert();
        const std::string ten = PdfWithPages("ten.pdf", 10);
        OpenPage();
        AddFiles({ten});
        EXPECT_EQ(ListedFiles().size(), 1);
        EXPECT_TRUE(WaitIdle());
        return ten;
    }

    // Adds the files (of one folder) with the add button's dialog.
    void AddFiles(const std::vector<std::string>& paths) {
        Program().click("signAdvancedAddButton");
        QFileDialog* dialog = WaitFileDialog();
        ASSERT_NE(dialog, nullptr) << WhatCameInstead();
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        filters = dialog->nameFilters();
        QStringList chosen;
        for (const std::string& path : paths)
            chosen << QString::fromStdString(path);
        Choose(dialog, chosen);
    }

    // When a click brought no file dialog: the pop-up that came instead, if any.
    std::string WhatCameInstead() {
        return PopupShown() ? "a pop-up came instead: " + PopupBody().toStdString() : "no pop-up either";
    }

    QStringList ListedFiles() {
        QStringList files;
        for (int i = 0; Program().find(QStringLiteral("signAdvancedFile%1").arg(i)); ++i)
            files << Program().text(QStringLiteral("signAdvancedFile%1").arg(i));
        return files;
    }

    void TypeInto(const QString& field, const QString& text) {
        Program().click(field);
        for (const QChar c : text)
            QTest::keyClick(Program().window(), c.toLatin1());
    }

    // Signs with the sign button; the PIN on the keypad, the dialog answered with the path.
    QString Sign(const std::string& path, QString* proposed = nullptr) {
        auto& program = Program();
        EXPECT_TRUE(program.waitFor([&] { return program.property("signAdvancedSignButton", "enabled").toBool(); }));
        Type({kSignPin, kSignPin, kSignPin});
        program.click("signAdvancedSignButton");
        QFileDialog* dialog = WaitFileDialog();
        EXPECT_NE(dialog, nullptr) << WhatCameInstead();
        if (dialog == nullptr)
            return QString();
        if (proposed != nullptr)
            *proposed = ProposedName(dialog);
        Choose(dialog, {QString::fromStdString(path)});
        return WaitSignResult();
    }

    // Clicks sign and types the folder in the folder dialog, which opens in the home folder.
    void ChooseBatchFolder(const std::string& folder) {
        auto& program = Program();
        EXPECT_TRUE(program.waitFor([&] { return program.property("signAdvancedSignButton", "enabled").toBool(); }));
        program.click("signAdvancedSignButton");
        QFileDialog* dialog = WaitFileDialog();
        ASSERT_NE(dialog, nullptr) << WhatCameInstead();
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(dialog->directory().absolutePath(), QDir::homePath()) << "where the folder dialog opens";
        Choose(dialog, {QString::fromStdString(folder) + "/"});
    }

    // A folder that the signing may not write into: one without write permission, or for the
    // super-user, who writes anywhere else, one of the kernel's.
    std::string FolderNotWritable() {
        if (geteuid() == 0)
            return "/sys";
        const std::string folder = dir.file("read-only");
        EXPECT_EQ(mkdir(folder.c_str(), 0500), 0);
        return folder;
    }

    // The seal's top left corner as fractions of the page shown; (-1, -1) while no seal shows.
    QPointF SealAt() {
        auto* page = qobject_cast<QQuickItem*>(Program().findAny("pdfPreviewPage"));
        auto* seal = qobject_cast<QQuickItem*>(Program().findAny("pdfPreviewSeal"));
        if (page == nullptr || seal == nullptr || !seal->isVisible() || page->width() <= 0)
            return QPointF(-1, -1);
        return QPointF(seal->x() / page->width(), seal->y() / page->height());
    }

    // The seal as fractions of the page shown (left, top, width, height); empty while no seal shows.
    // The page shown cannot hold the seal: the preview draws none and says why, and the sign button
    // refuses at once with the same words, before any dialog or PIN.
    void ExpectNoSealAndARefusalBeforeThePin(const QString& shot) {
        auto& program = Program();
        const std::string why =
            "The page is smaller than the signature seal, so the seal cannot be placed on it. Choose another "
            "page, or sign without a visible signature.";
        EXPECT_TRUE(program.waitFor([&] { return program.property("pdfPreviewSealDoesNotFit", "visible").toBool(); }));
        EXPECT_EQ(program.text("pdfPreviewSealDoesNotFit").toStdString(), why);
        EXPECT_TRUE(SealShown().isEmpty()) << "a seal drawn on a page that cannot hold it";
        CheckAndShoot(shot);

        ASSERT_TRUE(program.waitFor([&] { return program.property("signAdvancedSignButton", "enabled").toBool(); }));
        program.click("signAdvancedSignButton");
        EXPECT_EQ(WaitSignResult().toStdString(), "Signature failed");
        EXPECT_EQ(program.text("signFailText").toStdString(), why);
        EXPECT_FALSE(FileDialogShown()) << "refused only after the output was asked for";
        CheckAndShoot(shot + "-refused");
        CloseSignResult();
    }

    // Two files listed, the page shown holding the seal: the sign button refuses at once, naming the
    // file whose page cannot hold it, before any dialog or PIN.
    void ExpectTheBatchRefusedNaming(const std::string& name, const QString& shot) {
        auto& program = Program();
        ASSERT_EQ(ListedFiles().size(), 2);
        ASSERT_TRUE(program.waitFor([&] { return !SealShown().isEmpty(); }));
        ASSERT_TRUE(program.waitFor([&] { return program.property("signAdvancedSignButton", "enabled").toBool(); }));
        program.click("signAdvancedSignButton");
        EXPECT_EQ(WaitSignResult().toStdString(), "Signature failed");
        EXPECT_EQ(program.text("signFailText").toStdString(),
                  "The page of " + name +
                      " is smaller than the signature seal, so the seal cannot be placed on it. Choose another "
                      "page, or sign without a visible signature.");
        EXPECT_FALSE(FileDialogShown());
        CheckAndShoot(shot);
        CloseSignResult();
    }

    QRectF SealShown() {
        auto* page = qobject_cast<QQuickItem*>(Program().findAny("pdfPreviewPage"));
        auto* seal = qobject_cast<QQuickItem*>(Program().findAny("pdfPreviewSeal"));
        if (page == nullptr || seal == nullptr || !seal->isVisible() || page->width() <= 0)
            return QRectF();
        return QRectF(seal->x() / page->width(), seal->y() / page->height(), seal->width() / page->width(),
                      seal->height() / page->height());
    }

    // Drags the seal a third of the preview to the right, then down past the page's bottom (by more
    // than the way left: the seal follows the mouse only once it has moved the drag threshold).
    void DragSealToTheBottom() {
        QQuickItem* preview = Program().item("signAdvancedPreview");
        Program().drag("pdfPreviewSealDrag", QPoint(int(preview->width() / 3), 0));
        auto* page = qobject_cast<QQuickItem*>(Program().findAny("pdfPreviewPage"));
        const QRectF seal = SealShown();
        ASSERT_FALSE(seal.isEmpty());
        Program().drag("pdfPreviewSealDrag", QPoint(0, int(page->height() * (1 - seal.bottom())) + 80));
    }

    // Away through a menu entry to the page it opens, then back to this page through the signature
    // menu.
    void ComeBackFrom(const char* menuItem, const char* elsewhere) {
        auto& program = Program();
        program.click(menuItem);
        ASSERT_TRUE(program.waitFor([&] { return program.pageName() == elsewhere; }));
        ASSERT_TRUE(program.waitSettled());
        ASSERT_TRUE(program.waitIdle());
        program.click("mainMenuItem2");
        ASSERT_TRUE(program.waitSettled());
        program.click("subMenuItem2");
        ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageServicesSignAdvanced"; }));
        ASSERT_TRUE(program.waitSettled());
        ASSERT_TRUE(WaitCardRead());
    }

    bool SignResultShown() {
        return Program().property("signSuccessDialog", "visible").toBool() ||
               Program().property("signFailDialog", "visible").toBool();
    }

    Velna::pdftest::TempDir dir;
    Velna::pdftest::TempDir out;
    QStringList filters;  // the input dialog's, the last time it showed
};

}  // namespace

// Three PDFs of 10, 4 and 7 pages: the page cannot go past 4 while the last-page switch is off; with
// it on the batch signs each document's last page, with the reason, the location and a small seal.
TEST_F(AdvancedSignPage, BatchOfPdfsOnEachLastPage) {
    Insert();
    const std::string ten = PdfWithPages("ten.pdf", 10), four = PdfWithPages("four.pdf", 4),
                      seven = PdfWithPages("seven.pdf", 7);
    auto& program = OpenPage();
    AddFiles({ten, four, seven});
    ASSERT_EQ(ListedFiles().size(), 3) << ListedFiles().join(", ").toStdString();
    ASSERT_TRUE(WaitIdle());
    for (int i = 0; i < 6; ++i) {
        if (program.property("signAdvancedPageSpinUp", "visible").toBool())
            program.click("signAdvancedPageSpinUp");
    }
    EXPECT_EQ(program.property("signAdvancedPageSpin", "value").toInt(), 4);
    EXPECT_FALSE(program.property("signAdvancedPageSpinUp", "visible").toBool());
    TypeInto("signAdvancedReason", "Contrato de arrendamento");
    TypeInto("signAdvancedLocation", "Lisboa");
    EXPECT_TRUE(program.waitFor([&] { return program.text("pdfPreviewSealLocation") == "Location: Lisboa"; }));
    EXPECT_EQ(program.text("pdfPreviewSealReason").toStdString(), "Contrato de arrendamento");
    program.click("signAdvancedReduced");
    EXPECT_TRUE(program.waitFor([&] { return program.text("pdfPreviewSealLocation").isEmpty(); }))
        << "no room in a small seal";
    program.click("signAdvancedLastPage");
    EXPECT_TRUE(program.waitFor([&] { return program.property("signAdvancedPageSpin", "value").toInt() == 7; }));
    CheckAndShoot("advanced-batch");

    EXPECT_EQ(Sign(out.path()).toStdString(), "Files signed");
    EXPECT_EQ(program.text("signSuccessText").toStdString(),
              "The files were signed. Do you want to open their folder?");
    CheckAndShoot("advanced-batch-signed");
    program.click("signSuccessOpen");
    ASSERT_TRUE(program.waitFor([&] { return !m_opened.urls.isEmpty(); }));
    EXPECT_EQ(QUrl(m_opened.urls.last()).toLocalFile().toStdString(), out.path());

    const std::pair<std::string, int> signedFiles[] = {{"ten", 10}, {"four", 4}, {"seven", 7}};
    for (const auto& [name, last] : signedFiles) {
        SCOPED_TRACE(name);
        const std::string path = out.file(name + "_signed.pdf");
        EXPECT_EQ(PdfsigVerdicts(path), std::vector<std::string>{"Signature is Valid."});
        EXPECT_TRUE(QpdfFindsNoFault(path));
        const PageSeal seal = SealOnPage(path, last);
        ASSERT_FALSE(seal.seal.empty());
        EXPECT_NEAR((seal.seal.y2 - seal.seal.y1) * seal.height, 45, 1) << "the small seal";
        const std::string bytes = Velna::pdftest::readFile(path);
        EXPECT_NE(bytes.find("Lisboa"), std::string::npos);
        EXPECT_NE(bytes.find("Contrato de arrendamento"), std::string::npos);
    }
}

// An encrypted PDF is refused in PDF format and comes back in XAdES format; the files are signed
// together in an ASiC container that xmlsec1 verifies. The page asks for no time-stamp, even with an
// authority set up.
TEST_F(AdvancedSignPage, FilesOfAnyKindAsXades) {
    Insert();
    JurnTest::LoopbackTsa tsa;
    Velna::QUARN_Config(Velna::QUARN_PARAM_XSIGN_TSAURL).setString(tsa.Url().c_str());
    const std::string text = dir.file("notes.txt");
    Velna::pdftest::writeFile(text, "Notas da reunião\n");
    const std::string encrypted = dir.file("locked.pdf");
    Velna::pdftest::writeFile(encrypted, Velna::pdftest::readFile(fixture("encrypted")));
    const std::string report = dir.file("report.pdf");
    Velna::pdftest::writeFile(report, Velna::pdftest::readFile(fixture("classic")));
    auto& program = OpenPage();

    AddFiles({encrypted});
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupBody().toStdString(), "Encrypted PDF documents cannot be signed.");
    ClosePopup();
    EXPECT_TRUE(ListedFiles().isEmpty());
    program.click("signAdvancedFormatXades");
    EXPECT_TRUE(program.waitFor([&] { return ListedFiles().size() == 1; }));
    EXPECT_EQ(program.text("signAdvancedDropPreviewText").toStdString(), "No preview for this format");
    EXPECT_FALSE(program.property("signAdvancedReason", "enabled").toBool());
    AddFiles({report});
    EXPECT_EQ(filters, QStringList{"All files (*)"});
    DropFiles("signAdvancedFileBox", {QString::fromStdString(text)});
    ASSERT_EQ(ListedFiles().size(), 3) << ListedFiles().join(", ").toStdString();
    CheckAndShoot("advanced-xades");

    QString proposed;
    const std::string container = out.file("reuniao.asice");
    EXPECT_EQ(Sign(container, &proposed).toStdString(), "Files signed");
    EXPECT_EQ(proposed.toStdString(), "xadessign.asice in " + dir.path());
    EXPECT_EQ(program.text("signSuccessText").toStdString(),
              "The files were signed. Do you want to open their folder?");
    CloseSignResult();
    std::string document;
    EXPECT_EQ(XmlsecVerdict(container, {"locked.pdf", "report.pdf", "notes.txt"}, out.file("unpacked"), &document), "");
    EXPECT_EQ(document.find("SignatureTimeStamp"), std::string::npos);

    // One file alone: its own container beside it.
    program.click("signAdvancedRemoveAllButton");
    AddFiles({report});
    EXPECT_EQ(Sign(out.file("report.asics"), &proposed).toStdString(), "File signed");
    EXPECT_EQ(proposed.toStdString(), "report_xadessign.asics in " + dir.path());
    CloseSignResult();
    EXPECT_EQ(XmlsecVerdict(out.file("report.asics"), {"report.pdf"}, out.file("unpacked-one")), "");
}

// Leaving the page and coming back brings back the format, the files that still exist, the page, the
// switches, the reason, the location and the seal position.
TEST_F(AdvancedSignPage, LeavingAndComingBackKeepsTheChoices) {
    Insert();
    const std::string ten = PdfWithPages("ten.pdf", 10), gone = PdfWithPages("gone.pdf", 5),
                      seven = PdfWithPages("seven.pdf", 7);
    auto& program = OpenPage();
    AddFiles({ten, gone, seven});
    ASSERT_EQ(ListedFiles().size(), 3);
    ASSERT_TRUE(WaitIdle());
    program.click("signAdvancedPageSpinUp");
    program.click("signAdvancedPageSpinUp");
    TypeInto("signAdvancedReason", "Aprovado");
    TypeInto("signAdvancedLocation", "Porto");
    program.click("signAdvancedReduced");
    QQuickItem* preview = program.item("signAdvancedPreview");
    program.drag("pdfPreviewSealDrag", QPoint(int(preview->width() / 3), int(preview->height() / 4)));
    QQuickItem* page = program.item("pdfPreviewPage");
    QQuickItem* seal = program.item("pdfPreviewSeal");
    const QPointF placed(seal->x() / page->width(), seal->y() / page->height());
    ASSERT_GT(placed.x(), 0.05);

    // Away to the help page through the sub-menu strip, then back.
    program.click("mouseAreaSubMenuViewReduced");
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageServicesSignHelp"; }));
    ASSERT_TRUE(program.waitSettled());
    QFile::remove(QString::fromStdString(gone));
    program.click("subMenuItem2");
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageServicesSignAdvanced"; }));
    ASSERT_TRUE(WaitCardRead());
    EXPECT_TRUE(program.waitFor([&] { return ListedFiles().size() == 2; })) << ListedFiles().join(", ").toStdString();
    EXPECT_EQ(ListedFiles(), (QStringList{QString::fromStdString(ten), QString::fromStdString(seven)}));
    EXPECT_EQ(program.property("signAdvancedPageSpin", "value").toInt(), 3);
    EXPECT_EQ(program.text("signAdvancedReason").toStdString(), "Aprovado");
    EXPECT_EQ(program.text("signAdvancedLocation").toStdString(), "Porto");
    EXPECT_TRUE(program.property("signAdvancedReduced", "checked").toBool());
    EXPECT_TRUE(program.property("signAdvancedVisible", "checked").toBool());
    EXPECT_TRUE(program.property("signAdvancedFormatPdf", "checked").toBool());
    EXPECT_TRUE(program.waitFor([&] {
        QQuickItem* p = program.item("pdfPreviewPage");
        QQuickItem* s = program.item("pdfPreviewSeal");
        return p && s && p->width() > 0 && std::abs(s->x() / p->width() - placed.x()) < 0.01 &&
               std::abs(s->y() / p->height() - placed.y()) < 0.01;
    }));
    CheckAndShoot("advanced-restored");
}

// The seal dragged to the middle of the page stays there wherever the PDF preview shows again: in
// the PDF format chosen again after XAdES and a visit to the settings, and for files added after the
// list was emptied and the page left. The preview shows it there and each signature's widget lies
// there.
TEST_F(AdvancedSignPage, TheSealStaysWhereItWasLeft) {
    const std::string ten = OpenWithTenPages();
    ASSERT_FALSE(HasFailure());
    auto& program = Program();
    QQuickItem* preview = program.item("signAdvancedPreview");
    program.drag("pdfPreviewSealDrag", QPoint(int(preview->width() / 3), int(preview->height() / 3)));
    const QPointF placed = SealAt();
    ASSERT_GT(placed.x(), 0.2);
    ASSERT_GT(placed.y(), 0.2);
    ASSERT_EQ(Sign(out.file("first.pdf")).toStdString(), "File signed");
    CloseSignResult();
    const Box first = SealOnPage(out.file("first.pdf"), 1).seal;
    ASSERT_FALSE(first.empty());
    EXPECT_NEAR(first.x1, placed.x(), 0.01);
    EXPECT_NEAR(first.y1, placed.y(), 0.01);

    const auto sealBack = [&](const char* shot, const std::string& output) {
        SCOPED_TRACE(shot);
        EXPECT_TRUE(program.waitFor([&] {
            const QPointF at = SealAt();
            return std::abs(at.x() - placed.x()) < 0.005 && std::abs(at.y() - placed.y()) < 0.005;
        })) << "the seal shows at "
            << SealAt().x() << ", " << SealAt().y() << ", not at " << placed.x() << ", " << placed.y();
        CheckAndShoot(QString::fromLatin1(shot));
        ASSERT_EQ(Sign(out.file(output)).toStdString(), "File signed");
        CloseSignResult();
        const Box signedAt = SealOnPage(out.file(output), 1).seal;
        EXPECT_NEAR(signedAt.x1, first.x1, 0.005);
        EXPECT_NEAR(signedAt.y1, first.y1, 0.005);
        EXPECT_NEAR(signedAt.x2, first.x2, 0.005);
        EXPECT_NEAR(signedAt.y2, first.y2, 0.005);
    };

    // XAdES, the settings, back to this page, and PDF again.
    program.click("signAdvancedFormatXades");
    ComeBackFrom("bottomMenuItem0", "PageDefinitionsSignature");
    ASSERT_FALSE(HasFatalFailure());
    program.click("signAdvancedFormatPdf");
    sealBack("advanced-seal-after-xades", "second.pdf");

    // No file when the page is left; the file added after coming back.
    program.click("signAdvancedRemoveAllButton");
    ASSERT_TRUE(ListedFiles().isEmpty());
    ComeBackFrom("bottomMenuItem0", "PageDefinitionsSignature");
    ASSERT_FALSE(HasFatalFailure());
    AddFiles({ten});
    ASSERT_EQ(ListedFiles().size(), 1);
    sealBack("advanced-seal-after-empty-list", "third.pdf");
}

// The small seal dragged to the bottom of the page and made full size again: it stays at the bottom,
// moved up only as far as the larger seal needs, and is kept there for the pages shown after and
// for the signature.
TEST_F(AdvancedSignPage, TheSealGrownAtTheBottomStaysThere) {
    OpenWithTenPages();
    ASSERT_FALSE(HasFailure());
    auto& program = Program();
    program.click("signAdvancedReduced");
    ASSERT_TRUE(program.waitFor([&] { return program.property("signAdvancedReduced", "checked").toBool(); }));
    DragSealToTheBottom();
    const QRectF small = SealShown();
    ASSERT_GT(small.x(), 0.2);
    ASSERT_NEAR(small.bottom(), 1, 0.005) << "dragged to the bottom";

    program.click("signAdvancedReduced");
    ASSERT_TRUE(program.waitFor([&] { return SealShown().height() > 1.9 * small.height(); }));
    const QRectF grown = SealShown();
    EXPECT_NEAR(grown.x(), small.x(), 0.002) << "moved sideways";
    EXPECT_NEAR(grown.bottom(), 1, 0.005) << "the seal's bottom left the page's bottom";
    CheckAndShoot("advanced-seal-grown-at-the-bottom");

    // Another page and back: the seal where it showed.
    program.click("signAdvancedPageSpinUp");
    ASSERT_TRUE(program.waitFor([&] { return program.property("signAdvancedPageSpin", "value").toInt() == 2; }));
    program.click("signAdvancedPageSpinDown");
    ASSERT_TRUE(program.waitFor([&] { return program.property("signAdvancedPageSpin", "value").toInt() == 1; }));
    EXPECT_TRUE(program.waitFor([&] {
        const QRectF at = SealShown();
        return std::abs(at.x() - grown.x()) < 0.002 && std::abs(at.y() - grown.y()) < 0.002;
    })) << "the seal shows at "
        << SealShown().x() << ", " << SealShown().y();

    ASSERT_EQ(Sign(out.file("grown.pdf")).toStdString(), "File signed");
    const Box seal = SealOnPage(out.file("grown.pdf"), 1).seal;
    ASSERT_FALSE(seal.empty());
    EXPECT_NEAR(seal.x1, grown.x(), 0.01);
    EXPECT_NEAR(seal.y1, grown.y(), 0.01);
    EXPECT_NEAR(seal.y2, 1, 0.01);
    EXPECT_EQ(PdfsigVerdicts(out.file("grown.pdf")), std::vector<std::string>{"Signature is Valid."});
}

// A page smaller than the seal (a ticket of 150 x 80 points): the preview draws no seal on it and
// says why; the sign button refuses at once with the same words, before any dialog or PIN; without
// the visible signature the ticket is signed. In a batch whose page shown can hold the seal, a file
// whose page cannot is named at once.
TEST_F(AdvancedSignPage, APageSmallerThanTheSealIsRefusedBeforeThePin) {
    Insert();
    const std::string ticket = dir.file("ticket.pdf");
    Velna::pdftest::writeFile(ticket, Velna::pdftest::halfBluePage(150, 80));
    auto& program = OpenPage();
    AddFiles({ticket});
    ASSERT_EQ(ListedFiles().size(), 1);
    ASSERT_TRUE(WaitIdle());
    ExpectNoSealAndARefusalBeforeThePin("advanced-seal-does-not-fit");

    program.click("signAdvancedVisible");
    EXPECT_TRUE(program.waitFor([&] { return !program.property("pdfPreviewSealDoesNotFit", "visible").toBool(); }));
    ASSERT_EQ(Sign(out.file("ticket_signed.pdf")).toStdString(), "File signed");
    CloseSignResult();
    EXPECT_EQ(PdfsigVerdicts(out.file("ticket_signed.pdf")), std::vector<std::string>{"Signature is Valid."});
    EXPECT_TRUE(SealOnPage(out.file("ticket_signed.pdf"), 1).seal.empty()) << "no seal";

    // In a batch, a page just narrower than the seal (177.95 points: 297 whole pixels at the
    // preview's resolution, as wide as the seal's 178) first, a page that holds the seal shown:
    // the sign button refuses at once, naming that file, before any dialog or PIN.
    program.click("signAdvancedVisible");
    const std::string narrow = dir.file("narrow.pdf");
    Velna::pdftest::writeFile(narrow, Velna::pdftest::pageWithBoxes("/MediaBox [0 0 177.95 400]"));
    program.click("signAdvancedRemoveAllButton");
    ASSERT_TRUE(program.waitFor([&] { return ListedFiles().isEmpty(); }));
    AddFiles({narrow, PdfWithPages("ten.pdf", 10)});
    ExpectTheBatchRefusedNaming("narrow.pdf", "advanced-seal-does-not-fit-in-a-batch");
}

// A page whose crop box lies wholly outside its media box shows nothing (0 x 300 points): it is a
// page smaller than the seal. The preview draws no seal on it and says why, and the sign button
// refuses at once, before the save dialog and any question to the card; in a batch whose page shown
// holds the seal, the sign button names its file.
TEST_F(AdvancedSignPage, AnEmptyVisiblePageIsRefusedBeforeThePin) {
    Insert();
    const std::string empty = dir.file("outside.pdf");
    Velna::pdftest::writeFile(empty,
                              Velna::pdftest::pageWithBoxes("/MediaBox [0 0 595 842] /CropBox [700 100 900 400]"));
    auto& program = OpenPage();
    AddFiles({empty});
    ASSERT_EQ(ListedFiles().size(), 1);
    ASSERT_TRUE(WaitIdle());
    ExpectNoSealAndARefusalBeforeThePin("advanced-seal-on-an-empty-page");

    program.click("signAdvancedRemoveAllButton");
    ASSERT_TRUE(program.waitFor([&] { return ListedFiles().isEmpty(); }));
    AddFiles({empty, PdfWithPages("ten.pdf", 10)});
    ExpectTheBatchRefusedNaming("outside.pdf", "advanced-seal-on-an-empty-page-in-a-batch");
}

// The card pulled while a batch is signed: the page says so; the documents signed before stay whole
// and valid, the others were not written, and nothing half-written is left in the folder.
TEST_F(AdvancedSignPage, CardPulledMidBatch) {
    Insert();
    const std::string a = PdfWithPages("a.pdf", 2), b = PdfWithPages("b.pdf", 2), c = PdfWithPages("c.pdf", 2);
    auto& program = OpenPage();
    AddFiles({a, b, c});
    ASSERT_EQ(ListedFiles().size(), 3);
    ASSERT_TRUE(program.waitFor([&] { return program.property("signAdvancedSignButton", "enabled").toBool(); }));
    // The second signature command finds no card.
    Control().fault("002A9E9A", "skip 1 remove");
    Type({kSignPin, kSignPin, kSignPin});
    program.click("signAdvancedSignButton");
    QFileDialog* dialog = WaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog, {QString::fromStdString(out.path())});
    QStringList reports;
    // The card's removal has its own pop-up, which opens over the signature's failure or under it as
    // the two reports came: the person closes what shows on top; the failure counts once it closed.
    EXPECT_TRUE(program.waitFor([&] {
        TakePopups(reports);
        if (program.topPopup() == "signFailDialog" && program.property("signFailDialog", "opened").toBool()) {
            const QString text = program.text("signFailText");
            program.click("signFailOk");
            if (program.waitFor([&] { return !program.property("signFailDialog", "visible").toBool(); }, 2000))
                reports << text;
        }
        return !reports.isEmpty() && !PopupShown() && !program.property("signFailDialog", "visible").toBool() &&
               !program.property("signBusyIndicator", "running").toBool();
    }));
    CheckAndShoot("advanced-card-pulled");
    EXPECT_FALSE(program.find("signSuccessDialog") && program.property("signSuccessDialog", "opened").toBool());
    EXPECT_EQ(PdfsigVerdicts(out.file("a_signed.pdf")), std::vector<std::string>{"Signature is Valid."});
    EXPECT_TRUE(QpdfFindsNoFault(out.file("a_signed.pdf")));
    EXPECT_EQ(QDir(QString::fromStdString(out.path())).entryList(QDir::Files | QDir::Hidden),
              QStringList{"a_signed.pdf"});
    EXPECT_FALSE(program.property("signAdvancedSignButton", "enabled").toBool());
}

// The signed copies of a batch go to the folder typed in the folder dialog, which opens in the home
// folder each time. Copies of the same names already in that folder are replaced only when the user
// says so; a folder that cannot be written says so and nothing is reported as signed.
TEST_F(AdvancedSignPage, BatchGoesToTheFolderChosen) {
    Insert();
    const std::string a = PdfWithPages("a.pdf", 2), b = PdfWithPages("b.pdf", 3);
    Velna::pdftest::writeFile(dir.file("a_signed.pdf"), "an older file beside the documents\n");
    auto& program = OpenPage();
    AddFiles({a, b});
    ASSERT_EQ(ListedFiles().size(), 2);

    Type({kSignPin, kSignPin});
    ChooseBatchFolder(out.path());
    EXPECT_EQ(WaitSignResult().toStdString(), "Files signed");
    CloseSignResult();
    EXPECT_EQ(Velna::pdftest::readFile(dir.file("a_signed.pdf")), "an older file beside the documents\n");
    for (const char* name : {"a_signed.pdf", "b_signed.pdf"})
        EXPECT_EQ(PdfsigVerdicts(out.file(name)), std::vector<std::string>{"Signature is Valid."}) << name;
    const std::string firstA = Velna::pdftest::readFile(out.file("a_signed.pdf"));

    // The same folder again: the page asks first, and keeping the files signs nothing.
    ChooseBatchFolder(out.path());
    ASSERT_TRUE(program.waitFor([&] { return program.property("signReplaceDialog", "opened").toBool(); }))
        << (SignResultShown() ? "signed without asking" : "no question");
    EXPECT_EQ(program.text("signReplaceTitle").toStdString(), "Replace files?");
    EXPECT_EQ(program.text("signReplaceText").toStdString(),
              "Files of these names are already in the folder and would be replaced: a_signed.pdf, b_signed.pdf. "
              "Replace them?");
    CheckAndShoot("advanced-batch-replace");
    program.click("signReplaceCancel");
    EXPECT_TRUE(program.waitFor([&] { return !program.property("signReplaceDialog", "visible").toBool(); }));
    EXPECT_FALSE(program.property("signBusyIndicator", "running").toBool());
    EXPECT_FALSE(SignResultShown());
    EXPECT_EQ(Velna::pdftest::readFile(out.file("a_signed.pdf")), firstA);

    // Replacing them signs them anew.
    ChooseBatchFolder(out.path());
    ASSERT_TRUE(program.waitFor([&] { return program.property("signReplaceDialog", "opened").toBool(); }));
    Type({kSignPin, kSignPin});
    program.click("signReplaceConfirm");
    EXPECT_EQ(WaitSignResult().toStdString(), "Files signed");
    CloseSignResult();
    EXPECT_NE(Velna::pdftest::readFile(out.file("a_signed.pdf")), firstA);
    EXPECT_EQ(PdfsigVerdicts(out.file("a_signed.pdf")), std::vector<std::string>{"Signature is Valid."});

    // A folder that cannot be written: the failure, and no file.
    const std::string readOnly = FolderNotWritable();
    Type({kSignPin});  // the super-user's check of the folder passes, and the card signs first
    ChooseBatchFolder(readOnly);
    EXPECT_EQ(WaitSignResult().toStdString(), "Signature failed");
    EXPECT_EQ(program.text("signFailText").toStdString(),
              "The signed file could not be written: you may not write in that folder.");
    CheckAndShoot("advanced-batch-not-writable");
    CloseSignResult();
    EXPECT_FALSE(Velna::pdftest::fileExists(readOnly + "/a_signed.pdf"));
}

// Several files as XAdES the same way: the container goes where its path was typed; a container of
// that name is replaced only when the user says so; a folder that cannot be written says so.
TEST_F(AdvancedSignPage, XadesContainerGoesWhereTyped) {
    Insert();
    const std::string text = dir.file("notes.txt");
    Velna::pdftest::writeFile(text, "Notas da reunião\n");
    const std::string report = dir.file("report.pdf");
    Velna::pdftest::writeFile(report, Velna::pdftest::readFile(fixture("classic")));
    auto& program = OpenPage();
    program.click("signAdvancedFormatXades");
    AddFiles({report, text});
    ASSERT_EQ(ListedFiles().size(), 2);

    const std::string container = out.file("reuniao.asice");
    EXPECT_EQ(Sign(container).toStdString(), "Files signed");
    CloseSignResult();
    EXPECT_EQ(XmlsecVerdict(container, {"report.pdf", "notes.txt"}, out.file("unpacked")), "");
    const std::string signedOnce = Velna::pdftest::readFile(container);

    // The same name again: the dialog asks, and No keeps the container.
    EXPECT_TRUE(program.waitFor([&] { return program.property("signAdvancedSignButton", "enabled").toBool(); }));
    program.click("signAdvancedSignButton");
    QFileDialog* dialog = WaitFileDialog();
    ASSERT_NE(dialog, nullptr) << WhatCameInstead();
    bool asked = false;
    Choose(dialog, {QString::fromStdString(container)}, false, &asked);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(program.property("signBusyIndicator", "running").toBool());
    EXPECT_FALSE(SignResultShown());
    EXPECT_EQ(Velna::pdftest::readFile(container), signedOnce);

    // A folder that cannot be written: the failure, before the card is asked, and no container.
    const std::string readOnly = FolderNotWritable();
    EXPECT_EQ(Sign(readOnly + "/reuniao.asice").toStdString(), "Signature failed");
    EXPECT_EQ(program.text("signFailText").toStdString(),
              "The signed file could not be written: you may not write in that folder.");
    CloseSignResult();
    EXPECT_FALSE(Velna::pdftest::fileExists(readOnly + "/reuniao.asice"));
}

// Without a mouse: Shift+Tab reaches the file list from where the page leaves the focus, the arrows
// move through it, and Delete, Space and Enter each remove the file whose remove has the focus
// (Delete does not leave the page).
TEST_F(AdvancedSignPage, KeysRemoveFiles) {
    Insert();
    const std::string one = PdfWithPages("one.pdf", 2), two = PdfWithPages("two.pdf", 2),
                      three = PdfWithPages("three.pdf", 2), four = PdfWithPages("four.pdf", 2);
    auto& program = OpenPage();
    AddFiles({one, two, three, four});
    ASSERT_EQ(ListedFiles().size(), 4);
    auto focusedRemove = [&] {
        for (int i = 0; i < 4; ++i) {
            if (program.find(QStringLiteral("signAdvancedRemoveFocus%1").arg(i)))
                return i;
        }
        return -1;
    };
    // From the settings title, where the page puts the focus after an addition, back to the files.
    ASSERT_TRUE(program.property("signAdvancedSettingsTitle", "activeFocus").toBool());
    for (int tabs = 0; tabs < 10 && focusedRemove() < 0; ++tabs)
        program.key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(focusedRemove(), 3) << "Shift+Tab reaches the remove of the last file added";
    program.key(Qt::Key_Up);
    EXPECT_EQ(focusedRemove(), 2);
    CheckAndShoot("advanced-remove-focus");

    struct tStep {
        int key;
        int moveUp;  // Up keys before it
        QStringList left;
    };
    const auto Q = [](const std::string& path) { return QString::fromStdString(path); };
    const tStep steps[] = {
        {Qt::Key_Delete, 0, {Q(one), Q(two), Q(four)}},
        {Qt::Key_Space, 2, {Q(two), Q(four)}},
        {Qt::Key_Return, 0, {Q(four)}},
    };
    for (const tStep& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        for (int i = 0; i < step.moveUp; ++i)
            program.key(Qt::Key_Up);
        program.key(step.key);
        EXPECT_EQ(ListedFiles().join(", ").toStdString(), step.left.join(", ").toStdString());
        EXPECT_GE(focusedRemove(), 0) << "the focus stays in the list";
    }
    EXPECT_EQ(program.pageName(), "PageServicesSignAdvanced");
}

// The file list shows its scroll bar while its files overflow it, and only then: on a list that
// fits, the bar neither shows nor fades out seconds after the list was laid out.
TEST_F(AdvancedSignPage, TheFileListShowsItsBarWhileTheFilesOverflow) {
    Insert();
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(PdfWithPages("file" + std::to_string(i) + ".pdf", 1));
    auto& program = OpenPage();
    auto barShown = [&] {
        auto* bar = qobject_cast<QQuickItem*>(program.findAny("signAdvancedFileScrollBar"));
        auto* handle = bar != nullptr ? bar->property("contentItem").value<QQuickItem*>() : nullptr;
        return handle != nullptr && bar->isVisible() && handle->opacity() > 0;
    };
    EXPECT_TRUE(program.waitSettled());
    EXPECT_EQ(program.framesOnceQuiet(3000), 0) << "the empty list, once laid out";
    EXPECT_FALSE(barShown());
    AddFiles(many);
    ASSERT_EQ(ListedFiles().size(), 12);
    ASSERT_TRUE(program.waitFor(barShown)) << "twelve files overflow the list";
    // Still there once every effect of the addition has ended.
    EXPECT_EQ(program.framesOnceQuiet(3000), 0);
    EXPECT_TRUE(barShown());
    // Every file's remove button beside the bar, not under it.
    auto* bar = qobject_cast<QQuickItem*>(program.findAny("signAdvancedFileScrollBar"));
    for (int i = 0; i < 12; ++i) {
        auto* remove = qobject_cast<QQuickItem*>(program.findAny(QStringLiteral("signAdvancedRemoveFile%1").arg(i)));
        if (remove == nullptr || !remove->isVisible())
            continue;
        const QRectF icon = remove->mapRectToScene(QRectF(0, 0, remove->width(), remove->height()));
        EXPECT_LE(icon.right(), bar->mapToScene(QPointF(0, 0)).x()) << "file " << i;
    }
    CheckAndShoot("advanced-file-list-overflows");

    program.click("signAdvancedRemoveAllButton");
    AddFiles({many[0], many[1]});
    ASSERT_EQ(ListedFiles().size(), 2);
    EXPECT_TRUE(program.waitFor([&] { return !barShown(); })) << "two files fit";
    EXPECT_EQ(program.framesOnceQuiet(3000), 0) << "nothing fades out later";
}

// A page that cannot be drawn says so in the preview: here the file that the preview shows after
// the last one was removed went from the disk since it was listed.
TEST_F(AdvancedSignPage, APageThatCannotBeDrawnSaysSo) {
    Insert();
    const std::string gone = PdfWithPages("gone.pdf", 2), last = PdfWithPages("last.pdf", 2);
    auto& program = OpenPage();
    AddFiles({gone, last});
    ASSERT_EQ(ListedFiles().size(), 2);
    ASSERT_TRUE(program.waitFor([&] { return program.find("pdfPreviewSeal") != nullptr; }));
    EXPECT_EQ(program.find("pdfPreviewError"), nullptr);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(gone)));
    program.click("signAdvancedRemoveFile1");
    ASSERT_TRUE(program.waitFor([&] { return program.find("pdfPreviewError") != nullptr; }));
    EXPECT_EQ(program.text("pdfPreviewError").toStdString(), "This page cannot be shown.");
    EXPECT_EQ(program.find("pdfPreviewSeal"), nullptr);
    CheckAndShoot("advanced-preview-error");
}

// Started with a file named relative to the folder the program starts in: the page lists the file's
// full path, and its signed copy is proposed beside it, also once the process works in another folder.
TEST_F(AdvancedSignPage, AStartFileNamedRelativeToTheStartFolder) {
    Insert();
    const std::string input = PdfWithPages("contrato.pdf", 2);
    auto& program = [&]() -> guitest::GuiProgram& {
        const guitest::CurrentFolder startFolder(QString::fromStdString(dir.path()));
        return Start({"advanced", "contrato.pdf"});
    }();
    ASSERT_TRUE(program.waitFor([&] { return program.find("signAdvancedFile0") != nullptr; }));
    EXPECT_EQ(ListedFiles(), QStringList{QString::fromStdString(input)});
    ASSERT_TRUE(WaitCardRead());
    CheckAndShoot("advanced-start-file");

    QString proposed;
    const std::string output = out.file("contrato-assinado.pdf");
    EXPECT_EQ(Sign(output, &proposed).toStdString(), "File signed");
    EXPECT_EQ(proposed.toStdString(), "contrato_signed.pdf in " + dir.path());
    CloseSignResult();
    EXPECT_EQ(PdfsigVerdicts(output), std::vector<std::string>{"Signature is Valid."});
}

// Without a mouse: Tab and Shift+Tab each go round every control of the page that a person can
// click, the files among them, in the order they stand, and come back where they started.
TEST_F(AdvancedSignPage, TabGoesRoundEveryControlBothWays) {
    Insert();
    const std::string one = PdfWithPages("one.pdf", 2), two = PdfWithPages("two.pdf", 3);
    auto& program = OpenPage();
    AddFiles({one, two});
    ASSERT_EQ(ListedFiles().size(), 2);
    ASSERT_TRUE(program.waitFor([&] { return program.property("signAdvancedSignButton", "enabled").toBool(); }));
    // Where the page puts the focus after an addition.
    ASSERT_EQ(program.focusedName().toStdString(), "signAdvancedSettingsTitle");
    const QStringList round = {"signAdvancedFormatPdf",       "signAdvancedFormatXades",  "signAdvancedReason",
                               "signAdvancedLocation",        "signAdvancedPreview",      "signAdvancedPageSpinText",
                               "signAdvancedLastPage",        "signAdvancedVisible",      "signAdvancedReduced",
                               "signAdvancedSignButton",      "signAdvancedFileEntry1",   "signAdvancedAddButton",
                               "signAdvancedRemoveAllButton", "signAdvancedSettingsTitle"};
    EXPECT_EQ(program.tabRound(true).join(", ").toStdString(), round.join(", ").toStdString());
    QStringList back(round.rbegin() + 1, round.rend());
    back << round.last();
    EXPECT_EQ(program.tabRound(false).join(", ").toStdString(), back.join(", ").toStdString());
    CheckAndShoot("advanced-tab-round");
}

// Each choice of the page, alone, comes back after the person has been elsewhere: away to the card
// menu and back through the signature menu, then away to the signature help through the sub-menu
// strip and back. The other choices stay as they were (the page's own set-up keeps nothing).
namespace advancedchoices {

struct Choices {
    bool pdf = true;
    bool visible = true;
    bool small = false;
    int page = 1;
    bool lastPage = false;
    QString reason;
    QString location;
    bool sealMoved = false;
};

class AdvancedSignPageChoices;

struct ChoiceCase {
    const char* name;
    std::function<void(AdvancedSignPageChoices&)> choose;
    Choices expected;
};

class AdvancedSignPageChoices : public AdvancedSignPage, public ::testing::WithParamInterface<ChoiceCase> {
public:
    using AdvancedSignPage::DragSealToTheBottom;
    using AdvancedSignPage::SealAt;
    using AdvancedSignPage::TypeInto;
    using SignPageTest::Program;

    Choices Shown() {
        auto& program = Program();
        Choices shown;
        shown.pdf = program.property("signAdvancedFormatPdf", "checked").toBool();
        EXPECT_NE(shown.pdf, program.property("signAdvancedFormatXades", "checked").toBool());
        shown.visible = program.property("signAdvancedVisible", "checked").toBool();
        shown.small = program.property("signAdvancedReduced", "checked").toBool();
        shown.page = program.property("signAdvancedPageSpin", "value").toInt();
        shown.lastPage = program.property("signAdvancedLastPage", "checked").toBool();
        shown.reason = program.text("signAdvancedReason");
        shown.location = program.text("signAdvancedLocation");
        shown.sealMoved = SealAt().x() > 0.05;
        return shown;
    }

    QPointF placed{-1, -1};
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

Choices With(std::function<void(Choices&)> change) {
    Choices choices;
    change(choices);
    return choices;
}

const ChoiceCase kChoiceCases[] = {
    {"Xades", [](auto& t) { t.Program().click("signAdvancedFormatXades"); }, With([](Choices& c) { c.pdf = false; })},
    {"SealHidden", [](auto& t) { t.Program().click("signAdvancedVisible"); },
     With([](Choices& c) { c.visible = false; })},
    {"SmallSeal", [](auto& t) { t.Program().click("signAdvancedReduced"); }, With([](Choices& c) { c.small = true; })},
    {"Page",
     [](auto& t) {
         t.Program().click("signAdvancedPageSpinUp");
         t.Program().click("signAdvancedPageSpinUp");
     },
     With([](Choices& c) { c.page = 3; })},
    {"LastPage", [](auto& t) { t.Program().click("signAdvancedLastPage"); }, With([](Choices& c) {
         c.lastPage = true;
         c.page = 10;
     })},
    {"SealPosition",
     [](auto& t) {
         QQuickItem* preview = t.Program().item("signAdvancedPreview");
         t.Program().drag("pdfPreviewSealDrag", QPoint(int(preview->width() / 3), int(preview->height() / 4)));
         t.placed = t.SealAt();
     },
     With([](Choices& c) { c.sealMoved = true; })},
    {"SealPositionByKeys",
     [](auto& t) {
         t.Program().click("pdfPreviewSealDrag");
         for (int i = 0; i < 6; ++i) {
             t.Program().key(Qt::Key_Right);
             t.Program().key(Qt::Key_Down);
         }
         t.placed = t.SealAt();
     },
     With([](Choices& c) { c.sealMoved = true; })},
    // The small seal at the page's bottom made full size again: it stays there, moved up.
    {"SealGrownAtTheBottom",
     [](auto& t) {
         t.Program().click("signAdvancedReduced");
         t.DragSealToTheBottom();
         t.Program().click("signAdvancedReduced");
         t.placed = t.SealAt();
     },
     With([](Choices& c) { c.sealMoved = true; })},
    {"Reason", [](auto& t) { t.TypeInto("signAdvancedReason", "Aprovado"); },
     With([](Choices& c) { c.reason = "Aprovado"; })},
    {"Location", [](auto& t) { t.TypeInto("signAdvancedLocation", "Porto"); },
     With([](Choices& c) { c.location = "Porto"; })},
};

bool operator==(const Choices& a, const Choices& b) {
    return a.pdf == b.pdf && a.visible == b.visible && a.small == b.small && a.page == b.page &&
           a.lastPage == b.lastPage && a.reason == b.reason && a.location == b.location && a.sealMoved == b.sealMoved;
}

void PrintTo(const Choices& c, std::ostream* out) {
    *out << (c.pdf ? "PDF" : "XAdES") << (c.visible ? " visible" : " hidden") << (c.small ? " small" : " full")
         << " page " << c.page << (c.lastPage ? " last page" : "") << " reason '" << c.reason.toStdString()
         << "' location '" << c.location.toStdString() << "'" << (c.sealMoved ? " seal moved" : "");
}

TEST_P(AdvancedSignPageChoices, ComeBackAfterAVisitElsewhere) {
    const ChoiceCase& c = GetParam();
    const std::string ten = OpenWithTenPages();
    ASSERT_FALSE(HasFailure());
    auto& program = Program();
    ASSERT_EQ(Shown(), Choices{});
    c.choose(*this);
    ASSERT_EQ(Shown(), c.expected) << "as chosen";

    // The card menu, then the signature menu's advanced page again.
    ComeBackFrom("mainMenuItem0", "PageCardIdentify");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(program.waitFor([&] { return Shown() == c.expected; })) << ::testing::PrintToString(Shown());
    if (c.expected.sealMoved) {
        EXPECT_NEAR(SealAt().x(), placed.x(), 0.01);
        EXPECT_NEAR(SealAt().y(), placed.y(), 0.01);
    }
    EXPECT_EQ(ListedFiles(), QStringList{QString::fromStdString(ten)});
    CheckAndShoot(QStringLiteral("advanced-back-%1").arg(c.name));

    // The signature help through the sub-menu strip, and back.
    ASSERT_TRUE(GoToAdvancedPage());
    EXPECT_TRUE(program.waitFor([&] { return Shown() == c.expected; })) << ::testing::PrintToString(Shown());
}

INSTANTIATE_TEST_SUITE_P(Choices, AdvancedSignPageChoices, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace advancedchoices
