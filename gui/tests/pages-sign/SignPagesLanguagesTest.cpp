// The three signature pages in each language: the help page, the simple page with a PDF shown and
// the advanced page in both formats, its question before a batch replaces files and a page that
// cannot be drawn; no raw key nor cut text, a screenshot of each.
#include "SignPagesBench.h"

#include <QFile>
#include <QFileDialog>
#include <QQuickItem>

#include "pdfsign/tests/Fixtures.h"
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

    program.click("mouseAreaSubMenuViewReduced");
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageServicesSignHelp"; }));
    ASSERT_TRUE(program.waitSettled());
    program.click("subMenuItem2");
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageServicesSignAdvanced"; }));
    ASSERT_TRUE(program.waitSettled());
    ASSERT_TRUE(WaitCardRead());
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
}

INSTANTIATE_TEST_SUITE_P(SignPages, SignPagesLanguages, ::testing::Values("en", "pt", "fr"),
                         [](const auto& info) { return std::string(info.param); });
