/*
 * Drives the GUI program against simulated card readers for the security page tests. A test
 * inserts a card through a reader's control client, then opens the program on a page, and from
 * there clicks, waits and reads texts through the one program held in m_program. The helpers use
 * that pointer unchecked, so the program must be started before pop-ups, dialogs or spinners are
 * asked about. Waiting is done by polling a condition, which may itself answer dialogs on the way.
 */
#include "SecurityPagesBench.h"

#include "OutsideBench.h"

#include "gapi/GAPI.h"

#include <QAbstractButton>
#include <QApplication>
#include <QQuickItem>
#include <QWidget>

namespace securitytest {

using guitest::GuiProgram;
using guitest::StartSettings;

void SecurityPageTest::SetUp() { m_bench.reset(); }

void SecurityPageTest::TearDown() {
    m_program.reset();
    m_bench.reset();
}

cardsim::ControlClient SecurityPageTest::Control(const std::string& readerPart) {
    return m_bench.control(m_bench.reader(readerPart));
}

void SecurityPageTest::Insert(const std::string& card, const std::string& readerPart) {
    Control(readerPart).insert(outside_test::ImageFile("cards/" + card + "/image.json"));
}

// Ends any program already running, so a reference returned by an earlier call is no longer valid.
GuiProgram& SecurityPageTest::Start(const QString& language) {
    StartSettings start;
    start.language = language;
    start.animations = false;
    // The program before ends first: its end releases the SDK and starts it anew, which the next
    // one's card events would not outlive.
    m_program.reset();
    m_program = std::make_unique<GuiProgram>(QStringList{}, start);
    return *m_program;
}

// Sub-menu entry 0 is the page the menu opens on, so only other indexes need a click; 1 clicks
// subMenuItem1. An empty readerPart leaves the program's own choice of reader.
GuiProgram& SecurityPageTest::Open(int subIndex, const QString& language, const std::string& readerPart) {
    Start(language);
    if (!readerPart.empty()) {
        GAPI& gapi = m_program->program().gapi();
        const QVariantList readers = gapi.getRetReaderList();
        // Runs before the menu click, so that the first card reading already uses this reader.
        // With several matching names the last one stays selected; with none the choice is
        // unchanged.
        for (int i = 0; i < readers.size(); ++i) {
            if (readers[i].toString().contains(QString::fromStdString(readerPart)))
                gapi.setReaderByUser(static_cast<ulong>(i));
        }
    }
    m_program->click(kSecurityMenu);
    EXPECT_TRUE(m_program->waitSettled());
    // The menu opens on the certificates page, which reads the card's chain: it ends in the
    // details of the signature certificate, or in a pop-up (no card, a chain that cannot be
    // read), which the user closes.
    EXPECT_TRUE(m_program->waitFor([this] {
        return (m_program->find(QStringLiteral("certEntity")) != nullptr &&
                !m_program->text(QStringLiteral("certEntity")).isEmpty()) ||
               (m_program->find(QStringLiteral("generalPopUpTitle")) != nullptr &&
                m_program->property(QStringLiteral("generalPopUp"), "opened").toBool());
    }));
    // Left open, this pop-up would pass for the result of the test's own operation.
    if (PopupShown())
        ClosePopup();
    if (subIndex != 0) {
        m_program->click(QStringLiteral("subMenuItem%1").arg(subIndex));
        EXPECT_TRUE(m_program->waitSettled());
    }
    return *m_program;
}

bool SecurityPageTest::PopupShown() { return m_program->popupShown(); }

bool SecurityPageTest::WaitPopup() {
    return m_program->waitFor([this] {
        return m_program->find(QStringLiteral("generalPopUpTitle")) != nullptr &&
               m_program->property(QStringLiteral("generalPopUp"), "opened").toBool();
    });
}

// Empty when no pop-up exists, so failure messages can call it at any time.
QString SecurityPageTest::PopupTitle() {
    return m_program->find(QStringLiteral("generalPopUpTitle")) ? m_program->text(QStringLiteral("generalPopUpTitle"))
                                                                : QString();
}

QString SecurityPageTest::PopupBody() {
    return m_program->find(QStringLiteral("generalPopUpBodyText"))
               ? m_program->plainText(QStringLiteral("generalPopUpBodyText"))
               : QString();
}

void SecurityPageTest::ClosePopup() { m_program->closePopup(); }

// Made to be called on each poll of a wait, as the dialog may come at any moment. A dialog without
// the named button gets its okButton instead. Each answer adds to badPinDialogs, which a test can
// compare with 0.
bool SecurityPageTest::AnswerBadPinDialogs(const char* button) {
    bool answered = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->objectName() != "dlgWndBadPIN")
            continue;
        auto* answer = window->findChild<QAbstractButton*>(button);
        if (answer == nullptr)
            answer = window->findChild<QAbstractButton*>("okButton");
        if (answer != nullptr && answer->isVisible()) {
            ++badPinDialogs;
            answered = true;
            answer->click();
        }
    }
    return answered;
}

// Spends one try and waits until the page shows the text given in after. The assertions return
// from this function only, so callers check HasFatalFailure before going on.
void SecurityPageTest::WrongPin(const std::string& readerPart, const char* verifyButton, const char* triesText,
                                const QString& after) {
    GuiProgram& program = *m_program;
    ASSERT_TRUE(program.waitFor([&] { return program.property(verifyButton, "enabled").toBool(); }));
    // Queued before the click, so the entry is ready when the PIN pad asks.
    Control(readerPart).keypad({"99999999"});
    program.click(verifyButton);
    ASSERT_TRUE(program.waitFor([&] {
        AnswerBadPinDialogs("cancelButton");
        // The pop-up is closed within the poll, and the wait ends only once it has gone and the
        // tries text is right.
        if (program.find(QStringLiteral("generalPopUpOk")) != nullptr &&
            program.property(QStringLiteral("generalPopUp"), "opened").toBool())
            program.click(QStringLiteral("generalPopUpOk"));
        return program.text(triesText) == after && !PopupShown();
    })) << program.text(triesText).toStdString();
}

// Needs the English page and a PIN with all three tries: the texts go from 2 tries to 1 to
// blocked.
void SecurityPageTest::BlockPin(const std::string& readerPart, const char* verifyButton, const char* triesText) {
    for (const char* left : {"Remaining: 2 tries", "Remaining: 1 try", "The PIN is blocked."}) {
        WrongPin(readerPart, verifyButton, triesText, QString::fromLatin1(left));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

bool SecurityPageTest::SpinnersStill() {
    for (const char* name : {"certificatesBusyIndicator", "pinBusyIndicator", "activationBusyIndicator"}) {
        QObject* indicator = m_program->find(QString::fromLatin1(name));
        // A running indicator does not count as unsettled; only one that has stopped with opacity
        // still above 0 does.
        if (indicator == nullptr || indicator->property("running").toBool())
            continue;
        // Stopped, but still fading out.
        auto* content = indicator->property("contentItem").value<QQuickItem*>();
        if (content != nullptr && content->opacity() > 0)
            return false;
    }
    return true;
}

void SecurityPageTest::CheckAndShoot(const QString& name) {
    // The pop-up fully shown, the stopped busy indicators gone.
    EXPECT_TRUE(m_program->waitFor([this] {
        return SpinnersStill() && (!PopupShown() || m_program->property("generalPopUp", "opacity").toDouble() == 1.0);
    }));
    // An expectation, not an assertion, so the screenshot is taken even when a text is faulty.
    EXPECT_EQ(m_program->faultyTexts(), QStringList{}) << name.toStdString();
    m_program->screenshot(name);
}

}  // namespace securitytest
