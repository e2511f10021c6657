// A signature that fails after it began to write: the card refuses a signature of a PDF batch
// (69 85), the card is taken out after one or two files, the output folder is deleted while the
// card signs (a PDF batch, at its first file or after it wrote copies, and an ASiC container), or
// deleted and made again at the same path between two files, after which the library signs the
// rest there and reports the batch signed. The failure says its cause in words (no error code) and,
// for a batch, which signed copies it saved (whole and valid, by pdfsig), or that those it wrote
// went with their folder, and which inputs it did not sign: on the advanced page, and in the notice
// shown where the person went meanwhile. Never "Files signed" while a copy it saved has gone.
// The inputs have long names: the failure dialog grows with its text, which stays above its OK.
#include "SignPagesBench.h"
#include "SignedFiles.h"

#include "pdfsign/tests/support/TestFiles.h"

#include <QDir>
#include <QFileDialog>
#include <QQuickItem>
#include <QRegularExpression>

#include <chrono>
#include <string>
#include <vector>

// Named: the test programs' files are compiled together.
namespace batchfailures {

using namespace signtest;

enum class End { CardRefuses, CardRemoved, FolderGone, FolderMadeAgain };

const std::string kLong = "relatorio-anual-de-contas-da-associacao-de-moradores-do-bairro-";

struct Case {
    const char* name;
    bool xades;
    End end;
    int signedBefore;  // the signatures the card makes before the failure
    bool away;         // the person opens Card, Identity while the card signs
    const char* language;
    const char* cause;  // in English ("" for the other languages: no error code there either)
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"CardRefusesTheSecond", false, End::CardRefuses, 1, false, "en", "The card refused the operation."},
    {"CardRefusesTheSecondAway", false, End::CardRefuses, 1, true, "pt", ""},
    {"CardRemovedAfterOne", false, End::CardRemoved, 1, false, "fr", ""},
    {"CardRemovedAfterTwoAway", false, End::CardRemoved, 2, true, "en", "The card was removed from the reader."},
    {"FolderGone", false, End::FolderGone, 0, false, "en", "The folder for the signed files no longer exists."},
    {"FolderGoneAway", false, End::FolderGone, 0, true, "pt", ""},
    {"FolderGoneAfterOne", false, End::FolderGone, 1, false, "en", "The folder for the signed files no longer exists."},
    {"FolderGoneAfterOneAway", false, End::FolderGone, 1, true, "pt", ""},
    {"FolderGoneAfterTwo", false, End::FolderGone, 2, false, "fr", ""},
    {"XadesFolderGone", true, End::FolderGone, 0, false, "fr", ""},
    {"XadesFolderGoneAway", true, End::FolderGone, 0, true, "en", "The folder for the signed files no longer exists."},
    {"FolderMadeAgainAfterOne", false, End::FolderMadeAgain, 1, false, "en",
     "Signed copies are no longer in the folder for the signed files."},
    {"FolderMadeAgainAfterTwo", false, End::FolderMadeAgain, 2, false, "fr", ""},
    {"FolderMadeAgainAfterOneAway", false, End::FolderMadeAgain, 1, true, "pt", ""},
};

class BatchFailures : public SignPageTest, public ::testing::WithParamInterface<Case> {
protected:
    // The lowest point of the text and the top of the dialog's OK, in the window.
    void ExpectTextAboveOk(const QString& text, const QString& ok) {
        QQuickItem* textItem = Program().item(text);
        QQuickItem* okItem = Program().item(ok);
        ASSERT_TRUE(textItem && okItem);
        const qreal bottom = textItem->mapToScene(QPointF(0, textItem->height())).y();
        const qreal used = textItem->mapToScene(QPointF(0, textItem->property("contentHeight").toReal())).y();
        const qreal top = okItem->mapToScene(QPointF(0, 0)).y();
        EXPECT_LE(used, top) << "the text runs under OK";
        EXPECT_LE(bottom, top) << "the text's room runs under OK";
    }

    Velna::pdftest::TempDir dir;
    Velna::pdftest::TempDir out;
};

TEST_P(BatchFailures, SayWhatWasSavedAndWhy) {
    const Case& c = GetParam();
    const std::vector<std::string> names = {kLong + "a.pdf", kLong + "b.pdf", kLong + "c.pdf"};
    OpenWithFilesToSign(2, QString::fromLatin1(c.language), c.xades, dir.path(), names);
    ASSERT_FALSE(HasFailure());
    auto& program = Program();
    const auto letGo = LetHeldCommandGo();
    Type({kSignPin, kSignPin, kSignPin});

    // The output: a folder of its own (the PDF batch's, or the container's), which may go.
    const std::string folder = out.file("signed");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const QString output = QString::fromStdString(c.xades ? folder + "/all.asice" : folder + "/");
    // The first signature command waits while the person leaves, or the one after the copies
    // written while the folder goes (the faults act once each, the first that matches first).
    const bool folderGoes = c.end == End::FolderGone || c.end == End::FolderMadeAgain;
    const bool hold = c.away || folderGoes;
    const std::string holdFault = folderGoes ? "skip " + std::to_string(c.signedBefore) + " hold" : std::string("hold");
    if (hold)
        Control().fault("002A9E9A", holdFault);
    const std::string skip = "skip " + std::to_string(c.signedBefore - (hold ? 1 : 0)) + " ";
    if (c.end == End::CardRefuses)
        Control().fault("002A9E9A", skip + "answer 6985");
    else if (c.end == End::CardRemoved)
        Control().fault("002A9E9A", skip + "remove");
    program.click(SignButton(2));
    QFileDialog* dialog = WaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog, {output});
    if (hold) {
        ASSERT_TRUE(Control().waitHeld(std::chrono::minutes(1))) << "the card was not asked to sign";
    }
    if (c.away) {
        program.click("mainMenuItem0");
        ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageCardIdentify"; }));
        ASSERT_TRUE(program.waitSettled());
    }
    if (folderGoes) {
        ASSERT_TRUE(QDir(QString::fromStdString(folder)).removeRecursively());
    }
    if (c.end == End::FolderMadeAgain) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    }
    if (hold)
        Control().release();

    const QString prefix = c.away ? QStringLiteral("signEnd") : QStringLiteral("sign");
    ASSERT_TRUE(program.waitFor([&] {
        QObject* failure = program.findAny(prefix + "FailDialog");
        return failure != nullptr && failure->property("opened").toBool();
    })) << "no failure"
        << (PopupShown() ? "; the pop-up says: " + PopupBody().toStdString() : std::string());
    ASSERT_TRUE(program.waitIdle());
    // A card taken out is the page's news too (its card is gone), in the general pop-up, which opens
    // over the failure or under it as the two reports came: the person closes what is on top first.
    const bool cardNews = c.end == End::CardRemoved;
    for (int closed = 0; cardNews && closed < 3 && program.topPopup() == "generalPopUp"; ++closed)
        ClosePopup();
    const bool newsUnder = cardNews && PopupShown();
    if (!newsUnder) {
        EXPECT_FALSE(PopupShown()) << PopupBody().toStdString();
    }
    ASSERT_TRUE(program.findAny(prefix + "FailDialog")->property("opened").toBool());
    const QString text = program.text(prefix + "FailText");
    EXPECT_FALSE(text.contains(QRegularExpression("[0-9]{6,}"))) << "an error code: " << text.toStdString();

    // What was written: the first documents' copies, whole and valid; nothing else. With the folder
    // made again, the copies written before went with the old one, and the rest are in the new one.
    QStringList saved;
    QStringList gone;
    QStringList notSigned;
    for (size_t i = 0; i < names.size(); ++i) {
        const QString name = QString::fromStdString(names[i]);
        const QString copy = name.left(name.size() - 4) + "_signed.pdf";
        if (static_cast<int>(i) < c.signedBefore)
            (folderGoes ? gone : saved) << copy;
        else if (c.end == End::FolderMadeAgain)
            saved << copy;
        else
            notSigned << name;
    }
    if (c.end != End::FolderGone) {
        EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden), saved);
        for (const QString& name : saved) {
            EXPECT_EQ(PdfsigVerdicts(folder + "/" + name.toStdString()),
                      std::vector<std::string>{"Signature is Valid."})
                << name.toStdString();
        }
    }
    if (*c.cause) {
        // The first three names of each list, the rest as "…".
        const auto line = [](const QStringList& names, const char* what) {
            return QString(names.size() == 1 ? "Signed copy" : "Signed copies") + what + names.join(", ");
        };
        QStringList lines;
        if (!saved.isEmpty())
            lines << line(saved, " saved: ");
        if (!gone.isEmpty())
            lines << line(gone, " written, but removed with the folder: ");
        if (!lines.isEmpty() && !notSigned.isEmpty())
            lines << "Not signed: " + notSigned.join(", ");
        const QString expected =
            QString::fromLatin1(c.cause) + (lines.isEmpty() ? QString() : "\n\n" + lines.join('\n'));
        EXPECT_EQ(text.toStdString(), expected.toStdString());
    } else {
        const bool wrote = !saved.isEmpty() || !gone.isEmpty();
        for (const QString& name : saved + gone + (wrote ? notSigned : QStringList()))
            EXPECT_TRUE(text.contains(name)) << text.toStdString();
    }
    ExpectTextAboveOk(prefix + "FailText", prefix + "FailOk");
    CheckAndShoot(QStringLiteral("batch-failure"));
    program.click(prefix + "FailOk");
    if (newsUnder) {
        EXPECT_TRUE(program.waitFor([&] { return !program.property(prefix + "FailDialog", "visible").toBool(); }));
        EXPECT_TRUE(program.closePopup()) << "the card's news under the failure";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchFailures, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace batchfailures
