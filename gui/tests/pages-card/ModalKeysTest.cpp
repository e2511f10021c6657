// A modal pop-up keeps the keyboard for as long as it is open. On every page that reads the card
// anew after a card event and reports the event, opened with the keys, the card is pulled (the
// report says so, its OK has the focus) and put back while the report shows (it then says that the
// card changed and is read again). The page's reading ends behind the report; the report keeps the
// focus, Tab and Shift+Tab stay in it, and Return, keypad Enter or Escape closes it. The focus then
// shows where it went: where the page puts it once its data are shown, or the sub-menu where the
// page hands it back. A page that closes the report itself once its data are shown again leaves the
// focus where it puts it. (The PIN page and the application settings read again too, but report
// nothing.)
#include "PagesCardBench.h"

#include "gapi/CallBackData.h"
#include "gapi/GAPI.h"

#include <QCoreApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <ostream>
#include <string>
#include <vector>

using namespace guitest;
using namespace pagestest;

namespace {

constexpr const char* kPinPad = "PinPad B";
constexpr const char* kAuthPin = "1234";
// A residence permit: its card menu has the address page too.
constexpr const char* kCard = "chip1-kal";

struct ReloadingPage {
    const char* page;
    // Down keys from the card menu, the main menu's first entry: the bottom menu's entries follow
    // the main menu's four.
    int menu;
    int subEntry;       // Down keys in its sub-menu
    bool pinToRead;     // reading asks for the authentication PIN (on the reader's keypad)
    bool closesReport;  // the page closes the report once the card's data are shown again
    Qt::Key key;        // closes the report that stays
    Qt::KeyboardModifiers modifiers;
    const char* focusAfter;  // where the focus shows once the report is closed
};

void PrintTo(const ReloadingPage& c, std::ostream* out) { *out << c.page; }

// Whether the keyboard's focus is in the pop-up (in its item in the window's overlay).
bool FocusIn(const GuiProgram& program, const QObject* popup) {
    auto* content = popup != nullptr ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    QQuickItem* item = content != nullptr ? content->parentItem() : nullptr;
    QQuickItem* focused = program.window()->activeFocusItem();
    return item != nullptr && focused != nullptr && (focused == item || item->isAncestorOf(focused));
}

const ReloadingPage kPages[] = {
    {"PageCardIdentify", 0, 0, false, true, Qt::Key_unknown, Qt::NoModifier, "givenNameTextForm"},
    {"PageCardOtherData", 0, 1, false, true, Qt::Key_unknown, Qt::NoModifier, "titleTypeTextForm"},
    // Hands the focus back to the sub-menu, on its entry.
    {"PageCardAdress", 0, 2, false, false, Qt::Key_Return, Qt::NoModifier, "subMenuItem2"},
    {"PageCardNotes", 0, 3, false, false, Qt::Key_Enter, Qt::KeypadModifier, "notesTitle"},
    {"PageCardNotesPrivate", 0, 4, true, false, Qt::Key_Escape, Qt::NoModifier, "notesTitle"},
    {"PageHOXANAttributes", 1, 0, false, false, Qt::Key_Return, Qt::NoModifier, "loadAttributesButton"},
    {"PageServicesSignSimple", 2, 1, false, false, Qt::Key_Enter, Qt::KeypadModifier, "signSimpleAddButton"},
    {"PageServicesSignAdvanced", 2, 2, false, false, Qt::Key_Escape, Qt::NoModifier, "signAdvancedAddButton"},
    {"PageSecurityCertificates", 3, 0, false, false, Qt::Key_Return, Qt::NoModifier, "subMenuItem0"},
    {"PageAuthenticationActivation", 3, 2, false, true, Qt::Key_unknown, Qt::NoModifier, "activationStateBox"},
    {"PageSignatureActivation", 3, 3, false, true, Qt::Key_unknown, Qt::NoModifier, "activationStateBox"},
    {"PageDefinitionsSignature", 4, 0, false, true, Qt::Key_unknown, Qt::NoModifier, "radioButtonDefault"},
    {"PageDefinitionsData", 4, 3, false, false, Qt::Key_Escape, Qt::NoModifier, "dataTitle"},
};

class CardEventReport : public PageTest, public ::testing::WithParamInterface<std::tuple<ReloadingPage, const char*>> {
protected:
    const ReloadingPage& Case() const { return std::get<0>(GetParam()); }

    // The keys from the logo, where the focus is at the start, to the case's page: its menu, then
    // its entry in the sub-menu, once the menu's first page has read the card.
    void OpenByKeys() {
        GuiProgram& program = Program();
        ASSERT_TRUE(program.waitFor([&] { return program.property("logoButton", "activeFocus").toBool(); }));
        program.key(Qt::Key_Down);
        for (int i = 0; i < Case().menu; ++i)
            program.key(Qt::Key_Down);
        program.key(Qt::Key_Return);
        ASSERT_TRUE(program.waitSettled());
        ASSERT_TRUE(program.waitFor([&] { return program.property("subMenuList", "activeFocus").toBool(); }));
        ASSERT_TRUE(program.waitIdle());
        ASSERT_FALSE(program.popupShown()) << program.plainText("generalPopUpBodyText").toStdString();
        for (int i = 0; i < Case().subEntry; ++i)
            program.key(Qt::Key_Down);
        program.key(Qt::Key_Return);
        ASSERT_TRUE(program.waitFor([&] { return program.pageName() == Case().page; }));
        ASSERT_TRUE(program.waitSettled());
        ASSERT_TRUE(program.waitIdle());
        ASSERT_FALSE(program.popupShown()) << program.plainText("generalPopUpBodyText").toStdString();
    }

    // Waits until the card event that the reader's change makes has been handled, and the reading
    // that it started has ended behind it.
    void WaitCardEventHandled(long eventsBefore) {
        GuiProgram& program = Program();
        ASSERT_TRUE(program.waitFor(
            [&] { return CallBackRegistry::ended() > eventsBefore && CallBackRegistry::running() == 0; }));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_TRUE(program.waitIdle());
    }

    bool FocusInReport() { return FocusIn(Program(), Program().findAny("generalPopUp")); }

    QString Report() { return Program().plainText("generalPopUpBodyText"); }

    // Why the control with the focus does not show it ("" when it does): the window looks the same
    // around it as with the focus on the window's frame, where nothing shows it.
    QString FocusNotShown() {
        GuiProgram& program = Program();
        program.movePointerAway();
        QQuickItem* focused = program.window()->activeFocusItem();
        if (focused == nullptr)
            return QStringLiteral("nothing has the focus");
        const QImage shown = program.window()->grabWindow();
        program.item("mainForm")->forceActiveFocus();
        const QImage nowhere = program.window()->grabWindow();
        focused->forceActiveFocus();
        return program.focusNotShown(nowhere, shown, nullptr, focused);
    }
};

TEST_P(CardEventReport, KeepsTheKeysWhileThePageReadsAgain) {
    const ReloadingPage& c = Case();
    Insert(kCard, kPinPad);
    if (c.pinToRead) {
        // The PIN for the page's first reading and for the one after the card is back.
        Control(kPinPad).request("keypad clear");
        Control(kPinPad).keypad({kAuthPin, kAuthPin});
    }
    StartSettings start;
    start.language = std::get<1>(GetParam());
    start.animations = false;
    GuiProgram& program = Start(start);
    program.activate();
    OpenByKeys();
    if (HasFatalFailure())
        return;
    const QString focusOnThePage = program.focusedName();

    long events = CallBackRegistry::ended();
    Remove(kPinPad);
    ASSERT_TRUE(program.waitFor([&] { return program.property("generalPopUp", "opened").toBool(); }));
    WaitCardEventHandled(events);
    const QString removed = Report();
    ASSERT_TRUE(program.waitFor([&] { return program.property("generalPopUpOk", "activeFocus").toBool(); }))
        << "the focus is on " << program.focusedName().toStdString();

    events = CallBackRegistry::ended();
    Insert(kCard, kPinPad);
    WaitCardEventHandled(events);
    program.screenshot(QStringLiteral("%1-read-again").arg(c.page));
    if (c.closesReport) {
        ASSERT_TRUE(program.waitFor([&] { return !program.popupShown(); })) << Report().toStdString();
    } else {
        ASSERT_TRUE(program.property("generalPopUp", "opened").toBool());
        EXPECT_NE(Report(), removed) << "the report tells that the card changed";
        EXPECT_TRUE(program.waitFor([&] { return program.property("generalPopUpOk", "activeFocus").toBool(); }, 5000))
            << "the focus is on " << program.focusedName().toStdString();
        for (int tab : {Qt::Key_Tab, Qt::Key_Backtab}) {
            program.key(tab, tab == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_TRUE(FocusInReport()) << "the focus went to " << program.focusedName().toStdString();
        }
        ASSERT_TRUE(program.waitFor([&] { return program.property("generalPopUpOk", "activeFocus").toBool(); }, 5000))
            << "the focus is on " << program.focusedName().toStdString();
        program.key(c.key, c.modifiers);
        ASSERT_TRUE(program.waitFor([&] { return !program.popupShown(); }, 5000))
            << "the report stays open, the focus on " << program.focusedName().toStdString();
    }
    EXPECT_TRUE(program.waitFor([&] { return program.focusedName() == c.focusAfter; }, 5000))
        << "the focus is on " << program.focusedName().toStdString()
        << " (on the page before: " << focusOnThePage.toStdString() << ")";
    EXPECT_EQ(FocusNotShown().toStdString(), "");
    EXPECT_EQ(program.pageName(), c.page);
    program.screenshot(QStringLiteral("%1-report-closed").arg(c.page));
}

struct CaseName {
    std::string operator()(const ::testing::TestParamInfo<std::tuple<ReloadingPage, const char*>>& info) const {
        return std::string(std::get<0>(info.param).page) + "_" + std::get<1>(info.param);
    }
};

INSTANTIATE_TEST_SUITE_P(EveryPage, CardEventReport,
                         ::testing::Combine(::testing::ValuesIn(kPages), ::testing::Values("en")), CaseName());
// The notes page, where it was found, in the other languages too.
INSTANTIATE_TEST_SUITE_P(Languages, CardEventReport,
                         ::testing::Combine(::testing::Values(kPages[3]), ::testing::Values("pt", "fr")), CaseName());

}  // namespace
