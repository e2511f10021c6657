#pragma once
// The desktop program under test, in the test's own process: the real wiring of main
// (DesktopProgram) with the real GAPI, AppController and settings, the real qrc:/main.qml in a
// real window on an X server of the test program's own, drawn by Mesa's software renderer. A
// test drives it as a person does (mouse clicks and keys), finds items by objectName, reads their
// texts and saves a screenshot of each page it reaches.
//
// Register GuiEnvironment once per test program (GuiTestMain does), then per case:
//   GuiProgram program({}, StartSettings{"pt"});
//   program.click("mainMenuItem0");
//   program.waitSettled();
//   EXPECT_EQ(program.text("subMenuText0"), "Identidade");
//   program.screenshot("card-identity");
#include "DesktopProgram.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

class QFileDialog;
class QImage;
class QObject;
class QQuickItem;
class QQuickWindow;
class QWidget;

namespace guitest {

// Where a page or a dialog puts the focus, for the rounds of its Tab chain: one of the stops, which
// the round comes back to, or a place that Tab leaves for good (a dialog's text, a page's title that
// is no stop), whose round closes at its first stop.
enum class TabStart { Stop, LeftForGood };

// What the back keys (Escape, Backspace, Left) do from where a case of a Tab table puts the focus:
// on a page they go back to its sub-menu entry (checkBackKeys); a dialog, a panel or the menus
// have their own tests of them.
enum class BackKeys { ToSubMenu, OwnTest };

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

// Settings a case starts the program with; each is written to the user's settings store first.
struct StartSettings {
    QString language = QStringLiteral("en");
    bool showStartHelp = false;  // true: the start-up help (FIRST_RUN) is shown
    bool animations = true;
};

// The X server, the application object and the SDK, once per test program.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// Where screenshots go: the build's test output folder (FASKO_GUI_SCREENSHOTS at build time).
std::string ScreenshotFolder();

class GuiProgram {
public:
    explicit GuiProgram(const QStringList& arguments = {}, const StartSettings& start = {});
    ~GuiProgram();

    DesktopProgram& program() { return *m_program; }
    QQuickWindow* window() const { return m_window; }
    QObject* root() const;

    // Any object of the interface (items, pop-ups) by objectName, or null. find looks only at
    // items that are visible (or objects that are not items); findAny at every object.
    QObject* find(const QString& objectName) const;
    QObject* findAny(const QString& objectName) const;
    // As find, failing the test (and throwing, to end it) when there is none. property reads
    // hidden objects too.
    QObject* require(const QString& objectName) const;
    QQuickItem* item(const QString& objectName) const;
    QString text(const QString& objectName) const;
    // The text without its mark-up, for rich-text items.
    QString plainText(const QString& objectName) const;
    QVariant property(const QString& objectName, const char* name) const;

    // Mouse and keys, as a person gives them. The cursor is moved too, since the window's title bar
    // and resize strips follow the global cursor position.
    void click(const QString& objectName);
    void clickAt(QQuickItem* item, QPointF local = QPointF(-1, -1));
    // Two clicks given in quick succession: both wait in the window's queue, as a double click does
    // while the program is busy, so the second reaches the program while it handles the first.
    void doubleClick(const QString& objectName);
    // Drags the item's centre by the offset in small moves; midway, when given, runs once halfway,
    // between two moves (what the window system does meanwhile).
    void drag(const QString& objectName, QPoint by, const std::function<void()>& midway = {});
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Gives the window the keyboard, as the window system gives a person's: the test's X server
    // has no window manager to do it, and without it the keys that work through the active window
    // do nothing (Escape on a pop-up, which closes only a pop-up of the active window).
    void activate();

    // Processes events until the condition holds; false after the time-out (which only guards
    // against a hang: the condition is the event waited for).
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 90000) const;
    // Waits until the navigation state's transition has ended: every column at its width.
    bool waitSettled() const;
    // Waits until the card tasks the pages started have ended and the interface has handled
    // their answers (a page's reading ends in its fields or in the general pop-up).
    bool waitIdle() const;
    // True while the general pop-up shows (also while it fades in or out).
    bool popupShown() const;
    // What of the general pop-up's text lies outside its room (beyond the pop-up's sides, or down
    // into its OK button's row), or of the pop-up outside the window; empty when all of it is inside.
    QString popupTextOutside() const;
    // Waits until every busy indicator that shows has stopped and ended its fading.
    bool waitSpinnersGone() const;
    // The frames the window draws while the events of the next `ms` milliseconds are served: a
    // span in which to see that nothing happens, not a wait for something to happen.
    int framesDrawnWithin(int ms) const;
    // Lets what the last input set going end (a ripple, a fading; the window goes quiet in a span
    // of half a second, or it never does), then counts the frames of the next `ms` milliseconds.
    int framesOnceQuiet(int ms) const;
    // What runs in the interface (animations, timers, busy indicators): "class objectName" lines.
    QStringList running() const;
    // Closes the general pop-up with its OK button once it is opened, and waits until it has gone;
    // one that the program closed and that still fades out goes by itself. True when one was closed.
    bool closePopup();
    // Clicks the opened general pop-up's OK button and waits until the pop-up has gone, or until the
    // program's next report has opened it again (a second report right after the first keeps it
    // visible: waiting for it to go would wait in vain). False when neither came.
    bool clickPopupOk();
    // The objectName of the modal pop-up or dialog that shows over every other one: what a person
    // sees and clicks first (two that show at once stack in the order they came); "" when none shows.
    QString topPopup() const;
    // Waits until the pages are idle, then closes the general pop-up as a person does when one
    // shows (a page without a card reports that); true when one was closed.
    bool dismissPopup();
    // The file dialog the program has opened (Qt's own, a window of its own), once it shows; null
    // when none showed.
    QFileDialog* waitFileDialog() const;
    // The name of the control that has the keyboard focus (of the nearest named item around it).
    QString focusedName() const;
    // The controls that Tab (or Shift+Tab) reaches from the one with the focus, in order, until
    // the focus is back there, or, from a start that Tab does not stop at, back at the first stop:
    // the round of the page's Tab chain. It stops after `limit` keys. A stop that comes back
    // before the round is closed (a trap, which the start never leaves for good) fails the test,
    // and so does a stop that does not show its focus: out of view, or where the window's pixels
    // change by less than a focus frame (focusNotShown).
    QStringList tabRound(bool forward, int limit = 40);
    // Moves the mouse pointer off the window, so that no control shows the pointer over it.
    void movePointerAway();
    // Why the window's pictures before and after the focus went from one control to the other show
    // no focus on the second ("" when they do): out of view, or too few pixels changed clearly
    // around it (besides those of the control that lost the focus, and a text's cursor).
    QString focusNotShown(const QImage& before, const QImage& after, QQuickItem* from, QQuickItem* to) const;
    // A page whose only control Tab reaches: the control looks different with the focus on it than
    // with the focus in the sub-menu.
    void checkOnlyStopShown(const QString& stop);
    // Opens a page as a person does with the mouse: the menu entry (mainMenuItemN, bottomMenuItemN),
    // its first page's reading ended and its report closed, then the sub-menu entry, which loads the
    // page afresh as one opened from the sub-menu (such a page moves the focus into itself). True
    // once that page shows.
    bool openFromSubMenu(const QString& menuItem, int subEntry, const QString& page);
    // Checks the rounds of the page's Tab chain once the focus is at `start`, where the page puts
    // it (a round of that control alone: checkOnlyStopShown): the stops of Tab's round (`round`,
    // see tabRound), which come back to `start`, or, for a start that Tab leaves for good, to their
    // first; then Shift+Tab's from where Tab ended (`back`, or the same round the other way when
    // empty). Tab's round must reach every stop of the page (or of the dialog) that holds the
    // focus. Then Tab takes the focus to `shot`, and the window, free of raw keys and cut texts, is
    // saved with the focus there as screenshot `name`.
    void checkTabRounds(const QString& start, const QStringList& round, const QStringList& back, const QString& shot,
                        const QString& name, TabStart startKind = TabStart::Stop);
    // From `start`, where the page puts the focus, each back key (Escape, Backspace, Left) goes
    // back to the sub-menu, the focus on its list; there keypad Enter on the page's entry opens the
    // page again, which puts the focus at `start` again for the next key.
    void checkBackKeys(const QString& start);
    // Escape leaves a text field as it leaves every control of a page: clicked into (it must be
    // enabled and in view) and typed in, the field gives the focus back to the sub-menu's list on
    // Escape, and keeps what was typed.
    void checkEscapeLeavesTextField(const QString& field);
    QString state() const;
    // The loaded page's objectName ("" when none).
    QString pageName() const;

    // Visible texts that are raw translation keys or cut off, as "objectName: text" lines; the
    // labels of buttons (check boxes, switches, tabs...) that do not fit them among them.
    QStringList faultyTexts() const;
    // The shown buttons whose label needs more room than the button gives it (beside its padding),
    // with both sizes.
    QStringList cutButtonLabels() const;

    // Saves the window as <folder>/<test case>-<language>-<name>.png and returns the path.
    QString screenshot(const QString& name) const;
    // The same for another window of the program (a file dialog, a widget of its own).
    QString screenshot(const QString& name, QWidget* other) const;
    const QString& language() const { return m_language; }

private:
    QList<QObject*> everything() const;
    QString screenshotPath(const QString& name) const;
    // Waits until the window has placed its items after the changes made so far.
    void waitLaidOut() const;

    QString m_language;
    QString m_caseName;  // taken at the start: the failure listener runs under the test framework's lock
    std::unique_ptr<DesktopProgram> m_program;
    QQuickWindow* m_window = nullptr;
};

// The warnings the interface's QML writes while it lives (a handler that throws, a property of an
// object that has gone, a signal handler whose object was destroyed), as "file:line: message"
// lines; from any thread. One at a time.
class QmlWarnings {
public:
    QmlWarnings();
    ~QmlWarnings();
    QmlWarnings(const QmlWarnings&) = delete;
    QmlWarnings& operator=(const QmlWarnings&) = delete;
    QStringList lines() const;
};

// A case of a table of Tab rounds, run in each interface language: how the test opens the page or
// the dialog, where that puts the focus, the stops of the rounds from there (checkTabRounds) and
// where the screenshot shows the focus.
template <typename Test>
struct TabCase {
    const char* name;
    std::function<void(Test&)> open;
    const char* start;
    QStringList round;
    const char* shot;
    QStringList back;  // empty: the round the other way
    TabStart startKind = TabStart::Stop;
    BackKeys backKeys = BackKeys::ToSubMenu;
};

template <typename Test>
void PrintTo(const TabCase<Test>& c, std::ostream* out) {
    *out << c.name;
}

template <typename Test>
using TabCaseInLanguage = std::tuple<TabCase<Test>, const char*>;

// Opens the test's case's page or dialog as the case says: the case, or null when that failed.
template <typename Test>
auto OpenTabCase(Test& test) {
    const auto& c = std::get<0>(test.GetParam());
    c.open(test);
    return ::testing::Test::HasFatalFailure() ? nullptr : &c;
}

// Runs the test's case: opens its page or dialog as the case says, then checks the rounds from
// there (checkTabRounds), with the screenshot named after the case. The fixture offers Program().
template <typename Test>
void RunTabCase(Test& test) {
    if (const auto* c = OpenTabCase(test))
        test.Program().checkTabRounds(c->start, c->round, c->back, c->shot, QStringLiteral("tab-%1").arg(c->name),
                                      c->startKind);
}

// The table's cases in each language, named after both.
template <typename Test, size_t N>
auto TabCasesInLanguages(const TabCase<Test> (&cases)[N]) {
    return ::testing::Combine(::testing::ValuesIn(cases), ::testing::Values("en", "pt", "fr"));
}

// The table's cases whose focus lies on a page, for the back keys (RunBackKeyCase); in one
// language, since the keys do not depend on it.
template <typename Test, size_t N>
auto BackKeyCases(const TabCase<Test> (&cases)[N]) {
    std::vector<TabCase<Test>> onPages;
    for (const TabCase<Test>& c : cases) {
        if (c.backKeys == BackKeys::ToSubMenu)
            onPages.push_back(c);
    }
    return ::testing::Combine(::testing::ValuesIn(onPages), ::testing::Values("en"));
}

// Runs the test's case for the back keys: opens its page as the case says, then checks each back
// key from where the page puts the focus (checkBackKeys).
template <typename Test>
void RunBackKeyCase(Test& test) {
    if (const auto* c = OpenTabCase(test))
        test.Program().checkBackKeys(c->start);
}

struct TabCaseName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
    }
};

// The stops Shift+Tab reaches after a Tab round (tabRound's stops, ending where it started or at
// its first stop): the same round the other way, ending at that stop again.
QStringList BackRound(const QStringList& round);

// The process's current folder for a scope, as for a program started from that folder; the one
// before comes back at the end of the scope.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_before;
};

// The test program's main: the GUI environment and a screenshot of the window after every failed
// case, kept beside the others.
int GuiTestMain(int argc, char** argv);

}  // namespace guitest
