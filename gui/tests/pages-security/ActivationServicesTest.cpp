// The activation pages end to end with a new card whose certificates are suspended: the PIN,
// blocked as on a card not yet activated, unblocked with the activation code of the holder's
// letter and given a new value, which the PIN pad's keypad then takes; the certificate activated
// through the plug-in against the agency's stand-in, after which the revocation services report it
// good. The activation code and the new PIN leave their fields once used and when the page goes.
#include "SecurityPagesServices.h"

#include "OutsideBench.h"

#include <QQuickItem>
#include <QTimer>

#include <memory>

using namespace securitytest;

namespace {

constexpr const char* kSuspendedCard = "chip1-vob-suspended";
constexpr const char* kSecretFields[] = {"activationPuk", "activationNewPin", "activationNewPinConfirm"};

struct Side {
    const char* name;
    int subIndex;
    const char* pinTab;
    const char* verifyButton;
    const char* triesText;
    const char* puk;
    const char* newPin;
    // Typed on the keypad for the activation: the mutual TLS and the challenge's signature.
    std::vector<std::string> keypad;
    const char* pinTitle;
    const char* certTitle;
    const char* certBody;
};
const Side kSides[] = {
    {"auth",
     2,
     "tabAuthPin",
     "buttonTestAuth",
     "triesLeftAuthPin",
     "12345678",
     "2468",
     {"2468", outside_test::SIGN_PIN, "2468"},
     "Authentication PIN activation",
     "Authentication certificate",
     "The authentication certificate was activated."},
    {"sign",
     3,
     "tabSignPin",
     "buttonTestSign",
     "triesLeftSignPin",
     "87654321",
     "97531",
     {outside_test::AUTH_PIN, "97531", outside_test::AUTH_PIN},
     "Signature PIN activation",
     "Signature certificate",
     "The signature certificate was activated."},
};

void PrintTo(const Side& side, std::ostream* out) { *out << side.name; }

class ActivationServices : public SecurityServicesTest {
protected:
    void Type(const char* field, const QString& digits) {
        Program().click(field);
        for (QChar c : digits)
            Program().key(Qt::Key_0 + c.digitValue());
    }
    void FillForm(const Side& side, const char* puk) {
        Type("activationPuk", puk);
        Type("activationNewPin", side.newPin);
        Type("activationNewPinConfirm", side.newPin);
    }
    // The card's PIN blocked on the PIN codes page, then the side's activation page with its form.
    void BlockAndOpenActivation(const Side& side) {
        auto& program = Open(1, QStringLiteral("en"), kPinPad);
        program.click(side.pinTab);
        BlockPin(kPinPad, side.verifyButton, side.triesText);
        if (HasFatalFailure())
            return;
        OpenActivation(side);
    }
    void OpenActivation(const Side& side) {
        auto& program = Program();
        program.click(QStringLiteral("subMenuItem%1").arg(side.subIndex));
        ASSERT_TRUE(program.waitFor([&] { return program.find("activationPuk") != nullptr; }));
        ASSERT_TRUE(program.waitFor([&] { return program.text("activationPukTries").startsWith("Remaining:"); }));
        // The page's own readings of the card (the PIN's tries) may still move the focus or hold
        // the button: the user types once the page has settled.
        ASSERT_TRUE(program.waitIdle());
    }
    // Waits until the filled form's button takes the click; else says what each field holds (its
    // length only: they are secrets).
    void WaitActivationButton() {
        auto& program = Program();
        ASSERT_TRUE(program.waitFor([&] { return program.property("activationButton", "enabled").toBool(); })) << [&] {
            std::string lengths;
            for (const char* field : kSecretFields)
                lengths += std::string(field) + ": " +
                           std::to_string(program.property(field, "text").toString().size()) + " characters; ";
            return lengths;
        }();
    }
    void ExpectFieldsEmpty(const char* when) {
        for (const char* field : kSecretFields)
            EXPECT_EQ(Program().property(field, "text").toString(), "") << field << " " << when;
    }
    // Closes the pop-ups that show until the condition holds.
    bool WaitClosingPopups(const std::function<bool()>& condition) {
        auto& program = Program();
        return program.waitFor([&] {
            if (program.find("generalPopUpOk") != nullptr && program.property("generalPopUp", "opened").toBool())
                program.click("generalPopUpOk");
            return condition() && !PopupShown();
        });
    }
};

class ActivationSides : public ActivationServices, public ::testing::WithParamInterface<Side> {};

}  // namespace

TEST_P(ActivationSides, ASuspendedCardBecomesActive) {
    const Side side = GetParam();
    // Statuses are not kept: the one asked after the activation is the responder's new answer.
    KeepStatusesFor(0);
    JurnTest::AgencyStandIn& agency = StartStandIn(kSuspendedCard);
    InsertCardOf(pki, kSuspendedCard, kPinPad);
    BlockAndOpenActivation(side);
    if (HasFatalFailure())
        return;
    auto& program = Program();
    EXPECT_EQ(program.text("activationState"), "Blocked");

    // The code of the letter and the new PIN.
    FillForm(side, side.puk);
    WaitActivationButton();
    if (HasFatalFailure())
        return;
    program.click("activationButton");
    ASSERT_TRUE(program.waitFor([&] { return PopupTitle() == side.pinTitle; })) << PopupTitle().toStdString();
    ExpectFieldsEmpty("once used");
    ClosePopup();

    // The PIN is active; its certificate, suspended, offers its activation.
    ASSERT_TRUE(WaitClosingPopups([&] { return program.find("activationCertBox") != nullptr; }));
    EXPECT_EQ(program.text("activationState"), "Active");
    EXPECT_EQ(program.text("activationCertStatus"), "Suspended");
    EXPECT_EQ(program.find("activationPluginNotice"), nullptr);
    EXPECT_TRUE(program.property("activationCertButton", "enabled").toBool());
    CheckAndShoot(QStringLiteral("activation-%1-suspended").arg(side.name));

    // The agency activates it with the card's signature of its challenge, the new PIN on the
    // keypad; the CA then lifts the hold.
    services.LiftHoldWhen(kSuspendedCard, [&agency] { return agency.LastSignatureGood(); });
    Keypad(side.keypad);
    program.click("activationCertButton");
    ASSERT_TRUE(program.waitFor([&] { return PopupTitle() == side.certTitle; }))
        << PopupTitle().toStdString() << " / " << PopupBody().toStdString();
    EXPECT_EQ(PopupBody(), side.certBody);
    EXPECT_TRUE(agency.LastSignatureGood());
    CheckAndShoot(QStringLiteral("activation-%1-cert-activated").arg(side.name));
    ClosePopup();
    Control(kPinPad).request("keypad clear");

    // Good now; the button stays disabled until the next card event.
    EXPECT_TRUE(program.waitFor([&] { return program.text("activationCertStatus") == "Valid"; }))
        << program.text("activationCertStatus").toStdString();
    EXPECT_EQ(program.find("activationCertBox"), nullptr);
    EXPECT_FALSE(program.property("activationCertButton", "enabled").toBool());
}

INSTANTIATE_TEST_SUITE_P(Sides, ActivationSides, ::testing::ValuesIn(kSides),
                         [](const auto& info) { return std::string(info.param.name); });

// The activation code and the new PIN are emptied from their fields after a wrong code, when the
// user leaves the page with them typed (before the page goes), and after the unblock.
TEST_F(ActivationServices, TheCodeAndTheNewPinLeaveTheirFields) {
    const Side& side = kSides[1];
    Insert("chip1-vob", kPinPad);
    BlockAndOpenActivation(side);
    if (HasFatalFailure())
        return;
    auto& program = Program();

    FillForm(side, "11112222");
    // The card layer may report the wrong code in a dialog of its own while the unblock holds
    // the page: it is answered as the user would.
    QTimer answerer;
    answerer.setInterval(50);
    QObject::connect(&answerer, &QTimer::timeout, [this] { AnswerBadPinDialogs("cancelButton"); });
    answerer.start();
    WaitActivationButton();
    if (HasFatalFailure())
        return;
    program.click("activationButton");
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupTitle(), side.pinTitle);
    EXPECT_EQ(program.text("activationPukTries"), "Remaining: 4 tries");
    ExpectFieldsEmpty("after a wrong code");
    ClosePopup();

    // Typed, then the user goes to another page: each field is emptied before it goes, and the
    // page comes back with empty fields.
    FillForm(side, side.puk);
    std::vector<std::unique_ptr<TextRecorder>> recorders;
    for (const char* field : kSecretFields) {
        ASSERT_FALSE(program.property(field, "text").toString().isEmpty()) << field;
        recorders.push_back(std::make_unique<TextRecorder>(program.require(field)));
    }
    program.click("subMenuItem1");
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageSecurityPinCodes"; }));
    for (size_t i = 0; i < recorders.size(); ++i)
        EXPECT_EQ(recorders[i]->texts, QStringList{""}) << kSecretFields[i];
    OpenActivation(side);
    if (HasFatalFailure())
        return;
    ExpectFieldsEmpty("on the page opened again");

    // Used: the PIN is unblocked and nothing stays.
    FillForm(side, side.puk);
    WaitActivationButton();
    if (HasFatalFailure())
        return;
    program.click("activationButton");
    ASSERT_TRUE(program.waitFor([&] { return PopupBody() == "The signature PIN is active."; }))
        << PopupBody().toStdString();
    ExpectFieldsEmpty("once used");
    ClosePopup();
}
