// Files the signature refuses, told in words with the file's name, never by an error code, before
// the card signs anything (the wrong PIN that waits on the keypad is never sent):
// - a damaged PDF document (an object cut out, its old cross-reference table kept), which the
//   preview reads but the signature cannot sign whole, alone and in a batch, listed so from the
//   start or put in place of a listed file while the folder dialog is open;
// - a page past a file's end, the file having changed since it was added: read again at the sign
//   button (no card asked), or once the folder dialog was closed;
// - a file replaced by one that is no PDF document while the folder dialog is open;
// - a batch whose signed copy ("name_signed.pdf" in the folder chosen) would replace a file of the
//   batch, however the folder is spelled, or another copy: refused once the folder is chosen.
#include "SignPagesBench.h"

#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/support/DamagedDocuments.h"
#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Named: the test programs' files are compiled together.
namespace refusedfiles {

using namespace signtest;
using Velna::pdftest::quoted;
using Velna::pdftest::runCommand;

// The commands that spend a PIN try or make a signature: a PIN sent to the card, a signature.
bool CardSignedOrTookAPin(const std::vector<std::string>& log) {
    for (const std::string& line : log) {
        if (line.rfind("apdu 002A9E9A", 0) == 0 || line.rfind("apdu 0020008208", 0) == 0)
            return true;
    }
    return false;
}

class RefusedFilesTest : public SignPageTest {
protected:
    // A PDF of that many pages at the path.
    static void WritePdf(const std::string& path, int pages) {
        const auto made = runCommand("qpdf --empty --pages " + quoted(Velna::pdftest::fixture("debian-zlib-crc-doc")) +
                                     " 1-" + std::to_string(pages) + " -- " + quoted(path));
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }

    // The failure's text once the failure dialog shows.
    QString FailureText() {
        EXPECT_EQ(WaitSignResult().isEmpty(), false) << "no result";
        EXPECT_TRUE(Program().property("signFailDialog", "opened").toBool()) << "not the failure dialog";
        return Program().text("signFailText");
    }

    void ExpectInWords(const QString& text, const std::string& named, const char* language, const char* english) {
        EXPECT_FALSE(text.contains(QRegularExpression("[0-9]{6,}"))) << "an error code: " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(named))) << text.toStdString();
        if (std::string(language) == "en") {
            EXPECT_EQ(text.toStdString(), english);
        }
    }

    Velna::pdftest::TempDir dir;
    Velna::pdftest::TempDir out;
};

// ---- a file's damage and changes -------------------------------------------------------------

enum class Change { Damaged, OnePage, NotPdf };
enum class When { FromTheStart, BeforeTheButton, WhileTheDialogIsOpen };

struct Case {
    const char* name;
    int subIndex;  // 1 simple, 2 advanced
    std::vector<std::string> files;
    int page;  // the page chosen on the page's spin box
    Change change;
    When when;
    const char* language;
    const char* text;  // in English, for the file changed
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const char kDamaged[] = "This PDF document is damaged, and cannot be signed without losing part of it: report.pdf";
const char kPageGone[] = "This file no longer has the page chosen for the signature, and was not signed: report.pdf";

// The file changed is report.pdf; every other file has three pages.
const Case kCases[] = {
    {"DamagedAlone", 1, {"report.pdf"}, 1, Change::Damaged, When::FromTheStart, "pt", kDamaged},
    {"DamagedInABatch", 2, {"a.pdf", "report.pdf"}, 1, Change::Damaged, When::FromTheStart, "en", kDamaged},
    {"DamagedWhileTheFolderDialogIsOpen",
     2,
     {"a.pdf", "report.pdf"},
     1,
     Change::Damaged,
     When::WhileTheDialogIsOpen,
     "fr",
     kDamaged},
    {"PageGoneAlone", 1, {"report.pdf"}, 3, Change::OnePage, When::BeforeTheButton, "fr", kPageGone},
    {"PageGoneInABatch", 2, {"a.pdf", "report.pdf"}, 3, Change::OnePage, When::BeforeTheButton, "en", kPageGone},
    {"PageGoneWhileTheFolderDialogIsOpen",
     2,
     {"a.pdf", "report.pdf"},
     2,
     Change::OnePage,
     When::WhileTheDialogIsOpen,
     "pt",
     kPageGone},
    {"NotPdfWhileTheFolderDialogIsOpen",
     2,
     {"report.pdf", "a.pdf"},
     1,
     Change::NotPdf,
     When::WhileTheDialogIsOpen,
     "en",
     "This file is no longer a readable PDF document, and was not signed: report.pdf"},
};

class SignRefusesAFile : public RefusedFilesTest, public ::testing::WithParamInterface<Case> {
protected:
    void Alter(const std::string& path, Change change) {
        const std::string replacement = path + ".new";
        if (change == Change::Damaged)
            Velna::pdftest::writeFile(replacement,
                                      Velna::pdftest::withObjectCutOut(Velna::pdftest::basicDocument().build(), 4));
        else if (change == Change::OnePage)
            WritePdf(replacement, 1);
        else
            Velna::pdftest::writeFile(replacement, "Minutes of the meeting, not a PDF.\n");
        ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
    }
};

TEST_P(SignRefusesAFile, InWordsWithItsNameBeforeTheCardSigns) {
    const Case& c = GetParam();
    Insert();
    auto& program = Open(c.subIndex, QString::fromLatin1(c.language));
    ASSERT_TRUE(WaitCardRead());
    const std::string report = dir.file("report.pdf");
    QStringList inputs;
    for (const std::string& name : c.files) {
        WritePdf(dir.file(name), 3);
        inputs << QString::fromStdString(dir.file(name));
    }
    if (c.when == When::FromTheStart)
        Alter(report, c.change);
    AddFilesToSign(c.subIndex, inputs);
    ASSERT_FALSE(HasFailure());
    const QString up = c.subIndex == 1 ? "signSimplePageSpinUp" : "signAdvancedPageSpinUp";
    for (int page = 1; page < c.page; ++page)
        program.click(up);
    const QString spin = c.subIndex == 1 ? "signSimplePageSpin" : "signAdvancedPageSpin";
    ASSERT_EQ(program.property(spin, "value").toInt(), c.page);
    if (c.when == When::BeforeTheButton)
        Alter(report, c.change);

    Control().clearLog();
    Type({"000000"});
    const auto clearKeypad = qScopeGuard([this] { Control().request("keypad clear"); });
    program.click(SignButton(c.subIndex));
    if (c.when == When::BeforeTheButton) {
        // Refused at once: no dialog, and the card is not asked anything.
        ASSERT_TRUE(program.waitFor([&] {
            return program.property("signFailDialog", "opened").toBool() || FileDialogShown() || PopupShown();
        }));
        EXPECT_FALSE(FileDialogShown()) << "a file dialog opened";
        EXPECT_TRUE(Control().log().empty()) << "the card was asked";
    } else {
        QFileDialog* dialog = WaitFileDialog();
        ASSERT_NE(dialog, nullptr);
        if (c.when == When::WhileTheDialogIsOpen)
            Alter(report, c.change);
        Choose(dialog, {QString::fromStdString(c.subIndex == 1 ? out.file("report_signed.pdf") : out.path() + "/")});
    }
    const QString text = FailureText();
    ExpectInWords(text, "report.pdf", c.language, c.text);
    ASSERT_TRUE(program.waitIdle());
    EXPECT_FALSE(CardSignedOrTookAPin(Control().log())) << "the card signed, or a PIN was sent";
    EXPECT_EQ(QDir(QString::fromStdString(out.path())).entryList(QDir::Files | QDir::Hidden), QStringList{})
        << "a file was written";
    CheckAndShoot(QStringLiteral("refused-file"));
    CloseSignResult();
    EXPECT_FALSE(program.property("signBusyIndicator", "running").toBool());
    if (c.change == Change::OnePage) {
        // The page's choice follows the file's pages now.
        EXPECT_TRUE(program.waitFor([&] { return program.property(spin, "value").toInt() == 1; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SignRefusesAFile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a batch whose copy would replace a file of its own ------------------------------------------

struct CopyCase {
    const char* name;
    const char* folder;  // the folder typed in the folder dialog, below the test's folder
    bool sameName;       // inputs that give two copies of one name, rather than a.pdf and a_signed.pdf
    const char* language;
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

const CopyCase kCopyCases[] = {
    {"IntoTheirFolder", "docs", false, "en"},
    {"ThroughALinkToIt", "link to docs", false, "pt"},
    {"ThroughDotDot", "docs/sub/..", false, "fr"},
    {"TwoCopiesOfOneName", "out", true, "en"},
};

class BatchCopyOverItsFile : public RefusedFilesTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(BatchCopyOverItsFile, IsRefusedNamingTheFile) {
    const CopyCase& c = GetParam();
    const std::string docs = dir.file("docs");
    for (const std::string& folder : {docs, docs + "/sub", dir.file("out"), dir.file("d1"), dir.file("d2")})
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(docs.c_str(), dir.file("link to docs").c_str()), 0);
    std::vector<std::string> files;
    std::string replaced;
    if (c.sameName) {
        files = {dir.file("d1/r.pdf"), dir.file("d2/r.pdf"), dir.file("r_1.pdf")};
        replaced = "r_1_signed.pdf";
    } else {
        files = {docs + "/a.pdf", docs + "/a_signed.pdf"};
        replaced = "a_signed.pdf";
    }
    for (const std::string& file : files)
        WritePdf(file, 3);
    const std::string before = Velna::pdftest::readFile(files.back());
    Insert();
    auto& program = Open(2, QString::fromLatin1(c.language));
    ASSERT_TRUE(WaitCardRead());
    QStringList inputs;
    for (const std::string& file : files)
        inputs << QString::fromStdString(file);
    DropFiles("signAdvancedFileBox", inputs);
    ASSERT_TRUE(program.waitFor([&] { return program.property(SignButton(2), "enabled").toBool(); }));
    ASSERT_TRUE(program.waitIdle());
    const QString folder = QString::fromStdString(dir.file(c.folder));
    const QStringList listed = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    Control().clearLog();
    Type({"000000"});
    const auto clearKeypad = qScopeGuard([this] { Control().request("keypad clear"); });
    program.click(SignButton(2));
    QFileDialog* dialog = WaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog, {folder + "/"});
    const QString text = FailureText();
    ExpectInWords(text, replaced, c.language,
                  c.sameName ? "Two files of the list would have signed copies of the same name in this folder, and "
                               "one would replace the other: r_1_signed.pdf. Rename one of the files, or sign them in "
                               "two batches."
                             : "The signed copy of another file of the list would replace this file of the list: "
                               "a_signed.pdf. Choose another folder.");
    ASSERT_TRUE(program.waitIdle());
    EXPECT_FALSE(CardSignedOrTookAPin(Control().log())) << "the card signed, or a PIN was sent";
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), listed)
        << "a file was written";
    EXPECT_TRUE(Velna::pdftest::readFile(files.back()) == before) << "the last file changed";
    CheckAndShoot(QStringLiteral("batch-copy-over-its-file"));
    CloseSignResult();
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchCopyOverItsFile, ::testing::ValuesIn(kCopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace refusedfiles
