// Files listed on a signature page and then replaced, before the sign button is clicked, by one
// that cannot be read (mode 000; for the super-user, who reads those all the same, a folder in its
// place) or, in PDF format, by one that is not a PDF: the sign button refuses the signature at
// once, naming them in words, before the card is asked anything (not even the signature PIN's
// tries) and before the save or folder dialog. The simple page and the advanced page's formats,
// one file and a batch.
#include "SignPagesBench.h"

#include "gapi/GAPI.h"

#include "pdfsign/tests/support/TestFiles.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Named: the test programs' files are compiled together.
namespace inputsreplaced {

using namespace signtest;

enum class Damage { Unreadable, NotPdf };

struct Case {
    const char* name;
    int subIndex;  // 1 simple, 2 advanced
    bool xades;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, Damage>> damaged;
    const char* language;
    const char* text;  // the failure's text in English ("" for the other languages)
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const char kNotPdfOne[] = "This file is no longer a readable PDF document, and was not signed: ";
const char kUnreadableOne[] = "This file no longer exists or cannot be read, and was not signed: ";

const Case kCases[] = {
    {"SimpleNotPdf", 1, false, {"a.pdf"}, {{"a.pdf", Damage::NotPdf}}, "pt", ""},
    {"SimpleUnreadable", 1, false, {"a.pdf"}, {{"a.pdf", Damage::Unreadable}}, "en", ""},
    {"PdfUnreadable", 2, false, {"a.pdf"}, {{"a.pdf", Damage::Unreadable}}, "fr", ""},
    {"PdfNotPdf", 2, false, {"a.pdf"}, {{"a.pdf", Damage::NotPdf}}, "en", ""},
    {"PdfBatchNotPdf", 2, false, {"a.pdf", "b.pdf", "c.pdf"}, {{"b.pdf", Damage::NotPdf}}, "fr", ""},
    {"PdfBatchTwoNotPdf",
     2,
     false,
     {"a.pdf", "b.pdf", "c.pdf"},
     {{"b.pdf", Damage::NotPdf}, {"c.pdf", Damage::NotPdf}},
     "en",
     "These files are no longer readable PDF documents, and were not signed: b.pdf, c.pdf"},
    {"PdfBatchBoth",
     2,
     false,
     {"a.pdf", "b.pdf", "c.pdf"},
     {{"a.pdf", Damage::Unreadable}, {"c.pdf", Damage::NotPdf}},
     "en",
     "This file no longer exists or cannot be read, and was not signed: a.pdf\n"
     "This file is no longer a readable PDF document, and was not signed: c.pdf"},
    {"XadesBatchUnreadable", 2, true, {"a.pdf", "b.pdf"}, {{"b.pdf", Damage::Unreadable}}, "en", ""},
};

class SignInputsReplaced : public SignPageTest, public ::testing::WithParamInterface<Case> {
protected:
    void Replace(const std::string& name, Damage damage) {
        const std::string path = dir.file(name);
        if (damage == Damage::NotPdf) {
            const std::string replacement = dir.file(name + ".new");
            Velna::pdftest::writeFile(replacement, "Minutes of the meeting, not a PDF.\n");
            ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0) << name;
        } else if (geteuid() == 0) {
            ASSERT_EQ(::unlink(path.c_str()), 0) << name;
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << name;
        } else {
            ASSERT_EQ(::chmod(path.c_str(), 0), 0) << name;
        }
    }

    // The commands the card has seen since the log was cleared.
    std::vector<std::string> CardCommands() {
        std::vector<std::string> commands;
        for (const std::string& line : Control().log()) {
            if (line.rfind("apdu ", 0) == 0)
                commands.push_back(line);
        }
        return commands;
    }

    Velna::pdftest::TempDir dir;
};

TEST_P(SignInputsReplaced, TheSignButtonRefusesThemBeforeTheCard) {
    const Case& c = GetParam();
    OpenWithFilesToSign(c.subIndex, QString::fromLatin1(c.language), c.xades, dir.path(), c.files);
    ASSERT_FALSE(HasFailure());
    auto& program = Program();
    for (const auto& [name, damage] : c.damaged)
        Replace(name, damage);
    ASSERT_FALSE(HasFailure());

    Control().clearLog();
    program.click(SignButton(c.subIndex));
    ASSERT_TRUE(program.waitFor([&] {
        return program.property("signFailDialog", "opened").toBool() || FileDialogShown() || PopupShown();
    })) << "the sign button did nothing";
    EXPECT_FALSE(FileDialogShown()) << "a file dialog opened";
    EXPECT_FALSE(PopupShown()) << PopupBody().toStdString();
    ASSERT_TRUE(program.property("signFailDialog", "opened").toBool()) << "not the failure dialog";
    EXPECT_EQ(CardCommands(), std::vector<std::string>{}) << "the card was asked";
    EXPECT_EQ(program.program().gapi().runningCardTasks(), 0);

    const QString text = program.text("signFailText");
    EXPECT_FALSE(text.contains(QRegularExpression("[0-9]{6,}"))) << "an error code: " << text.toStdString();
    for (const auto& damaged : c.damaged)
        EXPECT_TRUE(text.contains(QString::fromStdString(damaged.first))) << text.toStdString();
    if (c.language == std::string("en")) {
        std::string expected = c.text;
        if (expected.empty()) {
            ASSERT_EQ(c.damaged.size(), 1u);
            expected = (c.damaged[0].second == Damage::NotPdf ? kNotPdfOne : kUnreadableOne) + c.damaged[0].first;
        }
        EXPECT_EQ(text.toStdString(), expected);
    }
    CheckAndShoot(QStringLiteral("inputs-replaced"));
    CloseSignResult();
    EXPECT_FALSE(program.property("signBusyIndicator", "running").toBool());
    EXPECT_TRUE(program.property(SignButton(c.subIndex), "enabled").toBool()) << "the page still waits";
    EXPECT_EQ(CardCommands(), std::vector<std::string>{}) << "the card was asked";
}

INSTANTIATE_TEST_SUITE_P(Cases, SignInputsReplaced, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace inputsreplaced
