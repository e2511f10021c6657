// The activation page's unblock waits for the card (the simulated reader holds the command until
// the test lets it go); meanwhile the person opens another menu or another page of the menu. The
// program lives on, its interface writes no warning, the card unblocks the PIN, and the page shows
// the PIN active when the person comes back. The other activation page, shown while an unblock
// runs, starts no second PIN operation: it says why and keeps what was typed.
#include "SecurityPagesBench.h"

#include "eidlib.h"
#include "gapi/GAPI.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <chrono>
#include <string>
#include <vector>

using namespace securitytest;

namespace {

constexpr int kSignatureActivation = 3;
constexpr const char* kSignPuk = "87654321";

struct Case {
    const char* name;
    const char* click;     // what the person clicks while the card works
    const char* pageThen;  // the page that click shows
};

const Case kCases[] = {
    {"Menu", "mainMenuItem0", "PageCardIdentify"},
    {"SubMenu", "subMenuItem1", "PageSecurityPinCodes"},
};

void TypeInto(guitest::GuiProgram& program, const QString& field, const QString& digits) {
    program.click(field);
    for (QChar c : digits)
        program.key(Qt::Key_0 + c.digitValue());
}

// Clears the reader's faults and lets a held command go on.
void LetGo(cardsim::ControlClient control) {
    try {
        control.request("fault clear");
        control.release();
    } catch (const cardsim::ControlError&) {
        // nothing was held
    }
}

class ActivationWhileTheCardWorks : public SecurityPageTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ActivationWhileTheCardWorks, TheUnblockEndsAndThePageShowsIt) {
    const Case c = GetParam();
    Insert("chip1-vob-pins-blocked", "Reader A");
    auto& program = Open(kSignatureActivation);
    ASSERT_TRUE(program.waitFor([&] {
        return program.property("activationForm", "visible").toBool() && program.text("activationButton") == "Activate";
    }));
    ASSERT_TRUE(program.waitIdle());
    TypeInto(program, "activationPuk", kSignPuk);
    TypeInto(program, "activationNewPin", "2468");
    TypeInto(program, "activationNewPinConfirm", "2468");
    ASSERT_TRUE(program.property("activationButton", "enabled").toBool());

    guitest::QmlWarnings warnings;
    // Whatever fails below, the card goes on once the case ends (the program's end waits for it).
    const auto letGo = qScopeGuard([this] { LetGo(Control("Reader A")); });
    Control("Reader A").fault("*", "hold");
    program.click("activationButton");
    ASSERT_TRUE(Control("Reader A").waitHeld(std::chrono::minutes(1))) << "the unblock asked the card nothing";
    EXPECT_TRUE(program.property("activationBusyIndicator", "running").toBool()) << "the page shows that it waits";
    EXPECT_FALSE(program.property("activationButton", "enabled").toBool()) << "no second unblock meanwhile";

    program.click(c.click);
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == c.pageThen; })) << program.pageName().toStdString();
    Control("Reader A").release();
    ASSERT_TRUE(program.waitIdle());
    program.dismissPopup();
    EXPECT_EQ(warnings.lines().join('\n').toStdString(), "");

    // Back on the activation page: the PIN is active, with its full tries.
    program.click("mainMenuItem3");
    ASSERT_TRUE(program.waitSettled());
    program.click(QStringLiteral("subMenuItem%1").arg(kSignatureActivation));
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageSignatureActivation"; }));
    ASSERT_TRUE(program.waitFor([&] { return program.text("activationState") == "Active"; }))
        << program.text("activationState").toStdString();
    EXPECT_EQ(program.find("activationForm"), nullptr);
    program.dismissPopup();
    program.click("subMenuItem1");
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageSecurityPinCodes"; }));
    program.click("tabSignPin");
    ASSERT_TRUE(program.waitFor([&] { return program.text("triesLeftSignPin").contains(" 3 "); }))
        << program.text("triesLeftSignPin").toStdString();
    EXPECT_EQ(warnings.lines().join('\n').toStdString(), "");
    CheckAndShoot(QStringLiteral("activation-after-the-wait-%1").arg(c.name));
}

INSTANTIATE_TEST_SUITE_P(Cases, ActivationWhileTheCardWorks, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The new message in each language.
struct Wording {
    const char* language;
    const char* otherOperationRuns;
};

void PrintTo(const Wording& w, std::ostream* out) { *out << w.language; }

class AnotherPinOperationRuns : public SecurityPageTest, public ::testing::WithParamInterface<Wording> {};

// What a field holds.
QString Typed(guitest::GuiProgram& program, const char* field) { return program.property(field, "text").toString(); }

// The program runs one PIN operation at a time. The signature PIN's activation page shows the PIN
// blocked when the authentication PIN's unblock starts (as its page asks it) and waits for the
// card; the person types the code and a new PIN and presses Activate: the page says that another
// PIN operation runs and keeps what was typed, and the card is asked nothing. Once the first
// unblock has ended, the same press unblocks the signature PIN. (A person meets this when the page
// read the card between the steps of the other unblock, each of which holds the card; the test
// starts that unblock through GAPI's call once the page shows, as the other page does.)
TEST_P(AnotherPinOperationRuns, TheOtherActivationPageSaysSoAndKeepsWhatWasTyped) {
    const Wording& w = GetParam();
    Insert("chip1-vob-pins-blocked", "Reader A");
    auto& program = Open(kSignatureActivation, QString::fromLatin1(w.language));
    ASSERT_TRUE(program.waitFor([&] {
        return program.property("activationForm", "visible").toBool() &&
               !program.text("activationPukTries").isEmpty() &&
               !program.property("activationBusyIndicator", "running").toBool();
    }));
    ASSERT_TRUE(program.waitIdle());
    const QString blocked = program.text("activationState");

    guitest::QmlWarnings warnings;
    // Whatever fails below, the card goes on once the case ends (the program's end waits for it).
    const auto letGo = qScopeGuard([this] { LetGo(Control("Reader A")); });
    // The authentication PIN's unblock; its own command (after the code's verification) waits.
    Control("Reader A").fault("002C", "hold");
    program.program().gapi().unlockPIN(QStringLiteral("12345678"), QStringLiteral("1357"), Velna::QUARN_Pin::AUTH_PIN,
                                       true);
    ASSERT_TRUE(Control("Reader A").waitHeld(std::chrono::minutes(1))) << "the unblock asked the card nothing";

    TypeInto(program, "activationPuk", kSignPuk);
    TypeInto(program, "activationNewPin", "2468");
    TypeInto(program, "activationNewPinConfirm", "2468");
    Control("Reader A").clearLog();
    program.click("activationButton");
    ASSERT_TRUE(WaitPopup()) << "the press said nothing";
    EXPECT_EQ(PopupBody().toStdString(), w.otherOperationRuns);
    CheckAndShoot("activation-other-pin-operation-runs");
    ClosePopup();
    EXPECT_EQ(Typed(program, "activationPuk").toStdString(), kSignPuk);
    EXPECT_EQ(Typed(program, "activationNewPin").toStdString(), "2468");
    EXPECT_EQ(Typed(program, "activationNewPinConfirm").toStdString(), "2468");
    EXPECT_EQ(program.text("activationState"), blocked);

    // The first unblock ends. The refused press sent nothing to the card: neither the signature
    // PUK's verification nor the signature PIN's unblock. (While the card holds the first unblock's
    // command nothing else can reach it; a press that ran all the same would reach it now.)
    Control("Reader A").release();
    ASSERT_TRUE(program.waitIdle());
    QCoreApplication::sendPostedEvents();
    for (const std::string& line : Control("Reader A").log()) {
        EXPECT_NE(line.rfind("apdu 0020008408", 0), 0u) << line;
        EXPECT_NE(line.rfind("apdu 002C0282", 0), 0u) << line;
    }

    // Then the same press unblocks the signature PIN.
    ASSERT_TRUE(program.property("activationButton", "enabled").toBool());
    program.click("activationButton");
    const QString active = QCoreApplication::translate("PageSignatureActivation", "STR_SIGNATURE_ACTIVE");
    EXPECT_TRUE(program.waitFor([&] {
        if (program.find("generalPopUpOk") != nullptr && program.property("generalPopUp", "opened").toBool())
            program.click("generalPopUpOk");
        return program.text("activationState") == active && !PopupShown();
    })) << program.text("activationState").toStdString();
    for (const char* field : {"activationPuk", "activationNewPin", "activationNewPinConfirm"})
        EXPECT_EQ(Typed(program, field), "") << field;
    EXPECT_EQ(warnings.lines().join('\n').toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AnotherPinOperationRuns,
    ::testing::Values(
        Wording{"en", "Another PIN operation is still running. Try again once it has ended."},
        Wording{"pt", "Outra operação com PIN ainda está em curso. Tente de novo quando terminar."},
        Wording{"fr", "Une autre opération sur un PIN est encore en cours. Réessayez lorsqu'elle sera terminée."}),
    [](const auto& info) { return std::string(info.param.language); });

}  // namespace
