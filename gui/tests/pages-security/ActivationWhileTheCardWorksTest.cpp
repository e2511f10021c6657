// The activation page's unblock waits for the card (the simulated reader holds the command until
// the test lets it go); meanwhile the person opens another menu or another page of the menu. The
// program lives on, its interface writes no warning, the card unblocks the PIN, and the page shows
// the PIN active when the person comes back.
#include "SecurityPagesBench.h"

#include <QScopeGuard>

#include <chrono>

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
    const auto letGo = qScopeGuard([this] {
        try {
            Control("Reader A").request("fault clear");
            Control("Reader A").release();
        } catch (const cardsim::ControlError&) {
            // nothing was held
        }
    });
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

}  // namespace
