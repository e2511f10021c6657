// The three signature pages in each language: the help page, the simple page with a PDF shown and
// the advanced page in both formats; no raw key nor cut text, a screenshot of each.
#include "SignPagesBench.h"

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
}

INSTANTIATE_TEST_SUITE_P(SignPages, SignPagesLanguages, ::testing::Values("en", "pt", "fr"),
                         [](const auto& info) { return std::string(info.param); });
