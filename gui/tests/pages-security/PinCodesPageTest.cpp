// The PIN codes page with the card in a PIN-pad reader: the PINs come from the reader's keypad, as
// a person types them there; the page only shows tries left and results. In a reader without a
// keypad, the card layer's PIN dialogs ask; a second press while an operation runs starts none.
#include "SecurityPagesBench.h"

#include "gapi/GAPI.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

using namespace securitytest;

namespace {

struct PinTab {
    const char* name;
    const char* tab;
    const char* triesText;
    const char* verifyButton;
    const char* changeButton;
    const char* rightPin;
};
const PinTab kAuth{"auth", "tabAuthPin", "triesLeftAuthPin", "buttonTestAuth", "buttonModifyAuth", "1234"};
const PinTab kSign{"sign", "tabSignPin", "triesLeftSignPin", "buttonTestSign", "buttonModifySign", "123456"};

struct PinCase {
    const char* name;
    PinTab pin;
    bool change;                      // change, else verify
    std::vector<std::string> keypad;  // "" stands for the tab's right PIN
    const char* popupTitle;           // "" when no pop-up shows
    const char* popupBody;
    const char* triesAfter;
};

const PinCase kCases[] = {
    {"VerifyAuthRight", kAuth, false, {""}, "PIN verification", "The PIN is correct.", "Remaining: 3 tries"},
    {"VerifySignRight", kSign, false, {""}, "PIN verification", "The PIN is correct.", "Remaining: 3 tries"},
    // The card layer's wrong-PIN dialog comes first; the user gives up there.
    {"VerifyAuthWrong", kAuth, false, {"9999"}, "Error", "The PIN entry was cancelled.", "Remaining: 2 tries"},
    {"VerifySignCancelled", kSign, false, {"cancel"}, "Error", "The PIN entry was cancelled.", "Remaining: 3 tries"},
    {"ChangeAuthRight", kAuth, true, {"", "4321", "4321"}, "Change PIN", "The PIN was changed.", "Remaining: 3 tries"},
    {"ChangeSignWrong",
     kSign,
     true,
     {"999999", "654321", "654321"},
     "Error",
     "The PIN entry was cancelled.",
     "Remaining: 2 tries"},
    {"ChangeAuthCancelled", kAuth, true, {"cancel"}, "Error", "The PIN entry was cancelled.", "Remaining: 3 tries"},
    // The PIN pad's own refusals (64 02, 64 03) are named; the card saw nothing.
    {"ChangeAuthConfirmationDiffers",
     kAuth,
     true,
     {"", "4321", "4322"},
     "Error",
     "The new PIN and its confirmation differ.",
     "Remaining: 3 tries"},
    {"ChangeSignNewPinTooShort",
     kSign,
     true,
     {"", "12", "12"},
     "Error",
     "The PIN entered has too few or too many digits.",
     "Remaining: 3 tries"},
};

// Opens the PIN codes page with the card in a PIN-pad reader and types on its keypad.
class PinCodesOnAPinPad : public SecurityPageTest {
protected:
    // Opens the page on the tab, its tries read.
    guitest::GuiProgram& OpenTab(const PinTab& pin, const std::string& reader = kPinPad) {
        Insert("chip1-vob", reader);
        auto& program = Open(1, QStringLiteral("en"), reader);
        EXPECT_EQ(program.pageName().toStdString(), "PageSecurityPinCodes");
        program.click(pin.tab);
        EXPECT_TRUE(program.waitFor([&] {
            return program.text(pin.triesText) == "Remaining: 3 tries" &&
                   program.property(pin.verifyButton, "enabled").toBool();
        })) << program.text(pin.triesText).toStdString();
        return program;
    }

    // Types the entries on the keypad for the button's PIN-pad operation and clicks the button.
    void PressWithKeypad(const char* button, const std::vector<std::string>& entries,
                         const std::string& reader = kPinPad) {
        Control(reader).keypad(entries);
        Program().click(button);
    }
};

class PinCodesPage : public PinCodesOnAPinPad, public ::testing::WithParamInterface<PinCase> {};

}  // namespace

TEST_P(PinCodesPage, ShowsTheResultAndTheTriesLeft) {
    const PinCase& c = GetParam();
    auto& program = OpenTab(c.pin);
    std::vector<std::string> entries = c.keypad;
    for (std::string& entry : entries) {
        if (entry.empty())
            entry = c.pin.rightPin;
    }
    PressWithKeypad(c.change ? c.pin.changeButton : c.pin.verifyButton, entries);
    if (*c.popupTitle) {
        ASSERT_TRUE(program.waitFor([&] {
            AnswerBadPinDialogs("cancelButton");
            return program.find("generalPopUpTitle") != nullptr;
        }));
        EXPECT_EQ(PopupTitle(), c.popupTitle);
        EXPECT_EQ(PopupBody(), c.popupBody);
        CheckAndShoot(QStringLiteral("pin-%1").arg(c.name));
        ClosePopup();
    }
    EXPECT_TRUE(program.waitFor([&] {
        return program.text(c.pin.triesText) == c.triesAfter &&
               !program.property("pinBusyIndicator", "running").toBool();
    })) << program.text(c.pin.triesText).toStdString();
    EXPECT_EQ(program.find("generalPopUpTitle"), nullptr) << PopupTitle().toStdString();
    // A wrong or cancelled PIN leaves both buttons usable.
    EXPECT_TRUE(program.property(c.pin.verifyButton, "enabled").toBool());
    EXPECT_TRUE(program.property(c.pin.changeButton, "enabled").toBool());
}

INSTANTIATE_TEST_SUITE_P(Pins, PinCodesPage, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The PIN's result in the general pop-up has the keyboard on the pop-up's OK: each key that presses
// a button closes it, Space as well as Return and keypad Enter.
struct PopUpKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const PopUpKey& k, std::ostream* out) { *out << k.name; }

class PinResultPopUpKeys : public PinCodesOnAPinPad, public ::testing::WithParamInterface<PopUpKey> {};

TEST_P(PinResultPopUpKeys, CloseIt) {
    auto& program = OpenTab(kAuth);
    PressWithKeypad(kAuth.verifyButton, {kAuth.rightPin});
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupTitle(), "PIN verification");
    EXPECT_EQ(PopupBody(), "The PIN is correct.");
    EXPECT_EQ(program.focusedName().toStdString(), "generalPopUpOk");
    program.key(GetParam().key, GetParam().modifiers);
    // A guard against waiting for ever: the pop-up's fading out takes a fraction of a second.
    EXPECT_TRUE(program.waitFor([&] { return !PopupShown(); }, 20000)) << "the pop-up stays open";
}

INSTANTIATE_TEST_SUITE_P(Keys, PinResultPopUpKeys,
                         ::testing::Values(PopUpKey{"Space", Qt::Key_Space, Qt::NoModifier},
                                           PopUpKey{"Return", Qt::Key_Return, Qt::NoModifier},
                                           PopUpKey{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

// The card layer's PIN dialog that shows (dlgWndAskPIN, dlgWndAskPINs), or null.
QWidget* ShownPinDialog() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName().startsWith(QLatin1String("dlgWndAskPIN")))
            return window;
    }
    return nullptr;
}

// A second press of a PIN button while its operation runs (the card slowed): a double click, or
// Return again on the focused button once the PIN dialog has closed.
struct SecondPressCase {
    const char* name;
    bool change;                       // change, else verify
    bool byKey;                        // Return on the focused button, else a double click
    std::vector<const char*> entries;  // what the PIN dialog's fields get, in order
    const char* command;               // the operation's command to the card
    const char* popupTitle;
    const char* popupBody;
};

const SecondPressCase kSecondPresses[] = {
    {"VerifyDoubleClick", false, false, {"1234"}, "0020008108", "PIN verification", "The PIN is correct."},
    {"VerifyReturnTwice", false, true, {"1234"}, "0020008108", "PIN verification", "The PIN is correct."},
    {"ChangeDoubleClick", true, false, {"1234", "4321", "4321"}, "0024008110", "Change PIN", "The PIN was changed."},
    {"ChangeReturnTwice", true, true, {"1234", "4321", "4321"}, "0024008110", "Change PIN", "The PIN was changed."},
};

void PrintTo(const SecondPressCase& c, std::ostream* out) { *out << c.name; }

class PinCodesOneOperation : public PinCodesOnAPinPad, public ::testing::WithParamInterface<SecondPressCase> {};

// Every PIN-pad reader the program can be given, whatever structures it takes (the PC/SC ones,
// direct or in two steps, or a reader model's own): the PIN is changed on its keypad and changed
// back, each time with the page's success and no try used.
class PinCodesEachPinPad : public PinCodesOnAPinPad, public ::testing::WithParamInterface<const char*> {};

TEST_P(PinCodesEachPinPad, ChangesThePinAndBack) {
    const std::string reader = GetParam();
    auto& program = OpenTab(kAuth, reader);
    const std::pair<const char*, const char*> changes[] = {{kAuth.rightPin, "2580"}, {"2580", kAuth.rightPin}};
    for (const auto& [current, next] : changes) {
        SCOPED_TRACE(next);
        PressWithKeypad(kAuth.changeButton, {current, next, next}, reader);
        ASSERT_TRUE(program.waitFor([&] {
            AnswerBadPinDialogs("cancelButton");
            return program.find("generalPopUpTitle") != nullptr;
        }));
        EXPECT_EQ(PopupTitle().toStdString(), "Change PIN");
        EXPECT_EQ(PopupBody().toStdString(), "The PIN was changed.");
        ClosePopup();
        EXPECT_TRUE(program.waitFor([&] {
            return program.text(kAuth.triesText) == "Remaining: 3 tries" &&
                   !program.property("pinBusyIndicator", "running").toBool();
        })) << program.text(kAuth.triesText).toStdString();
    }
    EXPECT_EQ(badPinDialogs, 0) << "no PIN was refused";
}

INSTANTIATE_TEST_SUITE_P(Readers, PinCodesEachPinPad,
                         ::testing::Values("PinPad B", "PinPad D", "GemPC Pinpad", "ACR83U"), [](const auto& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

// The card pulled while its PIN pad waits for the PIN: the page says that the card is gone (the
// PIN entry's own report, or the page's reading after the card event, whichever comes last), never
// an unexpected error.
TEST_F(PinCodesPage, CardPulledDuringThePinPadPrompt) {
    auto& program = OpenTab(kAuth);
    program.click(kAuth.verifyButton);
    ASSERT_TRUE(program.waitFor([&] { return Control(kPinPad).waitKeypad(std::chrono::milliseconds(50)); }))
        << "the PIN pad asks for the PIN";
    Control(kPinPad).remove();
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupTitle(), "Error");
    const QStringList cardGone = {"The card was removed from the reader.",
                                  "No card was found in the reader. Insert your card."};
    EXPECT_TRUE(cardGone.contains(PopupBody())) << PopupBody().toStdString();
    CheckAndShoot("pin-card-pulled");
    ClosePopup();
}

// Three wrong PINs block it: the page says so and keeps that PIN's buttons disabled, while the
// other PIN's tab still works.
TEST_F(PinCodesPage, ABlockedPinDisablesItsButtons) {
    auto& program = OpenTab(kSign);
    BlockPin(kPinPad, kSign.verifyButton, kSign.triesText);
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(program.property(kSign.verifyButton, "enabled").toBool());
    EXPECT_FALSE(program.property(kSign.changeButton, "enabled").toBool());
    CheckAndShoot("pin-sign-blocked");

    program.click(kAuth.tab);
    EXPECT_TRUE(program.waitFor([&] { return program.text(kAuth.triesText) == "Remaining: 3 tries"; }));
    EXPECT_TRUE(program.property(kAuth.verifyButton, "enabled").toBool());
    // Back on the blocked tab, its state is read again from the card.
    program.click(kSign.tab);
    EXPECT_TRUE(program.waitFor([&] { return !program.property("pinBusyIndicator", "running").toBool(); }));
    EXPECT_EQ(program.text(kSign.triesText), "The PIN is blocked.");
    EXPECT_FALSE(program.property(kSign.verifyButton, "enabled").toBool());
}

// Without a mouse: Shift+Tab goes round the tabs and the shown PIN's buttons and comes back; Tab
// from the buttons comes round to the tabs, and from the tabs on to the shown PIN's buttons
// (TabKeysTest: the whole rounds). Neither leaves the page for the menus, whose lists keep Tab.
// Right moves to the other tab, Left to the first, Down to the shown PIN's first button.
TEST_F(PinCodesPage, TabKeysStayOnThePage) {
    auto& program = OpenTab(kAuth);
    ASSERT_EQ(program.focusedName().toStdString(), kAuth.tab);
    EXPECT_EQ(program.tabRound(false).join(", ").toStdString(),
              "buttonModifyAuth, buttonTestAuth, tabSignPin, tabAuthPin");
    program.key(Qt::Key_Down);
    ASSERT_EQ(program.focusedName().toStdString(), kAuth.verifyButton);
    EXPECT_EQ(program.tabRound(true, 2).join(", ").toStdString(), "buttonModifyAuth, tabAuthPin");

    program.key(Qt::Key_Right);
    EXPECT_EQ(program.focusedName().toStdString(), kSign.tab);
    program.key(Qt::Key_Left);
    EXPECT_EQ(program.focusedName().toStdString(), kAuth.tab);
    program.key(Qt::Key_Right);
    EXPECT_EQ(program.focusedName().toStdString(), kSign.tab);
    // The tab with the focus is not the one shown until chosen: Tab goes on to the shown PIN's
    // buttons.
    program.key(Qt::Key_Tab);
    EXPECT_EQ(program.focusedName().toStdString(), kAuth.verifyButton);
}

// The back keys on the tabs: from the first, where the page puts the focus, and from the second,
// which Right reaches, each goes back to the sub-menu, but Left on the second tab, which moves to
// the first and leaves the PIN shown as it was; with either PIN shown (the second one chosen with
// a click on its tab), with blocked PINs as with a card that works.
struct TabBackKey {
    const char* name;
    const char* card;
    bool signPinShown;
    bool secondTab;
    Qt::Key key;
    const char* focusAfter;  // "" for the sub-menu
};

void PrintTo(const TabBackKey& k, std::ostream* out) { *out << k.name; }

class PinCodesTabBackKeys : public SecurityPageTest, public ::testing::WithParamInterface<TabBackKey> {};

TEST_P(PinCodesTabBackKeys, GoBackToTheSubMenu) {
    const TabBackKey& k = GetParam();
    Insert(k.card, "Reader A");
    auto& program = Open(1);
    ASSERT_TRUE(program.waitIdle());
    ASSERT_TRUE(program.waitFor([&] { return !program.text(kAuth.triesText).isEmpty(); }));
    ASSERT_EQ(program.focusedName().toStdString(), kAuth.tab);
    if (k.signPinShown) {
        program.click(kSign.tab);
        ASSERT_TRUE(program.waitFor([&] { return !program.text(kSign.triesText).isEmpty(); }));
        ASSERT_TRUE(program.waitIdle());
        ASSERT_EQ(program.focusedName().toStdString(), kSign.tab);
    }
    const int shown = program.property("pinTabBar", "currentIndex").toInt();
    ASSERT_EQ(shown, k.signPinShown ? 1 : 0);
    // From the tab that has the focus to the case's tab.
    if (k.secondTab && !k.signPinShown)
        program.key(Qt::Key_Right);
    else if (!k.secondTab && k.signPinShown)
        program.key(Qt::Key_Left);
    ASSERT_EQ(program.focusedName().toStdString(), k.secondTab ? kSign.tab : kAuth.tab);
    program.key(k.key);
    if (*k.focusAfter) {
        EXPECT_EQ(program.focusedName().toStdString(), k.focusAfter);
        EXPECT_EQ(program.pageName().toStdString(), "PageSecurityPinCodes");
        EXPECT_EQ(program.property("pinTabBar", "currentIndex").toInt(), shown) << "the PIN shown changed";
    } else {
        EXPECT_TRUE(program.waitFor([&] { return program.property("subMenuList", "activeFocus").toBool(); }, 5000))
            << "the focus is on " << program.focusedName().toStdString();
        EXPECT_EQ(program.property("subMenuList", "currentIndex").toInt(), 1);
    }
}

constexpr const char* kWorking = "chip1-vob";
constexpr const char* kBlocked = "chip1-vob-pins-blocked";

INSTANTIATE_TEST_SUITE_P(
    Keys, PinCodesTabBackKeys,
    ::testing::Values(TabBackKey{"EscapeOnTheFirstTab", kWorking, false, false, Qt::Key_Escape, ""},
                      TabBackKey{"BackspaceOnTheFirstTab", kWorking, false, false, Qt::Key_Backspace, ""},
                      TabBackKey{"LeftOnTheFirstTab", kWorking, false, false, Qt::Key_Left, ""},
                      TabBackKey{"EscapeOnTheSecondTab", kWorking, false, true, Qt::Key_Escape, ""},
                      TabBackKey{"BackspaceOnTheSecondTab", kWorking, false, true, Qt::Key_Backspace, ""},
                      TabBackKey{"LeftOnTheSecondTab", kWorking, false, true, Qt::Key_Left, "tabAuthPin"},
                      TabBackKey{"SignPinShownEscapeOnTheFirstTab", kWorking, true, false, Qt::Key_Escape, ""},
                      TabBackKey{"SignPinShownLeftOnTheFirstTab", kWorking, true, false, Qt::Key_Left, ""},
                      TabBackKey{"SignPinShownBackspaceOnTheSecondTab", kWorking, true, true, Qt::Key_Backspace, ""},
                      TabBackKey{"SignPinShownLeftOnTheSecondTab", kWorking, true, true, Qt::Key_Left, "tabAuthPin"},
                      TabBackKey{"BlockedEscapeOnTheFirstTab", kBlocked, false, false, Qt::Key_Escape, ""},
                      TabBackKey{"BlockedBackspaceOnTheFirstTab", kBlocked, false, false, Qt::Key_Backspace, ""},
                      TabBackKey{"BlockedLeftOnTheFirstTab", kBlocked, false, false, Qt::Key_Left, ""},
                      TabBackKey{"BlockedBackspaceOnTheSecondTab", kBlocked, false, true, Qt::Key_Backspace, ""},
                      TabBackKey{"BlockedLeftOnTheSecondTab", kBlocked, false, true, Qt::Key_Left, "tabAuthPin"},
                      TabBackKey{"BlockedSignPinShownLeftOnTheFirstTab", kBlocked, true, false, Qt::Key_Left, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Each language's wording on both tabs; the tries agree with their number in each language's
// grammar.
struct TriesWording {
    const char* language;
    const char* three;
    const char* one;
    const char* confirmationDiffers;
};

void PrintTo(const TriesWording& w, std::ostream* out) { *out << w.language; }

class PinCodesLanguages : public SecurityPageTest, public ::testing::WithParamInterface<TriesWording> {};

TEST_P(PinCodesLanguages, BothTabsShowTheirTries) {
    const TriesWording& w = GetParam();
    Insert("chip1-vob", kPinPad);
    auto& program = Open(1, w.language, kPinPad);
    for (const PinTab& pin : {kAuth, kSign}) {
        program.click(pin.tab);
        EXPECT_TRUE(program.waitFor([&] {
            return program.text(pin.triesText) == w.three && program.property(pin.changeButton, "enabled").toBool();
        })) << program.text(pin.triesText).toStdString();
        CheckAndShoot(QStringLiteral("pin-codes-%1").arg(pin.name));
    }
    // Two wrong PINs leave one try.
    WrongPin(kPinPad, kSign.verifyButton, kSign.triesText, QString::fromUtf8(w.three).replace('3', '2'));
    if (HasFatalFailure())
        return;
    WrongPin(kPinPad, kSign.verifyButton, kSign.triesText, QString::fromUtf8(w.one));
    CheckAndShoot("pin-codes-one-try");

    // A new PIN whose confirmation differs, typed on the PIN pad: named, and no try is spent.
    Control(kPinPad).keypad({kSign.rightPin, "654321", "654322"});
    program.click(kSign.changeButton);
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupBody().toStdString(), w.confirmationDiffers);
    CheckAndShoot("pin-codes-confirmation-differs");
    ClosePopup();
    EXPECT_TRUE(program.waitFor([&] { return program.text(kSign.triesText) == QString::fromUtf8(w.one); }));
}

INSTANTIATE_TEST_SUITE_P(Languages, PinCodesLanguages,
                         ::testing::Values(TriesWording{"en", "Remaining: 3 tries", "Remaining: 1 try",
                                                        "The new PIN and its confirmation differ."},
                                           TriesWording{"pt", "Restam 3 tentativas", "Resta 1 tentativa",
                                                        "O novo PIN e a sua confirmação são diferentes."},
                                           TriesWording{"fr", "Il reste 3 essais", "Il reste 1 essai",
                                                        "Le nouveau PIN et sa confirmation sont différents."}),
                         [](const auto& info) { return std::string(info.param.language); });

// One press, one PIN operation: the second press of a double click, or Return pressed again while
// the card works on the PIN given in the dialog, opens no second PIN dialog, and the card sees the
// operation once; the success stays shown. The buttons are disabled until the answer has come.
TEST_P(PinCodesOneOperation, ASecondPressWhileItRunsStartsNothing) {
    const SecondPressCase& c = GetParam();
    constexpr const char* reader = "Reader A";
    auto& program = OpenTab(kAuth, reader);
    const char* button = c.change ? kAuth.changeButton : kAuth.verifyButton;
    // Whatever fails below, the card goes on and no dialog is left waiting once the case ends.
    const auto letGo = qScopeGuard([this] {
        try {
            Control("Reader A").request("fault clear");
            Control("Reader A").release();
        } catch (const cardsim::ControlError&) {
            // nothing was held
        }
        if (QWidget* dialog = ShownPinDialog())
            dialog->findChild<QAbstractButton*>("cancelButton")->click();
    });
    Control(reader).clearLog();
    Control(reader).fault(c.command, "hold");
    if (c.byKey) {
        program.key(Qt::Key_Down);
        if (c.change)
            program.key(Qt::Key_Tab);
        ASSERT_EQ(program.focusedName().toStdString(), button);
        program.key(Qt::Key_Return);
    } else {
        program.doubleClick(button);
    }

    // The PIN typed in the dialog reaches the card, which holds it.
    QWidget* dialog = nullptr;
    ASSERT_TRUE(program.waitFor([&] { return (dialog = ShownPinDialog()) != nullptr; })) << "no PIN dialog";
    const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
    ASSERT_EQ(static_cast<size_t>(fields.size()), c.entries.size());
    const char* names[] = {"pinEntry", "firstEntry", "newPinEntry", "confirmationEntry"};
    size_t entry = 0;
    for (const char* name : names) {
        if (auto* field = dialog->findChild<QLineEdit*>(name)) {
            QTest::keyClicks(field, QString::fromLatin1(c.entries.at(entry++)));
        }
    }
    dialog->findChild<QAbstractButton*>("okButton")->click();
    ASSERT_TRUE(Control(reader).waitHeld(std::chrono::minutes(1))) << "the PIN did not reach the card";
    EXPECT_FALSE(program.property(button, "enabled").toBool()) << "the button takes a second press meanwhile";
    if (c.byKey)
        program.key(Qt::Key_Return);
    Control(reader).release();

    // The success, then either a second PIN dialog or the end of the page's card work.
    GAPI& gapi = program.program().gapi();
    ASSERT_TRUE(
        program.waitFor([&] { return ShownPinDialog() != nullptr || (PopupShown() && gapi.runningCardTasks() == 0); }));
    if (QWidget* second = ShownPinDialog()) {
        ADD_FAILURE() << "a second PIN dialog";
        second->findChild<QAbstractButton*>("cancelButton")->click();
    }
    ASSERT_TRUE(program.waitIdle());
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupTitle().toStdString(), c.popupTitle);
    EXPECT_EQ(PopupBody().toStdString(), c.popupBody);
    int commands = 0;
    for (const std::string& line : Control(reader).log()) {
        if (line.rfind(std::string("apdu ") + c.command, 0) == 0)
            ++commands;
    }
    EXPECT_EQ(commands, 1) << "the card saw the operation " << commands << " times";
    ClosePopup();
    EXPECT_TRUE(program.waitFor([&] {
        return program.text(kAuth.triesText) == "Remaining: 3 tries" && program.property(button, "enabled").toBool();
    })) << program.text(kAuth.triesText).toStdString();
    if (c.byKey) {
        EXPECT_EQ(program.focusedName().toStdString(), button) << "the focus is back on the button";
    }
}

INSTANTIATE_TEST_SUITE_P(Presses, PinCodesOneOperation, ::testing::ValuesIn(kSecondPresses),
                         [](const auto& info) { return std::string(info.param.name); });
