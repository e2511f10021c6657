// The certificates page: the card's chain as a tree, the details of the certificate chosen with the
// mouse, collapsing a branch, and the chain error, in each language.
#include "SecurityPagesBench.h"

#include "gapi/GAPI.h"

#include <QFont>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QVariantMap>

#include <utility>

using namespace securitytest;

namespace {

struct Wording {
    const char* language;
    const char* signLabel;  // before the signature certificate's owner
    const char* authLabel;
    const char* revoked;
    const char* suspended;
    const char* valid;
};
const Wording kWording[] = {
    {"en", "[ Signature ] ", "[ Authentication ] ", "Revoked", "Suspended", "Valid"},
    {"pt", "[ Assinatura ] ", "[ Autenticação ] ", "Revogado", "Suspenso", "Válido"},
    {"fr", "[ Signature ] ", "[ Authentification ] ", "Révoqué", "Suspendu", "Valide"},
};

class CertificatesPage : public SecurityPageTest, public ::testing::WithParamInterface<Wording> {};

QVariantMap Certificate(const QString& owner, const QString& issuer, const QString& label = QString(),
                        int status = 6 /* valid */) {
    return QVariantMap{{"OwnerName", owner},          {"IssuerName", issuer}, {"ValidityBegin", "01/02/2024"},
                       {"ValidityEnd", "01/02/2034"}, {"KeyLength", 3072},    {"Status", status},
                       {"LabelName", label}};
}

// The chain as GAPI hands it over: a test card's three levels, or a production card's four.
QVariantMap Chain(int levels) {
    QVariantMap chain{{"levelCount", levels}};
    const QString root = levels == 4 ? "Torlanda Root CA 2" : "Test Root CA";
    if (levels == 4)
        chain["level3"] = Certificate(root, root);
    chain["level2"] = Certificate("Citizen Policy CA", levels == 4 ? root : "Citizen Policy CA");
    chain["level1"] = Certificate("Citizen CA 7", "Citizen Policy CA");
    chain["level0"] = Certificate("ANA MARIA SILVA", "Citizen CA 7", "CITIZEN AUTHENTICATION CERTIFICATE", 2);
    chain["levelB0"] = Certificate("ANA MARIA SILVA", "Citizen CA 7", "CITIZEN SIGNATURE CERTIFICATE", 1);
    return chain;
}

void Hand(guitest::GuiProgram& program, const QVariantMap& chain) {
    emit program.program().gapi().signalCertificatesChanged(chain);
}

}  // namespace

// A test card's chain has three levels: root, citizen CA, then the two card certificates side by
// side. The signature certificate is chosen at first; a click on another node shows its details.
TEST_P(CertificatesPage, ShowsTheChainAndTheDetailsOfTheNodeClicked) {
    const Wording wording = GetParam();
    Insert("chip1-vob", "Reader A");
    auto& program = Open(0, wording.language);
    ASSERT_EQ(program.pageName().toStdString(), "PageSecurityCertificates");
    Hand(program, Chain(3));
    ASSERT_TRUE(program.waitFor([&] { return !program.text("certEntity").isEmpty(); }));

    // Root, CA, and the two leaves; no fourth level on a test card.
    for (const char* level :
         {"accordionNode_level2", "accordionNode_level1", "accordionNode_level0", "accordionNode_levelB0"})
        EXPECT_NE(program.find(level), nullptr) << level;
    EXPECT_EQ(program.find("accordionNode_level3"), nullptr);
    EXPECT_EQ(program.text("accordionNode_levelB0"), QString(wording.signLabel) + "ANA MARIA SILVA");
    EXPECT_EQ(program.text("accordionNode_level0"), QString(wording.authLabel) + "ANA MARIA SILVA");

    // The signature certificate is the chosen one, shown in blue and bold.
    EXPECT_EQ(program.text("certEntity"), program.text("accordionNode_levelB0"));
    EXPECT_TRUE(program.property("accordionNode_levelB0", "font").value<QFont>().bold());
    EXPECT_FALSE(program.property("accordionNode_level0", "font").value<QFont>().bold());
    EXPECT_EQ(program.text("certIssuer"), "Citizen CA 7");
    EXPECT_EQ(program.text("certValidFrom"), "01/02/2024");
    EXPECT_EQ(program.text("certValidUntil"), "01/02/2034");
    EXPECT_EQ(program.text("certKeySize"), "3072");
    EXPECT_EQ(program.text("certStatus"), wording.revoked);
    CheckAndShoot("certificates");

    program.click("accordionNode_level0");
    EXPECT_TRUE(program.waitFor([&] { return program.text("certStatus") == wording.suspended; }));
    EXPECT_EQ(program.text("certEntity"), program.text("accordionNode_level0"));
    EXPECT_TRUE(program.property("accordionNode_level0", "font").value<QFont>().bold());
    EXPECT_FALSE(program.property("accordionNode_levelB0", "font").value<QFont>().bold());

    program.click("accordionNode_level2");
    EXPECT_TRUE(program.waitFor([&] { return program.text("certEntity") == "Citizen Policy CA"; }));
    EXPECT_EQ(program.text("certIssuer"), "Citizen Policy CA");
    EXPECT_EQ(program.text("certStatus"), wording.valid);

    // The CA's caret folds its two leaves away and opens them again.
    program.click("accordionCaret_level1");
    EXPECT_TRUE(program.waitFor([&] { return program.find("accordionNode_level0") == nullptr; }));
    EXPECT_EQ(program.find("accordionNode_levelB0"), nullptr);
    CheckAndShoot("certificates-folded");
    program.click("accordionCaret_level1");
    EXPECT_TRUE(program.waitFor([&] { return program.find("accordionNode_levelB0") != nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(Languages, CertificatesPage, ::testing::ValuesIn(kWording),
                         [](const auto& info) { return std::string(info.param.language); });

// A production card's four levels: the signature certificate three levels below the root.
TEST_F(SecurityPageTest, CertificatesOfAFourLevelChain) {
    Insert("chip1-vob", "Reader A");
    auto& program = Open(0);
    Hand(program, Chain(4));
    ASSERT_TRUE(program.waitFor([&] { return !program.text("certEntity").isEmpty(); }));
    EXPECT_EQ(program.text("accordionNode_level3"), "Torlanda Root CA 2");
    EXPECT_EQ(program.text("certEntity"), "[ Signature ] ANA MARIA SILVA");
    const QQuickItem* root = program.item("accordionNode_level3");
    const QQuickItem* leaf = program.item("accordionNode_levelB0");
    EXPECT_EQ(leaf->mapToScene(QPointF()).x() - root->mapToScene(QPointF()).x(), 3 * 20);
    CheckAndShoot("certificates-four-levels");
}

// A chain of another length, or a failed reading, ends in the chain error with an empty tree and
// the focus back on the sub-menu.
TEST_F(SecurityPageTest, CertificatesChainErrors) {
    Insert("chip1-vob", "Reader A");
    auto& program = Open(0);
    for (int failure = 0; failure < 3; ++failure) {
        SCOPED_TRACE(failure);
        Hand(program, Chain(3));
        ASSERT_TRUE(program.waitFor([&] { return program.find("accordionNode_levelB0") != nullptr; }));
        if (failure == 0)
            Hand(program, QVariantMap{{"levelCount", 2}});
        else if (failure == 1)
            Hand(program, QVariantMap{{"levelCount", 5}});
        else
            emit program.program().gapi().signalCertificatesFail();
        ASSERT_TRUE(WaitPopup());
        EXPECT_EQ(PopupTitle(), "Error");
        EXPECT_EQ(PopupBody(), "The certificate chain of the card could not be read.");
        EXPECT_EQ(program.find("accordionNode_levelB0"), nullptr);
        EXPECT_TRUE(program.text("certEntity").isEmpty());
        if (failure == 0)
            CheckAndShoot("certificates-chain-error");
        ClosePopup();
        EXPECT_TRUE(program.waitFor([&] {
            auto* list = program.item("subMenuList");
            return list && list->hasActiveFocus();
        }));
    }
}

// The card taken out: the event is reported and the tree and details emptied.
TEST_F(SecurityPageTest, CertificatesCardRemoved) {
    Insert("chip1-vob", "Reader A");
    auto& program = Open(0);
    Hand(program, Chain(3));
    ASSERT_TRUE(program.waitFor([&] { return !program.text("certEntity").isEmpty(); }));
    Control("Reader A").remove();
    ASSERT_TRUE(program.waitFor([&] { return PopupTitle() == "Card reading"; })) << PopupTitle().toStdString();
    EXPECT_EQ(PopupBody(), "The card was removed from the reader.");
    EXPECT_EQ(program.find("accordionNode_levelB0"), nullptr);
    EXPECT_TRUE(program.text("certEntity").isEmpty());
    ClosePopup();
}

// A card whose certificates' subjects are HTML mark-up (a bold tag, a picture from the network): the
// tree shows the owner's name as the certificate holds it, every character drawn, nothing fetched.
TEST_F(SecurityPageTest, MarkupInTheOwnersNameShowsAsText) {
    const QString owner = QStringLiteral("<b>Lia</b> <img src=\"http://127.0.0.1:9/p.png\">Reis");
    Insert("chip1-vob-markup", "Reader A");
    for (const Wording& wording : kWording) {
        SCOPED_TRACE(wording.language);
        auto& program = Open(0, wording.language);
        ASSERT_EQ(program.pageName().toStdString(), "PageSecurityCertificates");
        ASSERT_TRUE(program.waitFor([&] { return program.find("accordionNode_levelB0") != nullptr; }));
        for (const auto& [node, label] : {std::pair{"accordionNode_levelB0", wording.signLabel},
                                          std::pair{"accordionNode_level0", wording.authLabel}}) {
            SCOPED_TRACE(node);
            EXPECT_EQ(program.text(node), QString(label) + owner);
            // Drawn as text, the mark-up is as wide as its characters; as rich text it would vanish.
            QQuickItem* text = program.item(node);
            const QFontMetricsF metrics(text->property("font").value<QFont>());
            EXPECT_NEAR(text->implicitWidth(), metrics.horizontalAdvance(program.text(node)), 2.0);
        }
        EXPECT_EQ(program.text("certEntity"), QString(wording.signLabel) + owner);
        CheckAndShoot("certificates-markup");
    }
}

// The tree without a mouse: Tab goes from the details into the tree at its first node, Shift+Tab at
// its last; Up and Down go from node to node, Space, Return and Enter choose the node; past the last
// node Tab goes back to the details; Escape leaves for the sub-menu.
TEST_F(SecurityPageTest, TheTreeByKeyboard) {
    Insert("chip1-vob", "Reader A");
    auto& program = Open(0);
    // The sub-menu holds the focus; Return opens the page from it, which gives the details the focus.
    ASSERT_TRUE(program.property("subMenuList", "activeFocus").toBool());
    program.key(Qt::Key_Return);
    ASSERT_TRUE(program.waitFor([&] { return program.property("certEntityBox", "activeFocus").toBool(); }));
    const auto focused = [&](const char* row) {
        return program.waitFor([&] { return program.property(row, "activeFocus").toBool(); });
    };
    const auto chosen = [&](const char* node) {
        return program.waitFor([&] { return program.text("certEntity") == program.text(node); });
    };

    // Tab from the details enters the tree at its first node, the root; the arrows move along it
    // and Space, Return or Enter choose the focused certificate.
    program.key(Qt::Key_Tab);
    EXPECT_TRUE(focused("accordionRow_level2"));
    program.key(Qt::Key_Up);  // the root is the first node: the focus stays there
    EXPECT_TRUE(focused("accordionRow_level2"));
    program.key(Qt::Key_Down);
    EXPECT_TRUE(focused("accordionRow_level1"));
    program.key(Qt::Key_Space);
    EXPECT_TRUE(chosen("accordionNode_level1"));
    CheckAndShoot("certificates-keyboard");
    program.key(Qt::Key_Down);
    EXPECT_TRUE(focused("accordionRow_level0"));
    program.key(Qt::Key_Return);
    EXPECT_TRUE(chosen("accordionNode_level0"));
    program.key(Qt::Key_Down);
    EXPECT_TRUE(focused("accordionRow_levelB0"));
    program.key(Qt::Key_Enter);
    EXPECT_TRUE(chosen("accordionNode_levelB0"));

    // From the last node Tab goes back to the details, and Shift+Tab from there to the last node.
    program.key(Qt::Key_Tab);
    EXPECT_TRUE(program.waitFor([&] { return program.property("certEntityBox", "activeFocus").toBool(); }));
    program.key(Qt::Key_Backtab);
    EXPECT_TRUE(focused("accordionRow_levelB0"));

    program.key(Qt::Key_Escape);
    EXPECT_TRUE(program.waitFor([&] { return program.property("subMenuList", "activeFocus").toBool(); }));
}
