// The activation pages in a program whose folder holds no plug-in (started in the plug-in's folder
// with that folder on the library search path, where it must not be looked for), with a card whose
// certificates the revocation services report suspended.
#include "SecurityPagesServices.h"

#include "gapi/GAPI.h"

#include <QDir>
#include <QFileInfo>

using namespace securitytest;

namespace {

struct Wording {
    const char* language;
    const char* suspended;
    const char* valid;
};
const Wording kWording[] = {{"en", "Suspended", "Valid"}, {"pt", "Suspenso", "Válido"}, {"fr", "Suspendu", "Valide"}};

}  // namespace

// The notice with the agency's site and the support address shows in place of the activation
// button, on both pages. A valid status then (as GAPI sends it) takes the notice away.
TEST_F(SecurityServicesTest, SuspendedCertificateWithoutThePluginShowsTheNotice) {
    ASSERT_TRUE(QFileInfo::exists(QDir::current().filePath("libjurn-nonfree-plugin.so")))
        << "the plug-in lies in the working folder, where it must not be looked for";
    InsertCardOf(pki, "chip1-vob-suspended", kPinPad);
    for (const Wording& wording : kWording) {
        for (int subIndex : {2, 3}) {
            SCOPED_TRACE(std::string(wording.language) + " page " + std::to_string(subIndex));
            auto& program = Open(subIndex, wording.language, kPinPad);
            ASSERT_FALSE(program.program().gapi().isPluginLoaded());
            ASSERT_TRUE(program.waitFor([&] { return program.find("activationPluginNotice") != nullptr; }));
            EXPECT_EQ(program.text("activationCertStatus"), wording.suspended);
            EXPECT_EQ(program.find("activationCertBox"), nullptr);
            EXPECT_FALSE(PopupShown()) << PopupTitle().toStdString();
            EXPECT_TRUE(program.plainText("activationPluginError").contains("https://www.hoxan.gov.tl"));
            EXPECT_TRUE(program.plainText("activationPluginSupport").contains("apoio.titular@hoxan.gov.tl"));
            CheckAndShoot(QStringLiteral("activation-%1-plugin-notice").arg(subIndex == 2 ? "auth" : "sign"));
            // Without a mouse: Tab and Shift+Tab go round the state and the notice's links.
            program.checkTabRounds(
                "activationStateBox",
                {"activationPluginErrorLink", "activationPluginSupportLink", "activationStateBox"}, {},
                "activationPluginSupportLink",
                QStringLiteral("activation-%1-plugin-notice-tab").arg(subIndex == 2 ? "auth" : "sign"));
        }
    }
    auto& program = Program();
    emit program.program().gapi().signalCertStatusChanged(6 /* valid */, 1 /* signature */);
    ASSERT_TRUE(program.waitFor([&] { return program.find("activationPluginNotice") == nullptr; }));
    EXPECT_EQ(program.text("activationCertStatus"), "Valide");
}

// The card-holder attributes page without the plug-in: the request is not offered and the page
// says why; the keyboard goes to the notice's links, and Tab and Shift+Tab round them.
TEST_F(SecurityServicesTest, AttributesPageWithoutThePluginSaysSo) {
    InsertCardOf(pki, "chip1-vob-suspended", kPinPad);
    auto& program = Open(0, QStringLiteral("en"), kPinPad);
    // Opened from its sub-menu entry: the page moves the focus into itself once the card is read.
    ASSERT_TRUE(program.openFromSubMenu("mainMenuItem1", 0, "PageHOXANAttributes"));
    program.dismissPopup();
    EXPECT_NE(program.find("rectPluginFail"), nullptr);
    EXPECT_FALSE(program.property("loadAttributesButton", "enabled").toBool());
    CheckAndShoot(QStringLiteral("attributes-without-plugin"));
    program.checkTabRounds("pluginFailLink", {"pluginSupportLink", "pluginFailLink"}, {}, "pluginSupportLink",
                           "attributes-without-plugin-tab");
}
