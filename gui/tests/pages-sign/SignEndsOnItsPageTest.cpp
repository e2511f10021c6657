// A signature that the card stops while the person stays on its page: the card taken out, or
// swapped for another, while the reader's keypad waits for the signature PIN; or the card refusing
// the signature command (69 85) and staying in the reader. The page tells the signature's end in
// its own failure dialog, once, with what a batch wrote: the card's news (a removal, a new card)
// keeps its own pop-up and replaces nothing. A card still in the reader leaves Sign usable.
#include "SignPagesBench.h"
#include "SignedFiles.h"

#include "gapi/GAPI.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <chrono>
#include <string>
#include <vector>

// Named: the test programs' files are compiled together.
namespace signendsonitspage {

using namespace signtest;

// The texts the cases read, in each language.
struct Texts {
    const char* language;
    const char* failed;   // the failure's title
    const char* removed;  // the card's removal: the signature's cause and the card's news
    const char* changed;  // the card's news of another card
    const char* refused;  // the card's refusal
};

const Texts kTexts[] = {
    {"en", "Signature failed", "The card was removed from the reader.",
     "The card in the reader changed. Reading it again.", "The card refused the operation."},
    {"pt", "Falha na assinatura", "O cartão foi retirado do leitor.", "O cartão no leitor mudou. A ler de novo.",
     "O cartão recusou a operação."},
    {"fr", "Échec de la signature", "La carte a été retirée du lecteur.",
     "La carte du lecteur a changé. Nouvelle lecture.", "La carte a refusé l'opération."},
};

const Texts& TextsIn(const std::string& language) {
    for (const Texts& texts : kTexts) {
        if (language == texts.language)
            return texts;
    }
    return kTexts[0];
}

class SignEndOnItsPage : public SignPageTest {
protected:
    // The program in the language on the signature page with the card read and the first PDFs of
    // a.pdf, b.pdf and c.pdf added.
    void OpenWithPdfs(int subIndex, const char* language, size_t files) {
        std::vector<std::string> names = {"a.pdf", "b.pdf", "c.pdf"};
        names.resize(files);
        OpenWithFilesToSign(subIndex, QString::fromLatin1(language), false, dir.path(), names);
    }

    // Chooses the output of the signature the sign button started: the folder of a PDF batch, else
    // the file.
    QString ChooseOutput(size_t files) {
        QFileDialog* dialog = WaitFileDialog();
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr)
            return {};
        const QString output =
            files > 1 ? QString::fromStdString(out.path()) + "/" : QString::fromStdString(out.file("a_signed.pdf"));
        Choose(dialog, {output});
        return output;
    }

    // Once the page has told the signature's failure and its card work has ended: the failure's
    // title and text, and the general pop-up's body (the card's news; "" when none), each pop-up
    // closed as a person closes what shows on top.
    struct Told {
        QString title;
        QString text;
        QString news;
    };
    Told TakeReports() {
        auto& program = Program();
        Told told;
        EXPECT_TRUE(program.waitFor([&] { return program.property("signFailDialog", "opened").toBool(); }))
            << "no failure" << (PopupShown() ? "; the pop-up says: " + PopupBody().toStdString() : std::string());
        EXPECT_TRUE(program.waitIdle());
        if (!program.property("signFailDialog", "opened").toBool())
            return told;
        told.title = program.text("signFailTitle");
        told.text = program.text("signFailText");
        if (PopupShown())
            told.news = PopupBody();
        return told;
    }

    // Closes what shows, the top first; true once nothing does.
    bool CloseAll() {
        auto& program = Program();
        for (int closed = 0; closed < 4; ++closed) {
            const QString top = program.topPopup();
            if (top == "generalPopUp")
                ClosePopup();
            else if (top == "signFailDialog")
                program.click("signFailOk");
            else if (top.isEmpty())
                break;
            program.waitFor([&] { return program.topPopup() != top; }, 5000);
        }
        return program.waitFor([&] { return program.topPopup().isEmpty() && !PopupShown(); });
    }

    QStringList Written() { return QDir(QString::fromStdString(out.path())).entryList(QDir::Files | QDir::Hidden); }

    Velna::pdftest::TempDir dir;
    Velna::pdftest::TempDir out;
};

// The card taken out (or swapped for another) while the keypad waits for the PIN.
struct CardGoneCase {
    const char* name;
    int subIndex;  // 1 simple, 2 advanced
    size_t files;
    bool swapped;
    const char* language;
};

void PrintTo(const CardGoneCase& c, std::ostream* out) { *out << c.name; }

const CardGoneCase kCardGoneCases[] = {
    {"AdvancedBatchRemoved", 2, 3, false, "en"}, {"AdvancedOneRemoved", 2, 1, false, "pt"},
    {"AdvancedBatchSwapped", 2, 3, true, "fr"},  {"AdvancedOneSwapped", 2, 1, true, "en"},
    {"SimpleRemoved", 1, 1, false, "fr"},        {"SimpleSwapped", 1, 1, true, "pt"},
};

class CardGoneWhileThePinWaits : public SignEndOnItsPage, public ::testing::WithParamInterface<CardGoneCase> {};

TEST_P(CardGoneWhileThePinWaits, TheSignaturesFailureIsToldBesideTheCardsNews) {
    const CardGoneCase& c = GetParam();
    const Texts& texts = TextsIn(c.language);
    OpenWithPdfs(c.subIndex, c.language, c.files);
    ASSERT_FALSE(HasFailure());
    auto& program = Program();
    const auto letGo = LetHeldCommandGo();
    // No PIN typed: the reader's keypad waits for it.
    program.click(SignButton(c.subIndex));
    ChooseOutput(c.files);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(Control().waitKeypad(std::chrono::minutes(1))) << "the signature asked for no PIN";

    Remove();
    if (c.swapped)
        Insert("chip1-kal");
    // The reports closed as a person closes what shows on top, until the card work has ended (and
    // a new card was read): each opening of the signature's failure, and the card's news.
    const QString page = program.pageName();
    const char* signButton = SignButton(c.subIndex);
    QStringList failures;
    QStringList news;
    bool failureOpen = false;
    QString lastNews;
    const auto note = [&] {
        const bool open = program.property("signFailDialog", "opened").toBool();
        if (open && !failureOpen) {
            if (failures.isEmpty())
                CheckAndShoot(QStringLiteral("card-%1-failure").arg(c.swapped ? "swapped" : "removed"));
            failures << program.text("signFailTitle") + ": " + program.text("signFailText");
        }
        failureOpen = open;
        const QString body = PopupShown() && !PopupBody().isEmpty() ? PopupTitle() + ": " + PopupBody() : QString();
        if (!body.isEmpty() && body != lastNews)
            news << body;
        lastNews = body;
    };
    const bool ended = program.waitFor([&] {
        note();
        const QString top = program.topPopup();
        if (top == "signFailDialog" && failureOpen)
            program.click("signFailOk");
        else if (top == "generalPopUp" && program.property("generalPopUp", "opened").toBool())
            program.click("generalPopUpOk");
        const bool quiet = program.topPopup().isEmpty() && !PopupShown() &&
                           program.program().gapi().runningCardTasks() == 0 &&
                           !program.property(page, "signing").toBool();
        const bool newCard = !c.swapped || (news.join('\n').contains(QString::fromUtf8(texts.changed)) &&
                                            program.property(signButton, "enabled").toBool());
        return !failures.isEmpty() && quiet && newCard;
    });
    EXPECT_TRUE(ended) << "failures: " << failures.join(" | ").toStdString()
                       << "; news: " << news.join(" | ").toStdString();
    ASSERT_TRUE(program.waitIdle());
    note();
    // Told once, in the failure's own dialog, as the card's removal: also where the keypad's request
    // failed before pcscd had seen the card leave.
    const std::string removal = std::string(texts.failed) + ": " + texts.removed;
    EXPECT_EQ(failures.join(" | ").toStdString(), removal);
    EXPECT_FALSE(news.join('\n').contains(QString::fromUtf8(texts.failed))) << news.join(" | ").toStdString();
    EXPECT_FALSE(program.property("signFailDialog", "visible").toBool());
    EXPECT_EQ(Written(), QStringList()) << "nothing written";
    if (c.swapped) {
        // Sign goes on with the new card.
        EXPECT_TRUE(WaitCardRead());
        EXPECT_TRUE(program.property(signButton, "enabled").toBool());
    } else {
        EXPECT_FALSE(program.property(signButton, "enabled").toBool()) << "no card to sign with";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CardGoneWhileThePinWaits, ::testing::ValuesIn(kCardGoneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The card refuses a signature command and stays in the reader.
struct RefusedCase {
    const char* name;
    int subIndex;
    size_t files;
    int signedBefore;  // the signatures the card makes before it refuses one
    const char* language;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

const RefusedCase kRefusedCases[] = {
    {"AdvancedBatchTheFirst", 2, 3, 0, "en"},
    {"AdvancedBatchTheSecond", 2, 3, 1, "pt"},
    {"AdvancedOne", 2, 1, 0, "fr"},
    {"Simple", 1, 1, 0, "en"},
};

class CardRefusesTheSignature : public SignEndOnItsPage, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CardRefusesTheSignature, SignStaysUsable) {
    const RefusedCase& c = GetParam();
    const Texts& texts = TextsIn(c.language);
    OpenWithPdfs(c.subIndex, c.language, c.files);
    ASSERT_FALSE(HasFailure());
    auto& program = Program();
    const auto letGo = LetHeldCommandGo();
    Type({kSignPin, kSignPin, kSignPin});
    Control().fault("002A9E9A", "skip " + std::to_string(c.signedBefore) + " answer 6985");
    program.click(SignButton(c.subIndex));
    ChooseOutput(c.files);
    ASSERT_FALSE(HasFailure());

    const Told told = TakeReports();
    EXPECT_EQ(told.title.toStdString(), texts.failed);
    EXPECT_TRUE(told.text.startsWith(QString::fromUtf8(texts.refused))) << told.text.toStdString();
    if (c.signedBefore > 0) {
        EXPECT_TRUE(told.text.contains("a_signed.pdf")) << told.text.toStdString();
    }
    EXPECT_EQ(told.news.toStdString(), "") << "the card has no news";
    EXPECT_EQ(Written(), c.signedBefore > 0 ? QStringList{"a_signed.pdf"} : QStringList());
    CheckAndShoot(QStringLiteral("card-refused-failure"));
    ASSERT_TRUE(CloseAll());

    // The card is still there: Sign asks for the output again.
    const char* signButton = SignButton(c.subIndex);
    ASSERT_TRUE(program.waitFor([&] { return program.property(signButton, "enabled").toBool(); }))
        << "Sign stays grey with the card in the reader";
    program.click(signButton);
    QFileDialog* dialog = WaitFileDialog();
    ASSERT_NE(dialog, nullptr) << "Sign asked for no output";
    dialog->reject();
}

INSTANTIATE_TEST_SUITE_P(Cases, CardRefusesTheSignature, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace signendsonitspage
