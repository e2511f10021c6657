// A signature that ends after the person left its page: the card signs (its signing command held
// by the simulated reader meanwhile) while the person opens another menu, or the signature menu
// again. When the card lets go, the program tells the person where they are, once, with the words
// the page uses: where the signed file (or folder) is, with Open; or why the signature failed
// (an input deleted while the card signed a batch: what was written and what not; the PIN entry
// given up on the reader's keypad).
#include "SignPagesBench.h"
#include "SignedFiles.h"

#include "OutsideBench.h"

#include "gapi/CallBackData.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <chrono>
#include <string>
#include <vector>

// Named: the test programs' files are compiled together.
namespace signendselsewhere {

using namespace signtest;

enum class Format { Pdf, Xades };

// How the signature ends: signed; failed on an input deleted while the card signed a batch; or
// refused by the card itself (its answer to the signature command).
enum class End { Signed, InputDeleted, CardRefused };

struct Case {
    const char* name;
    int subIndex;  // 1 simple, 2 advanced
    Format format;
    std::vector<std::string> files;
    const char* away;  // the menu entry the person opens while the card signs
    End end;
    const char* deleted;  // the input deleted, for InputDeleted
    const char* language;
    // In English: the notice's title and question, or the failure's text.
    const char* title;
    const char* text;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"SimpleToTheCardMenu",
     1,
     Format::Pdf,
     {"a.pdf"},
     "mainMenuItem0",
     End::Signed,
     "",
     "en",
     "File signed",
     "The file was signed. Do you want to open it?"},
    {"SimpleToTheSignatureMenu", 1, Format::Pdf, {"a.pdf"}, "mainMenuItem2", End::Signed, "", "pt", "", ""},
    {"PdfBatchToTheSettings",
     2,
     Format::Pdf,
     {"a.pdf", "b.pdf"},
     "bottomMenuItem0",
     End::Signed,
     "",
     "en",
     "Files signed",
     "The files were signed. Do you want to open their folder?"},
    {"XadesToTheSecurityMenu", 2, Format::Xades, {"a.pdf"}, "mainMenuItem3", End::Signed, "", "fr", "", ""},
    {"PdfBatchFailsInTheCardMenu",
     2,
     Format::Pdf,
     {"a.pdf", "b.pdf", "c.pdf"},
     "mainMenuItem0",
     End::InputDeleted,
     "b.pdf",
     "en",
     "Signature failed",
     "This file no longer exists or cannot be read, and was not signed: b.pdf\n\nSigned copy saved: "
     "a_signed.pdf\nNot signed: b.pdf, c.pdf"},
    {"PdfBatchFailsInTheSettings",
     2,
     Format::Pdf,
     {"a.pdf", "b.pdf", "c.pdf"},
     "bottomMenuItem0",
     End::InputDeleted,
     "c.pdf",
     "pt",
     "",
     ""},
    {"PdfBatchFailsInTheSignatureMenu",
     2,
     Format::Pdf,
     {"a.pdf", "b.pdf", "c.pdf"},
     "mainMenuItem2",
     End::InputDeleted,
     "b.pdf",
     "fr",
     "",
     ""},
    {"SimpleCardRefusesInTheCardMenu",
     1,
     Format::Pdf,
     {"a.pdf"},
     "mainMenuItem0",
     End::CardRefused,
     "",
     "en",
     "Signature failed",
     "The card refused the operation."},
};

class SignEndNotices : public SignPageTest {
protected:
    // Waits until the notice shows (the notices are made when the first is needed).
    bool WaitOpened(const QString& notice) {
        return Program().waitFor([&] {
            QObject* shown = Program().findAny(notice);
            return shown != nullptr && shown->property("opened").toBool();
        });
    }

    QString InFolder(const std::string& name) { return QString::fromStdString(dir.file(name)); }

    // The notices of the signature's end that show, and the page's own dialogs and the general
    // pop-up: "objectName" for each.
    QStringList ShownReports() {
        QStringList shown;
        for (const char* dialog :
             {"signEndSuccessDialog", "signEndFailDialog", "signSuccessDialog", "signFailDialog"}) {
            QObject* report = Program().findAny(QString::fromLatin1(dialog));
            if (report != nullptr && report->property("visible").toBool())
                shown << QString::fromLatin1(dialog);
        }
        if (PopupShown())
            shown << QStringLiteral("generalPopUp: ") + PopupBody();
        return shown;
    }

    Velna::pdftest::TempDir dir;
    Velna::pdftest::TempDir out;
};

class SignEndsElsewhere : public SignEndNotices, public ::testing::WithParamInterface<Case> {};

TEST_P(SignEndsElsewhere, TheNoticeShowsWhereThePersonIs) {
    const Case& c = GetParam();
    OpenWithFilesToSign(c.subIndex, QString::fromLatin1(c.language), c.format == Format::Xades, dir.path(), c.files);
    ASSERT_FALSE(HasFailure());
    auto& program = Program();
    const char* signButton = SignButton(c.subIndex);
    const QString signingPage = program.pageName();

    // Whatever fails below, the held command goes on once the case ends (the program's end waits).
    const auto letGo = LetHeldCommandGo();
    Type({kSignPin, kSignPin, kSignPin});  // a batch asks for each document
    const bool batchPdf = c.format == Format::Pdf && c.files.size() > 1;
    const QString output = batchPdf ? QString::fromStdString(out.path()) + "/"
                                    : QString::fromStdString(out.file(c.format == Format::Xades ? "a.asics" : "a.pdf"));
    // Where the notice says the signed file or files are, and what Open shows.
    const QString signedPlace = c.format == Format::Pdf && !batchPdf ? output : QString::fromStdString(out.path());
    // The card signs; or, once the PIN was accepted, the key's security environment waits and the
    // signature command that follows is refused (conditions of use not satisfied).
    if (c.end == End::CardRefused) {
        Control().fault("002241B6", "hold");
        Control().fault("002A9E9A", "answer 6985");
    } else {
        Control().fault("002A9E9A", "hold");
    }
    program.click(signButton);
    QFileDialog* dialog = WaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog, {output});
    ASSERT_TRUE(Control().waitHeld(std::chrono::minutes(1))) << "the card was not asked to sign";

    // Away, while the card signs.
    program.click(QString::fromLatin1(c.away));
    ASSERT_TRUE(program.waitFor([&] {
        return program.pageName() != signingPage && program.findAny(signingPage) == nullptr;
    })) << program.pageName().toStdString();
    ASSERT_TRUE(program.waitSettled());
    // The page the menu opens has read the card, or waits for it behind the signature.
    const QString pageThere = program.pageName();
    if (c.end == End::InputDeleted) {
        ASSERT_TRUE(QFile::remove(InFolder(c.deleted)));
    }
    Control().release();

    const QString notice =
        c.end == End::Signed ? QStringLiteral("signEndSuccessDialog") : QStringLiteral("signEndFailDialog");
    ASSERT_TRUE(WaitOpened(notice)) << "no notice; shown: " << ShownReports().join(", ").toStdString();
    ASSERT_TRUE(program.waitIdle());
    if (!pageThere.isEmpty()) {
        EXPECT_EQ(program.pageName(), pageThere) << "the person stays where they are";
    }
    EXPECT_EQ(ShownReports().join(", ").toStdString(), notice.toStdString()) << "one notice, and only it";
    if (c.end != End::Signed) {
        if (*c.text) {
            EXPECT_EQ(program.text("signEndFailTitle").toStdString(), c.title);
            EXPECT_EQ(program.text("signEndFailText").toStdString(), c.text);
        } else {
            EXPECT_TRUE(program.text("signEndFailText").contains(QString::fromLatin1(c.deleted)));
        }
    } else {
        EXPECT_EQ(program.text("signEndSuccessPath"), signedPlace);
        if (*c.title) {
            EXPECT_EQ(program.text("signEndSuccessTitle").toStdString(), c.title);
            EXPECT_EQ(program.text("signEndSuccessText").toStdString(), c.text);
        }
        for (const QString& written : batchPdf ? QStringList{"a_signed.pdf", "b_signed.pdf"} : QStringList{}) {
            EXPECT_EQ(PdfsigVerdicts(out.file(written.toStdString())), std::vector<std::string>{"Signature is Valid."})
                << written.toStdString();
        }
        if (c.format == Format::Pdf && !batchPdf) {
            EXPECT_EQ(PdfsigVerdicts(output.toStdString()), std::vector<std::string>{"Signature is Valid."});
        }
    }
    CheckAndShoot(QStringLiteral("sign-end-%1").arg(c.end == End::Signed ? "signed" : "failed"));

    // Open shows the signed file or its folder; the notice goes, the focus back to the page shown.
    if (c.end == End::Signed) {
        program.click("signEndSuccessOpen");
        ASSERT_TRUE(program.waitFor([&] { return !m_opened.urls.isEmpty(); }));
        EXPECT_EQ(QUrl(m_opened.urls.last()).toLocalFile(), signedPlace);
    } else {
        program.click("signEndFailOk");
    }
    EXPECT_TRUE(program.waitFor([&] { return ShownReports().isEmpty(); })) << ShownReports().join(", ").toStdString();
    QQuickItem* focused = program.window()->activeFocusItem();
    QQuickItem* loader = program.item("pageLoader");
    EXPECT_TRUE(focused == loader || loader->isAncestorOf(focused)) << program.focusedName().toStdString();
    // Told once: nothing more comes once the card work has ended.
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(ShownReports().join(", ").toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, SignEndsElsewhere, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The notice is the signature's own: while the card signs and the person reads the card's identity,
// a card that cannot be read is put into the other reader, whose card event fails (no news of the
// card in use, and no end of the signature). Then the signature ends: signed, or its card is taken
// out. One notice, of that end.
struct OwnEndCase {
    const char* name;
    Format format;
    bool removed;  // the card taken out, else the signature made
    const char* language;
    const char* removedText;
};

void PrintTo(const OwnEndCase& c, std::ostream* out) { *out << c.name; }

const OwnEndCase kOwnEndCases[] = {
    {"XadesSignedAfterAnotherCardError", Format::Xades, false, "en", ""},
    {"PdfSignedAfterAnotherCardError", Format::Pdf, false, "pt", ""},
    {"XadesCardRemovedAfterAnotherCardError", Format::Xades, true, "en", "The card was removed from the reader."},
    {"PdfCardRemovedAfterAnotherCardError", Format::Pdf, true, "fr", "La carte a été retirée du lecteur."},
};

class SignatureOwnEnd : public SignEndNotices, public ::testing::WithParamInterface<OwnEndCase> {
protected:
    // The signature's notices that show.
    QStringList ShownNotices() {
        QStringList shown;
        for (const QString& report : ShownReports()) {
            if (report.startsWith("signEnd"))
                shown << report;
        }
        return shown;
    }
};

TEST_P(SignatureOwnEnd, OnlyItsOwnEndSettlesTheSignature) {
    const OwnEndCase& c = GetParam();
    OpenWithFilesToSign(2, QString::fromLatin1(c.language), c.format == Format::Xades, dir.path(), {"a.pdf"});
    ASSERT_FALSE(HasFailure());
    auto& program = Program();
    const auto letGo = LetHeldCommandGo();
    Type({kSignPin});
    const QString output = QString::fromStdString(out.file(c.format == Format::Xades ? "a.asics" : "a.pdf"));
    Control().fault("002A9E9A", "hold");
    program.click(SignButton(2));
    QFileDialog* dialog = WaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog, {output});
    ASSERT_TRUE(Control().waitHeld(std::chrono::minutes(1))) << "the card was not asked to sign";

    // Card, Identity: its reading waits for the card.
    program.click("mainMenuItem0");
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageCardIdentify"; }));
    ASSERT_TRUE(program.waitSettled());
    // A card put into the other reader that leaves it at its first command: its card event fails.
    // That is the other reader's trouble: the page says nothing of it, and it is no end of the
    // signature either.
    const long eventsBefore = CallBackRegistry::ended();
    ControlOf("Reader A").fault("00A4", "remove");
    ControlOf("Reader A").insert(outside_test::ImageFile("cards/chip1-kal/image.json"));
    const auto otherCardGone = [&] {
        std::string status;
        ControlOf("Reader A").request("status", &status);
        return status.find("card=absent") != std::string::npos;
    };
    ASSERT_TRUE(program.waitFor([&] {
        return otherCardGone() && CallBackRegistry::ended() > eventsBefore && CallBackRegistry::running() == 0;
    }));
    // Whatever the program made of the event reached the window's queue before the event's call ended.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownReports().join(", ").toStdString(), "") << "another reader's failure shows nothing";

    if (c.removed)
        Remove();
    else
        Control().release();
    const QString notice = c.removed ? QStringLiteral("signEndFailDialog") : QStringLiteral("signEndSuccessDialog");
    ASSERT_TRUE(WaitOpened(notice)) << "no notice; shown: " << ShownReports().join(", ").toStdString();
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(ShownNotices().join(", ").toStdString(), notice.toStdString()) << "one notice, and only it";
    if (c.removed) {
        EXPECT_EQ(program.text("signEndFailText").toStdString(), c.removedText);
        EXPECT_FALSE(QFile::exists(output)) << "nothing written";
        // The page's own reports of the removal are not the signature's.
        if (PopupShown()) {
            EXPECT_NE(PopupBody(), program.text("signEndFailText"));
        }
    } else {
        EXPECT_EQ(program.text("signEndSuccessPath").toStdString(),
                  c.format == Format::Xades ? out.path() : output.toStdString());
        if (c.format == Format::Xades) {
            EXPECT_EQ(XmlsecVerdict(output.toStdString(), {"a.pdf"}, out.file("unpacked")), "");
        } else {
            EXPECT_EQ(PdfsigVerdicts(output.toStdString()), std::vector<std::string>{"Signature is Valid."});
        }
        EXPECT_FALSE(PopupShown()) << PopupBody().toStdString();
    }
    CheckAndShoot(QStringLiteral("own-end"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SignatureOwnEnd, ::testing::ValuesIn(kOwnEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace signendselsewhere
