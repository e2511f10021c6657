// What the activation pages take for an answer. A card error while the page reads its PIN's tries
// is reported, and the answer that follows, which holds no count, leaves the page as the report
// left it (no "Active", no certificate area). A card put in another reader while the unblock waits
// for the card in the reader in use ends nothing: the page shows the unblock's success.
#include "SecurityPagesBench.h"

#include "gapi/CallBackData.h"
#include "gapi/GAPI.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <chrono>
#include <string>

using namespace securitytest;

namespace {

constexpr const char* kReaderA = "Reader A";

void TypeInto(guitest::GuiProgram& program, const QString& field, const QString& digits) {
    program.click(field);
    for (QChar c : digits)
        program.key(Qt::Key_0 + c.digitValue());
}

// The one-shot faults left on the reader (its status line's "faults=<n>").
int FaultsLeft(cardsim::ControlClient control) {
    std::string status;
    control.request("status", &status);
    const auto at = status.find("faults=");
    return at == std::string::npos ? -1 : std::stoi(status.substr(at + 7));
}

struct TriesErrorCase {
    const char* side;
    int subIndex;
    const char* statusCommand;  // the PIN's status query (VERIFY without data)
    const char* language;
};

void PrintTo(const TriesErrorCase& c, std::ostream* out) { *out << c.side << "_" << c.language; }

const TriesErrorCase kTriesErrors[] = {
    {"auth", 2, "00200081", "en"}, {"sign", 3, "00200082", "en"}, {"auth", 2, "00200081", "pt"},
    {"sign", 3, "00200082", "pt"}, {"auth", 2, "00200081", "fr"}, {"sign", 3, "00200082", "fr"},
};

class ActivationTriesError : public SecurityPageTest, public ::testing::WithParamInterface<TriesErrorCase> {};

TEST_P(ActivationTriesError, ThePageTakesNoCountForAnActivePin) {
    const TriesErrorCase& c = GetParam();
    Insert("chip1-vob", kReaderA);
    auto& program = Open(0, QString::fromLatin1(c.language));
    // Once the card's first event has been handled (it registers the card's certificates, which
    // asks the card the authentication PIN's state too), the card answers the page's query of the
    // PIN's tries with an error.
    const int readers = program.program().gapi().getRetReaderList().size();
    ASSERT_TRUE(
        program.waitFor([&] { return CallBackRegistry::ended() >= readers && CallBackRegistry::running() == 0; }));
    Control(kReaderA).fault(c.statusCommand, "answer 6F00");
    program.dismissPopup();
    program.click(QStringLiteral("subMenuItem%1").arg(c.subIndex));
    ASSERT_TRUE(program.waitFor([&] { return FaultsLeft(Control(kReaderA)) == 0; })) << "the tries were not asked";
    ASSERT_TRUE(program.waitIdle());
    EXPECT_TRUE(PopupShown()) << "the error was not reported";
    EXPECT_EQ(program.text("activationState"), "");
    EXPECT_EQ(program.find("activationCertStatusArea"), nullptr);
    EXPECT_EQ(program.find("activationForm"), nullptr);
    EXPECT_FALSE(program.property("activationBusyIndicator", "running").toBool());
    CheckAndShoot(QStringLiteral("activation-%1-tries-error").arg(c.side));
}

INSTANTIATE_TEST_SUITE_P(SidesAndLanguages, ActivationTriesError, ::testing::ValuesIn(kTriesErrors),
                         [](const auto& info) { return std::string(info.param.side) + "_" + info.param.language; });

TEST_F(SecurityPageTest, ACardPutInAnotherReaderLeavesTheUnblockItsAnswer) {
    Insert("chip1-vob-pins-blocked", kReaderA);
    auto& program = Open(3);
    ASSERT_TRUE(program.waitFor([&] {
        return program.property("activationForm", "visible").toBool() && program.text("activationButton") == "Activate";
    }));
    ASSERT_TRUE(program.waitIdle());
    TypeInto(program, "activationPuk", "87654321");
    TypeInto(program, "activationNewPin", "2468");
    TypeInto(program, "activationNewPinConfirm", "2468");

    // Whatever fails below, the card goes on once the case ends (the program's end waits for it).
    const auto letGo = qScopeGuard([this] {
        try {
            Control(kReaderA).request("fault clear");
            Control(kReaderA).release();
        } catch (const cardsim::ControlError&) {
            // nothing was held
        }
    });
    Control(kReaderA).fault("*", "hold");
    program.click("activationButton");
    ASSERT_TRUE(Control(kReaderA).waitHeld(std::chrono::minutes(1))) << "the unblock asked the card nothing";

    // A card in the PIN pad: its event has reached the program, and what the program made of it
    // reached the window's queue before the event's call ended.
    const long eventsBefore = CallBackRegistry::ended();
    Insert("chip1-vob", kPinPad);
    ASSERT_TRUE(program.waitFor([&] { return CallBackRegistry::ended() > eventsBefore; }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(program.property("activationBusyIndicator", "running").toBool()) << "the page stopped waiting";
    EXPECT_FALSE(PopupShown()) << PopupBody().toStdString();

    Control(kReaderA).release();
    EXPECT_TRUE(program.waitFor([&] {
        return PopupTitle() == "Signature PIN activation" && PopupBody() == "The signature PIN is active.";
    })) << PopupTitle().toStdString()
        << " / " << PopupBody().toStdString();
    EXPECT_FALSE(program.findAny("readerDialog")->property("opened").toBool()) << "the reader choice was asked";
    ClosePopup();
    ASSERT_TRUE(program.waitFor([&] { return program.text("activationState") == "Active"; }))
        << program.text("activationState").toStdString();
    EXPECT_FALSE(program.findAny("readerDialog")->property("opened").toBool()) << "the reader choice was asked";
    program.dismissPopup();
    CheckAndShoot(QStringLiteral("activation-unblocked-beside-another-card"));
}

}  // namespace
