// The three signature pages in each language: the help page, the simple page with a PDF shown and
// the advanced page in both formats, its question before a batch replaces files, a page that cannot
// be drawn and a page smaller than the seal (and a batch refused for it, naming its file); no raw key
// nor cut text, a screenshot of each. The file
// dialogs' filters in each language.
#include "SignPagesBench.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/support/TestFiles.h"

using namespace signtest;

class SignPagesLanguages : public SignPageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SignPagesLanguages, EveryPageReads) {
    Insert();
    Velna::pdftest::TempDir dir;
    const std::string pdf = dir.file("contrato.pdf");
    Velna::pdftest::writeFile(pdf, Velna::pdftest::readFile(Velna::pdftest::fixture("classic")));
    auto& program = Open(0, GetParam());
    EXPECT_FALSE(program.text("signHelpTitle").isEmpty());
    EXPECT_TRUE(program.plainText("signHelpLinkText").size() > 5);
    CheckAndShoot("help");

    program.click("subMenuItem1");
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageServicesSignSimple"; }));
    ASSERT_TRUE(program.waitSettled());
    ASSERT_TRUE(WaitCardRead());
    CheckAndShoot("simple-empty");
    DropFiles("signSimplePreviewBox", {QString::fromStdString(pdf)});
    ASSERT_TRUE(program.waitFor([&] { return program.find("pdfPreviewSeal") != nullptr && WaitIdle(); }));
    CheckAndShoot("simple-file");

    ASSERT_TRUE(GoToAdvancedPage());
    CheckAndShoot("advanced-empty");
    DropFiles("signAdvancedFileBox", {QString::fromStdString(pdf)});
    ASSERT_TRUE(program.waitFor([&] { return program.find("pdfPreviewSeal") != nullptr && WaitIdle(); }));
    CheckAndShoot("advanced-pdf");
    program.click("signAdvancedFormatXades");
    ASSERT_TRUE(program.waitFor([&] { return program.find("pdfPreviewSeal") == nullptr; }));
    CheckAndShoot("advanced-xades");

    // A batch into a folder that holds a signed copy of one of its files already: the question.
    program.click("signAdvancedFormatPdf");
    const std::string annex = dir.file("anexo.pdf"), appendix = dir.file("apendice.pdf");
    for (const std::string& path : {annex, appendix})
        Velna::pdftest::writeFile(path, Velna::pdftest::readFile(Velna::pdftest::fixture("classic")));
    DropFiles("signAdvancedFileBox", {QString::fromStdString(annex), QString::fromStdString(appendix)});
    ASSERT_TRUE(program.waitFor([&] { return program.find("signAdvancedFile2") != nullptr && WaitIdle(); }));
    Velna::pdftest::TempDir out;
    Velna::pdftest::writeFile(out.file("contrato_signed.pdf"), "an earlier signed copy\n");
    ASSERT_TRUE(program.waitFor([&] { return program.property("signAdvancedSignButton", "enabled").toBool(); }));
    program.click("signAdvancedSignButton");
    QFileDialog* dialog = WaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog, {QString::fromStdString(out.path())});
    ASSERT_TRUE(program.waitFor([&] { return program.property("signReplaceDialog", "opened").toBool(); }));
    CheckAndShoot("advanced-replace-question");
    program.click("signReplaceCancel");
    ASSERT_TRUE(program.waitFor([&] { return !program.property("signReplaceDialog", "visible").toBool(); }));

    // The file shown after the last one is removed went from the disk: the preview says so.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(annex)));
    program.click("signAdvancedRemoveFile2");
    ASSERT_TRUE(program.waitFor([&] { return program.find("pdfPreviewError") != nullptr; }));
    CheckAndShoot("advanced-preview-error");

    // A page smaller than the seal: the preview says why it shows no seal.
    const std::string ticket = dir.file("bilhete.pdf");
    Velna::pdftest::writeFile(ticket, Velna::pdftest::halfBluePage(150, 80));
    DropFiles("signAdvancedFileBox", {QString::fromStdString(ticket)});
    ASSERT_TRUE(program.waitFor(
        [&] { return program.property("pdfPreviewSealDoesNotFit", "visible").toBool() && WaitIdle(); }));
    EXPECT_GT(program.text("pdfPreviewSealDoesNotFit").size(), 40);
    CheckAndShoot("advanced-seal-does-not-fit");

    // Signed with the other files, the sign button refuses at once and names the ticket.
    ASSERT_TRUE(program.waitFor([&] { return program.property("signAdvancedSignButton", "enabled").toBool(); }));
    program.click("signAdvancedSignButton");
    EXPECT_FALSE(WaitSignResult().isEmpty());
    EXPECT_TRUE(program.text("signFailText").contains("bilhete.pdf")) << program.text("signFailText").toStdString();
    EXPECT_FALSE(FileDialogShown());
    CheckAndShoot("advanced-seal-does-not-fit-named");
    CloseSignResult();

    // A page that shows nothing (its crop box outside its media box) says the same.
    const std::string outside = dir.file("fora.pdf");
    Velna::pdftest::writeFile(outside,
                              Velna::pdftest::pageWithBoxes("/MediaBox [0 0 595 842] /CropBox [700 100 900 400]"));
    DropFiles("signAdvancedFileBox", {QString::fromStdString(outside)});
    ASSERT_TRUE(program.waitFor([&] {
        return program.property("pdfPreviewPage", "source").toString().contains("fora.pdf") &&
               program.property("pdfPreviewSealDoesNotFit", "visible").toBool() && WaitIdle();
    }));
    CheckAndShoot("advanced-seal-on-an-empty-page");
}

INSTANTIATE_TEST_SUITE_P(SignPages, SignPagesLanguages, ::testing::Values("en", "pt", "fr"),
                         [](const auto& info) { return std::string(info.param); });

// The file dialogs of both pages name their filters in the language; the patterns stay.
struct DialogFilters {
    const char* language;
    QStringList pdf;          // the simple page's dialogs, the advanced page's save dialog for a PDF
    QStringList pdfDocument;  // the advanced page's dialog that adds PDFs
    QStringList asic;         // the advanced page's save dialog for a container
    QStringList all;          // the advanced page's dialog that adds files of any kind
};

void PrintTo(const DialogFilters& f, std::ostream* out) { *out << f.language; }

const DialogFilters kDialogFilters[] = {
    {"en",
     {"PDF (*.pdf)", "All files (*)"},
     {"PDF document (*.pdf)", "All files (*)"},
     {"ASiC container with XAdES (*.asics *.asice)", "All files (*)"},
     {"All files (*)"}},
    {"pt",
     {"PDF (*.pdf)", "Todos os ficheiros (*)"},
     {"Documento PDF (*.pdf)", "Todos os ficheiros (*)"},
     {"Contentor ASiC com XAdES (*.asics *.asice)", "Todos os ficheiros (*)"},
     {"Todos os ficheiros (*)"}},
    {"fr",
     {"PDF (*.pdf)", "Tous les fichiers (*)"},
     {"Document PDF (*.pdf)", "Tous les fichiers (*)"},
     {"Conteneur ASiC avec XAdES (*.asics *.asice)", "Tous les fichiers (*)"},
     {"Tous les fichiers (*)"}},
};

class SignDialogsLanguages : public SignPageTest, public ::testing::WithParamInterface<DialogFilters> {
protected:
    // Clicks the item, reads the filters the file dialog that opens offers in its list of file
    // types, takes a picture of it and closes it.
    QStringList FiltersOfDialogFrom(const char* item, const QString& shot) {
        auto& program = Program();
        program.click(item);
        QFileDialog* dialog = WaitFileDialog();
        EXPECT_NE(dialog, nullptr) << item;
        if (dialog == nullptr)
            return {};
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QStringList offered;
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            for (int i = 0; i < types->count(); ++i)
                offered << types->itemText(i);
        }
        program.screenshot(shot, dialog);
        dialog->reject();
        EXPECT_TRUE(program.waitFor([&] { return !dialog->isVisible(); }));
        program.window()->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(program.window()));
        return offered;
    }
};

TEST_P(SignDialogsLanguages, FiltersAreNamedInTheLanguage) {
    const DialogFilters& f = GetParam();
    Insert();
    Velna::pdftest::TempDir dir;
    const std::string pdf = dir.file("contrato.pdf");
    Velna::pdftest::writeFile(pdf, Velna::pdftest::readFile(Velna::pdftest::fixture("classic")));

    auto& program = Open(1, f.language);
    ASSERT_TRUE(WaitCardRead());
    EXPECT_EQ(FiltersOfDialogFrom("signSimpleEmptyArea", "simple-input-dialog"), f.pdf);
    DropFiles("signSimplePreviewBox", {QString::fromStdString(pdf)});
    ASSERT_TRUE(program.waitFor([&] { return program.property("signSimpleSignButton", "enabled").toBool(); }));
    EXPECT_EQ(FiltersOfDialogFrom("signSimpleSignButton", "simple-output-dialog"), f.pdf);

    ASSERT_TRUE(GoToAdvancedPage());
    EXPECT_EQ(FiltersOfDialogFrom("signAdvancedAddButton", "advanced-input-dialog-pdf"), f.pdfDocument);
    DropFiles("signAdvancedFileBox", {QString::fromStdString(pdf)});
    ASSERT_TRUE(program.waitFor([&] { return program.property("signAdvancedSignButton", "enabled").toBool(); }));
    EXPECT_EQ(FiltersOfDialogFrom("signAdvancedSignButton", "advanced-output-dialog-pdf"), f.pdf);
    program.click("signAdvancedFormatXades");
    ASSERT_TRUE(program.waitFor([&] { return program.find("pdfPreviewSeal") == nullptr; }));
    EXPECT_EQ(FiltersOfDialogFrom("signAdvancedAddButton", "advanced-input-dialog-xades"), f.all);
    EXPECT_EQ(FiltersOfDialogFrom("signAdvancedSignButton", "advanced-output-dialog-xades"), f.asic);
}

INSTANTIATE_TEST_SUITE_P(SignPages, SignDialogsLanguages, ::testing::ValuesIn(kDialogFilters),
                         [](const auto& info) { return std::string(info.param.language); });
