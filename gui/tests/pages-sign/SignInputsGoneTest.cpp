// Input files deleted from the disk while their signature is on its way: while the card answers the
// sign button's question (the signature PIN's tries), while the save or folder dialog is open, or
// while the card signs the first document. The signature stops with a message that names the files
// gone, not the generic error; no dialog opens for them and the card signs nothing when they are
// gone before it starts; a PDF batch that wrote copies before it met a file gone tells which copies
// it wrote and which inputs it did not sign. The simple page and the advanced page's four modes.
// (XAdES reads its files before the card signs: one deleted during the card's signature is in the
// container already.)
#include "SignPagesBench.h"
#include "SignedFiles.h"

#include "pdfsign/tests/support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <chrono>
#include <string>
#include <vector>

// Named: the test programs' files are compiled together.
namespace inputsgone {

using namespace signtest;

enum class When { TriesCheck, OutputDialog, Signature };

struct Case {
    const char* name;
    int subIndex;  // 1 simple, 2 advanced
    bool xades;
    std::vector<std::string> files;
    std::vector<std::string> deleted;
    When when;
    std::vector<std::string> written;  // the signed copies the batch leaves
    QStringList notSigned;             // the batch's inputs it did not sign, when it wrote some
    const char* language;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"SimpleTriesCheck", 1, false, {"a.pdf"}, {"a.pdf"}, When::TriesCheck, {}, {}, "en"},
    {"SimpleOutputDialog", 1, false, {"a.pdf"}, {"a.pdf"}, When::OutputDialog, {}, {}, "pt"},
    {"PdfTriesCheck", 2, false, {"a.pdf"}, {"a.pdf"}, When::TriesCheck, {}, {}, "fr"},
    {"PdfBatchTriesCheck", 2, false, {"a.pdf", "b.pdf", "c.pdf"}, {"b.pdf"}, When::TriesCheck, {}, {}, "en"},
    {"PdfBatchFolderDialog", 2, false, {"a.pdf", "b.pdf"}, {"a.pdf", "b.pdf"}, When::OutputDialog, {}, {}, "pt"},
    {"PdfBatchSignatureLaterTwo",
     2,
     false,
     {"a.pdf", "b.pdf", "c.pdf"},
     {"b.pdf", "c.pdf"},
     When::Signature,
     {"a_signed.pdf"},
     {"b.pdf", "c.pdf"},
     "en"},
    {"PdfBatchSignatureMiddle",
     2,
     false,
     {"a.pdf", "b.pdf", "c.pdf"},
     {"b.pdf"},
     When::Signature,
     {"a_signed.pdf"},
     {"b.pdf", "c.pdf"},
     "fr"},
    {"PdfBatchSignatureLast",
     2,
     false,
     {"a.pdf", "b.pdf", "c.pdf"},
     {"c.pdf"},
     When::Signature,
     {"a_signed.pdf", "b_signed.pdf"},
     {"c.pdf"},
     "pt"},
    {"XadesTriesCheck", 2, true, {"a.pdf"}, {"a.pdf"}, When::TriesCheck, {}, {}, "pt"},
    {"XadesOutputDialog", 2, true, {"a.pdf"}, {"a.pdf"}, When::OutputDialog, {}, {}, "en"},
    {"XadesBatchOutputDialog", 2, true, {"a.pdf", "b.pdf"}, {"a.pdf"}, When::OutputDialog, {}, {}, "fr"},
};

class SignInputsGone : public SignPageTest, public ::testing::WithParamInterface<Case> {
protected:
    QString InFolder(const std::string& name) { return QString::fromStdString(dir.file(name)); }

    bool FileDialogShown() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QFileDialog*>(widget) != nullptr && widget->isVisible())
                return true;
        }
        return false;
    }

    // The signature commands the card has seen since the log was cleared.
    int CardSignatures() {
        int count = 0;
        for (const std::string& line : Control().log()) {
            if (line.rfind("apdu 002A9E9A", 0) == 0)
                ++count;
        }
        return count;
    }

    void Delete(const Case& c) {
        for (const std::string& name : c.deleted)
            ASSERT_TRUE(QFile::remove(InFolder(name))) << name;
    }

    Velna::pdftest::TempDir dir;
    Velna::pdftest::TempDir out;
};

TEST_P(SignInputsGone, TheSignatureStopsNamingThem) {
    const Case& c = GetParam();
    OpenWithFilesToSign(c.subIndex, QString::fromLatin1(c.language), c.xades, dir.path(), c.files);
    ASSERT_FALSE(HasFailure());
    auto& program = Program();
    const char* signButton = SignButton(c.subIndex);

    // Whatever fails below, a held command goes on once the case ends (the program's end waits).
    const auto letGo = LetHeldCommandGo();
    Control().clearLog();
    Type({kSignPin, kSignPin, kSignPin});
    const bool batchPdf = !c.xades && c.files.size() > 1;
    const QString output = batchPdf ? QString::fromStdString(out.path()) + "/"
                                    : QString::fromStdString(out.file(c.xades ? "signed.asice" : "signed.pdf"));
    if (c.when == When::TriesCheck) {
        Control().fault("*", "hold");
        program.click(signButton);
        ASSERT_TRUE(Control().waitHeld(std::chrono::minutes(1))) << "the sign button asked the card nothing";
        Delete(c);
        Control().release();
    } else {
        if (c.when == When::Signature)
            Control().fault("002A9E9A", "hold");
        program.click(signButton);
        QFileDialog* dialog = WaitFileDialog();
        ASSERT_NE(dialog, nullptr);
        if (c.when == When::OutputDialog)
            Delete(c);
        Choose(dialog, {output});
        if (c.when == When::Signature) {
            ASSERT_TRUE(Control().waitHeld(std::chrono::minutes(1))) << "the card was not asked to sign";
            Delete(c);
            Control().release();
        }
    }

    ASSERT_FALSE(WaitSignResult().isEmpty()) << "no result came";
    ASSERT_TRUE(program.property("signFailDialog", "opened").toBool()) << "not the failure dialog";
    ASSERT_TRUE(program.waitIdle());
    EXPECT_FALSE(FileDialogShown());
    EXPECT_FALSE(program.property("signSuccessDialog", "visible").toBool());
    EXPECT_FALSE(PopupShown()) << "no other report: " << PopupBody().toStdString();
    const QString text = program.text("signFailText");
    for (const std::string& name : c.deleted)
        EXPECT_TRUE(text.contains(QString::fromStdString(name))) << text.toStdString();
    if (c.language == std::string("en")) {
        QStringList gone;
        for (const std::string& name : c.deleted)
            gone << QString::fromStdString(name);
        QString expected = (gone.size() == 1 ? "This file no longer exists or cannot be read, and was not signed: "
                                             : "These files no longer exist or cannot be read, and were not signed: ") +
                           gone.join(", ");
        if (!c.written.empty()) {
            QStringList written;
            for (const std::string& name : c.written)
                written << QString::fromStdString(name);
            expected += (written.size() == 1 ? "\n\nSigned copy saved: " : "\n\nSigned copies saved: ") +
                        written.join(", ") + "\nNot signed: " + c.notSigned.join(", ");
        }
        EXPECT_EQ(text.toStdString(), expected.toStdString());
    }
    if (c.when != When::Signature) {
        EXPECT_EQ(CardSignatures(), 0) << "the card signed for files that were gone";
    }
    // The copies written are whole and valid; nothing else is left in the output folder.
    QStringList expectedFiles;
    for (const std::string& name : c.written) {
        expectedFiles << QString::fromStdString(name);
        EXPECT_EQ(PdfsigVerdicts(out.file(name)), std::vector<std::string>{"Signature is Valid."}) << name;
    }
    EXPECT_EQ(QDir(QString::fromStdString(out.path())).entryList(QDir::Files | QDir::Hidden), expectedFiles);
    CheckAndShoot(QStringLiteral("inputs-gone"));
    CloseSignResult();
}

INSTANTIATE_TEST_SUITE_P(Cases, SignInputsGone, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace inputsgone
