#pragma once
// What the security pages' cases share: the bench's readers emptied around each case, a card put
// in a reader before the program starts, and the way to one of the security pages through the menus.
#include "GuiHarness.h"

#include "control/bench.h"

#include <memory>
#include <string>

namespace securitytest {

// The simulated PIN-pad reader.
constexpr const char* kPinPad = "PinPad B";

constexpr const char* kSecurityMenu = "mainMenuItem3";

class SecurityPageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    cardsim::ControlClient Control(const std::string& readerPart);
    void Insert(const std::string& card, const std::string& readerPart);

    // Starts the program in the language, on its home page.
    guitest::GuiProgram& Start(const QString& language = QStringLiteral("en"));
    // Starts the program in the language, with the reader chosen as in the reader dialog when
    // given, and opens the security menu's page at subIndex.
    guitest::GuiProgram& Open(int subIndex, const QString& language = QStringLiteral("en"),
                              const std::string& readerPart = "");
    guitest::GuiProgram& Program() { return *m_program; }

    // The general pop-up's title and body while it shows ("" when it does not).
    bool WaitPopup();
    // Shown, or still fading (its modal shade takes the clicks until then).
    bool PopupShown();
    QString PopupTitle();
    QString PopupBody();
    void ClosePopup();
    // Answers the card layer's wrong-PIN dialogs that show with the button, as the user does;
    // true when one was answered. Call it inside a wait.
    bool AnswerBadPinDialogs(const char* button);
    int badPinDialogs = 0;
    // A wrong PIN verified from the PIN codes page, typed on the reader's keypad: the wrong-PIN
    // dialog given up and each pop-up closed, until the tries text reads `after`.
    void WrongPin(const std::string& readerPart, const char* verifyButton, const char* triesText, const QString& after);
    // Blocks a PIN from the PIN codes page with three wrong PINs; the tries text reads down to the
    // block.
    void BlockPin(const std::string& readerPart, const char* verifyButton, const char* triesText);

    // Whether no busy indicator that has stopped is still fading out.
    bool SpinnersStill();
    // No raw key nor cut text on the window; a screenshot with the given name, once the pop-up
    // and the busy indicators have ended their fading.
    void CheckAndShoot(const QString& name);

private:
    cardsim::Bench m_bench = cardsim::Bench::fromEnvironment();
    std::unique_ptr<guitest::GuiProgram> m_program;
};

}  // namespace securitytest
