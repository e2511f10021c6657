// The activation pages: a PIN blocked on the card (three wrong PINs typed on the PIN pad, as for a
// new card's PINs) shows the activation form; its fields take digits only, eight at most; the
// activation code and the new PIN unblock the PIN and leave the fields empty.
#include "SecurityPagesBench.h"

#include "gapi/GAPI.h"

#include <QQuickItem>

using namespace securitytest;

namespace {

struct Side {
    const char* name;
    int subIndex;
    const char* page;
    const char* pinTab;
    const char* verifyButton;
    const char* triesText;
    const char* puk;
    const char* popupTitle;
    const char* popupBody;
};
const Side kSides[] = {
    {"auth", 2, "PageAuthenticationActivation", "tabAuthPin", "buttonTestAuth", "triesLeftAuthPin", "12345678",
     "Authentication PIN activation", "The authentication PIN is active."},
    {"sign", 3, "PageSignatureActivation", "tabSignPin", "buttonTestSign", "triesLeftSignPin", "87654321",
     "Signature PIN activation", "The signature PIN is active."},
};

void PrintTo(const Side& side, std::ostream* out) { *out << side.name; }

// Clicks the field and types the characters on the keyboard.
void TypeInto(guitest::GuiProgram& program, const QString& field, const QString& digits) {
    program.click(field);
    for (QChar c : digits)
        program.key(c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A'));
}

// A wrong activation code with a new PIN, given with the activation button.
void GiveWrongCode(guitest::GuiProgram& program) {
    TypeInto(program, "activationPuk", "00000000");
    TypeInto(program, "activationNewPin", "1111");
    TypeInto(program, "activationNewPinConfirm", "1111");
    ASSERT_TRUE(program.property("activationButton", "enabled").toBool());
    program.click("activationButton");
}

class ActivationPage : public SecurityPageTest, public ::testing::WithParamInterface<Side> {
protected:
    void Type(const QString& field, const QString& digits) { TypeInto(Program(), field, digits); }
};

}  // namespace

TEST_P(ActivationPage, ABlockedPinIsUnblockedWithTheActivationCode) {
    const Side side = GetParam();
    Insert("chip1-vob", kPinPad);
    auto& program = Open(1, QStringLiteral("en"), kPinPad);
    program.click(side.pinTab);
    BlockPin(kPinPad, side.verifyButton, side.triesText);
    if (HasFatalFailure())
        return;

    program.click(QStringLiteral("subMenuItem%1").arg(side.subIndex));
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == side.page; }));
    ASSERT_TRUE(program.waitFor([&] { return program.text("activationPukTries") == "Remaining: 5 tries"; }))
        << program.text("activationPukTries").toStdString();
    EXPECT_EQ(program.text("activationState"), "Blocked");
    EXPECT_EQ(program.find("activationCertStatusArea"), nullptr);

    // Letters are refused, a ninth digit too; the button waits for 8 PUK digits and two equal PINs.
    Type("activationPuk", "12ab3456789");
    EXPECT_EQ(program.text("activationPuk"), "12345678");
    Type("activationNewPin", "246");
    Type("activationNewPinConfirm", "246");
    EXPECT_FALSE(program.property("activationButton", "enabled").toBool());
    EXPECT_EQ(program.find("activationPinsDontMatch"), nullptr);
    Type("activationNewPin", "8");
    Type("activationNewPinConfirm", "9");
    EXPECT_NE(program.find("activationPinsDontMatch"), nullptr);
    EXPECT_FALSE(program.property("activationButton", "enabled").toBool());
    CheckAndShoot(QStringLiteral("activation-%1-form").arg(side.name));
    program.click("activationNewPinConfirm");
    program.key(Qt::Key_Backspace);
    program.key(Qt::Key_8);
    EXPECT_EQ(program.find("activationPinsDontMatch"), nullptr);

    // A wrong code given by a double click costs one try: the second click comes while the first
    // unblock waits for the card, and the button takes no click until the answer has come. The
    // card's count, read back after one more wrong code, shows what the double click cost.
    const struct {
        bool twice;
        const char* left;
    } wrongCodes[] = {{true, "Remaining: 4 tries"}, {false, "Remaining: 3 tries"}};
    for (const auto& wrong : wrongCodes) {
        program.click("activationPuk");
        for (int i = 0; i < 8; ++i)
            program.key(Qt::Key_Backspace);
        Type("activationPuk", "00000000");
        if (program.text("activationNewPin").isEmpty()) {
            Type("activationNewPin", "2468");
            Type("activationNewPinConfirm", "2468");
        }
        ASSERT_TRUE(program.property("activationButton", "enabled").toBool());
        if (wrong.twice)
            program.doubleClick("activationButton");
        else
            program.click("activationButton");
        ASSERT_TRUE(program.waitFor([&] {
            if (program.find("generalPopUpOk") != nullptr && program.property("generalPopUp", "opened").toBool())
                program.click("generalPopUpOk");
            return program.waitIdle() && !PopupShown();
        }));
        EXPECT_EQ(program.text("activationPukTries").toStdString(), wrong.left);
    }
    Type("activationNewPin", "2468");
    Type("activationNewPinConfirm", "2468");

    // The card's PUK.
    program.click("activationPuk");
    for (int i = 0; i < 8; ++i)
        program.key(Qt::Key_Backspace);
    EXPECT_FALSE(program.property("activationButton", "enabled").toBool());
    Type("activationPuk", side.puk);
    ASSERT_TRUE(program.property("activationButton", "enabled").toBool());
    program.click("activationButton");
    // The success pop-up; the certificate's status asked next ends in GAPI's generic error in this
    // build, whose pop-up then takes its place.
    EXPECT_TRUE(program.waitFor([&] { return PopupTitle() == side.popupTitle && PopupBody() == side.popupBody; }))
        << PopupTitle().toStdString() << " / " << PopupBody().toStdString();
    // Neither the code nor the new PIN stays in the form.
    for (const char* field : {"activationPuk", "activationNewPin", "activationNewPinConfirm"})
        EXPECT_EQ(program.property(field, "text").toString(), "") << field;
    EXPECT_TRUE(program.waitFor([&] {
        if (program.find("generalPopUpOk") != nullptr && program.property("generalPopUp", "opened").toBool())
            program.click("generalPopUpOk");
        return program.text("activationState") == "Active" && !PopupShown();
    }));
    EXPECT_NE(program.find("activationCertStatusArea"), nullptr);
    CheckAndShoot(QStringLiteral("activation-%1-active").arg(side.name));
}

INSTANTIATE_TEST_SUITE_P(Sides, ActivationPage, ::testing::ValuesIn(kSides),
                         [](const auto& info) { return std::string(info.param.name); });

// An active PIN in each language: the state and the certificate's area.
class ActivationLanguages : public SecurityPageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ActivationLanguages, ActivePinsShowTheCertificateArea) {
    Insert("chip1-vob", kPinPad);
    for (const Side& side : kSides) {
        auto& program = Open(side.subIndex, GetParam(), kPinPad);
        ASSERT_TRUE(program.waitFor([&] { return program.find("activationCertStatusArea") != nullptr; }));
        EXPECT_FALSE(program.text("activationState").isEmpty());
        EXPECT_EQ(program.find("activationForm"), nullptr);
        // The certificate status may end in a report (no revocation service here); closed.
        program.dismissPopup();
        CheckAndShoot(QStringLiteral("activation-%1").arg(side.name));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ActivationLanguages, ::testing::Values("en", "pt", "fr"),
                         [](const auto& info) { return std::string(info.param); });

// The activation code's tries agree with their number in each language: one left on the page, then
// none after a wrong code, on the page and in the pop-up that reports the wrong code (the signature
// side puts the tries on a line of their own).
struct PukTriesWording {
    const char* language;
    const char* one;
    const char* none;
    const char* blocked;
    const char* wrongCode;  // the pop-up's text before the tries
};

void PrintTo(const PukTriesWording& w, std::ostream* out) { *out << w.language; }

class ActivationTriesLanguages : public SecurityPageTest, public ::testing::WithParamInterface<PukTriesWording> {};

TEST_P(ActivationTriesLanguages, AgreeWithTheirNumber) {
    const PukTriesWording& w = GetParam();
    const QString none = QString::fromUtf8(w.none);
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.name);
        Insert("chip1-vob-pins-blocked", "Reader A");
        auto& program = Open(side.subIndex, w.language);
        ASSERT_TRUE(program.waitFor([&] { return program.text("activationPukTries") == QString::fromUtf8(w.one); }))
            << program.text("activationPukTries").toStdString();
        CheckAndShoot(QStringLiteral("activation-%1-one-try").arg(side.name));

        GiveWrongCode(program);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitPopup());
        // The tries stay on one line with their number; the signature side puts them on a line of
        // their own.
        const QStringList lines = PopupBody().replace(QChar(0x2028), '\n').split('\n');
        const QString wrongCode = QString::fromUtf8(w.wrongCode);
        EXPECT_EQ(lines.join(" | "), side.subIndex == 3 ? wrongCode + " | " + none : wrongCode + " " + none);
        CheckAndShoot(QStringLiteral("activation-%1-wrong-code").arg(side.name));
        ClosePopup();
        EXPECT_TRUE(program.waitFor([&] {
            return program.text("activationPukTries") == none + " " + QString::fromUtf8(w.blocked);
        })) << program.text("activationPukTries").toStdString();
        CheckAndShoot(QStringLiteral("activation-%1-no-try").arg(side.name));
        Control("Reader A").remove();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ActivationTriesLanguages,
                         ::testing::Values(PukTriesWording{"en", "Remaining: 1 try", "Remaining: 0 tries", "Blocked",
                                                           "The activation code is wrong."},
                                           PukTriesWording{"pt", "Resta 1 tentativa", "Restam 0 tentativas",
                                                           "Bloqueado", "O código de ativação está errado."},
                                           PukTriesWording{"fr", "Il reste 1 essai", "Il reste 0 essai", "Bloqué",
                                                           "Le code d'activation est erroné."}),
                         [](const auto& info) { return std::string(info.param.language); });

// Without a mouse: Tab and Shift+Tab each go round the PIN's state and the activation form's fields
// and button, and come back where they started.
TEST_F(SecurityPageTest, TabGoesRoundTheActivationFormBothWays) {
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.name);
        Insert("chip1-vob-pins-blocked", "Reader A");
        auto& program = Open(side.subIndex);
        ASSERT_TRUE(program.waitFor([&] { return program.text("activationPukTries") == "Remaining: 1 try"; }))
            << program.text("activationPukTries").toStdString();
        TypeInto(program, "activationPuk", "00000000");
        TypeInto(program, "activationNewPin", "1111");
        TypeInto(program, "activationNewPinConfirm", "1111");
        ASSERT_TRUE(program.property("activationButton", "enabled").toBool());
        ASSERT_EQ(program.focusedName().toStdString(), "activationNewPinConfirm");
        const QStringList round = {"activationButton", "activationStateBox", "activationPuk", "activationNewPin",
                                   "activationNewPinConfirm"};
        EXPECT_EQ(program.tabRound(true).join(", ").toStdString(), round.join(", ").toStdString());
        QStringList back(round.rbegin() + 1, round.rend());
        back << round.last();
        EXPECT_EQ(program.tabRound(false).join(", ").toStdString(), back.join(", ").toStdString());
        CheckAndShoot(QStringLiteral("activation-%1-tab-round").arg(side.name));
        Control("Reader A").remove();
    }
}

// Without a mouse: from where each activation page puts the focus, with its PIN working (the
// state) or blocked (the activation form), each back key goes back to the sub-menu, and keypad
// Enter on the page's entry opens the page again.
struct ActivationStart {
    const char* name;
    Side side;
    const char* card;
    const char* start;
};

void PrintTo(const ActivationStart& s, std::ostream* out) { *out << s.name; }

class ActivationBackKeys : public SecurityPageTest, public ::testing::WithParamInterface<ActivationStart> {};

TEST_P(ActivationBackKeys, GoToTheSubMenu) {
    const ActivationStart& s = GetParam();
    Insert(s.card, "Reader A");
    auto& program = Open(s.side.subIndex);
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == s.side.page; }));
    ASSERT_TRUE(program.waitIdle());
    program.checkBackKeys(s.start);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ActivationBackKeys,
    ::testing::Values(ActivationStart{"Auth", kSides[0], "chip1-vob", "activationStateBox"},
                      ActivationStart{"Sign", kSides[1], "chip1-vob", "activationStateBox"},
                      ActivationStart{"AuthBlocked", kSides[0], "chip1-vob-pins-blocked", "activationStateBox"},
                      ActivationStart{"SignBlocked", kSides[1], "chip1-vob-pins-blocked", "activationStateBox"}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape leaves each field of the activation form (the PIN blocked: the form shows), as it leaves
// the page's other controls; what was typed stays.
class ActivationTextFieldKeys : public SecurityPageTest, public ::testing::WithParamInterface<Side> {};

TEST_P(ActivationTextFieldKeys, EscapeLeavesEachField) {
    const Side& side = GetParam();
    Insert("chip1-vob-pins-blocked", "Reader A");
    auto& program = Open(side.subIndex);
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == side.page; }));
    ASSERT_TRUE(program.waitIdle());
    for (const char* field : {"activationPuk", "activationNewPin", "activationNewPinConfirm"})
        program.checkEscapeLeavesTextField(field);
}

INSTANTIATE_TEST_SUITE_P(Keys, ActivationTextFieldKeys, ::testing::ValuesIn(kSides),
                         [](const auto& info) { return std::string(info.param.name); });

// The plug-in's failures, by GAPI's code, as each page words them.
TEST_F(SecurityPageTest, CertificateActivationFailuresNameTheirCause) {
    struct Failure {
        int subIndex;
        int code;
        const char* body;
    };
    const Failure failures[] = {
        {2, GAPI::PluginFailed,
         "Authentication certificate activation failed / The identity service plug-in failed. Error code: 1"
         "The operation failed with an unexpected error."},
        {2, GAPI::PluginTimeout,
         "Authentication certificate activation failed / The activation service did not answer correctly. Error code: 5"
         "The operation failed with an unexpected error."},
        {2, GAPI::AuthPinBlocked,
         "Authentication certificate activation failed / The certificate could not be activated. Error code: 9"
         "The operation failed with an unexpected error."},
        {3, GAPI::AuthPinBlocked,
         "Signature certificate activation failed / The authentication PIN is blocked. Error code: 9"},
        {3, GAPI::CardAccessError,
         "Signature certificate activation failed / The card could not be read. Error code: 7"
         "The operation failed with an unexpected error."},
    };
    Insert("chip1-vob", kPinPad);
    int page = -1;
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.code);
        if (page != failure.subIndex) {
            page = failure.subIndex;
            Open(page, QStringLiteral("en"), kPinPad);
            ASSERT_TRUE(Program().waitFor([&] { return Program().find("activationCertStatusArea") != nullptr; }));
            Program().dismissPopup();
        }
        emit Program().program().gapi().signalCertActivationFail(failure.code);
        ASSERT_TRUE(WaitPopup());
        // The body's line break read back as text is left out.
        QString body = PopupBody();
        body.remove(QChar(0x2028)).remove(QChar('\n'));
        EXPECT_EQ((PopupTitle() + " / " + body).toStdString(), failure.body);
        ClosePopup();
    }
}

// A card whose PINs are blocked and whose PUKs have one try left: a wrong activation code uses it
// up, and the button says that the side is blocked. Another card whose PUK has tries again (the
// same card put in afresh) enables the form, and the button says what it does again.
TEST_F(SecurityPageTest, APukWithTriesAgainGivesTheActivationButtonItsTextBack) {
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.name);
        Insert("chip1-vob-pins-blocked", "Reader A");
        auto& program = Open(side.subIndex);
        ASSERT_TRUE(program.waitFor([&] { return program.text("activationPukTries") == "Remaining: 1 try"; }))
            << program.text("activationPukTries").toStdString();
        EXPECT_EQ(program.text("activationButton"), "Activate");

        GiveWrongCode(program);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitPopup());
        ClosePopup();
        ASSERT_TRUE(program.waitFor([&] { return program.text("activationPukTries") == "Remaining: 0 tries Blocked"; }))
            << program.text("activationPukTries").toStdString();
        EXPECT_EQ(program.text("activationButton"), "Blocked");
        EXPECT_FALSE(program.property("activationButton", "enabled").toBool());
        CheckAndShoot(QStringLiteral("activation-%1-puk-blocked").arg(side.name));

        Control("Reader A").remove();
        ASSERT_TRUE(WaitPopup());
        ClosePopup();
        Insert("chip1-vob-pins-blocked", "Reader A");
        ASSERT_TRUE(program.waitFor([&] {
            if (program.find("generalPopUpOk") != nullptr && program.property("generalPopUp", "opened").toBool())
                program.click("generalPopUpOk");
            return program.text("activationPukTries") == "Remaining: 1 try" && !PopupShown();
        })) << program.text("activationPukTries").toStdString();
        EXPECT_EQ(program.text("activationButton"), "Activate");
        TypeInto(program, "activationPuk", side.puk);
        TypeInto(program, "activationNewPin", "1111");
        TypeInto(program, "activationNewPinConfirm", "1111");
        EXPECT_TRUE(program.property("activationButton", "enabled").toBool());
        EXPECT_EQ(program.text("activationButton"), "Activate");
        CheckAndShoot(QStringLiteral("activation-%1-puk-again").arg(side.name));
        Control("Reader A").remove();
    }
}
