// The shell's pop-ups as a person meets them: the general pop-up raised by program-wide signals,
// the reader choice that only OK closes, the unsaved-notes guard on every way out of the notes page.
#include "GuiHarness.h"

#include "app/AppController.h"
#include "gapi/GAPI.h"

#include <QPointer>
#include <QSignalSpy>
#include <QQuickItem>

#include <functional>

using namespace guitest;

namespace {

// One row of the pop-up test: a signal to raise, the exact title it must give and pieces of text
// that the body must contain. The emitter gets the whole program, so a row can raise a signal of
// the gapi object or of the controller.
struct SignalCase {
    // Names the case in the test list and also its screenshot.
    const char* name;
    std::function<void(DesktopProgram&)> emitSignal;
    const char* title;
    std::vector<const char*> bodyParts;
};

// Two of the rows raise a signal called signalLanguageChangedError, one from each sender, so both
// connections are covered. The generic error is sent with a line break after its number, and the
// body must still read "Error code: 3788505344".
const SignalCase kSignals[] = {
    {"GenericError",
     [](DesktopProgram& p) { emit p.gapi().signalGenericError(QStringLiteral("3788505344\n")); },
     "Error",
     {"The operation failed with an unexpected error.", "Error code: 3788505344"}},
    {"PluginNotLoaded",
     [](DesktopProgram& p) { emit p.gapi().signalPluginNotLoadedError(); },
     "Erro / Error",
     {"Failed to load JURN Plugin"}},
    {"ImportCertificatesFail",
     [](DesktopProgram& p) { emit p.gapi().signalImportCertificatesFail(); },
     "Error",
     {"The card's certificates could not be registered on this computer."}},
    {"RemoveCertificatesFail",
     [](DesktopProgram& p) { emit p.gapi().signalRemoveCertificatesFail(); },
     "Error",
     {"The card's certificates could not be removed from this computer."}},
    {"GapiLanguageError",
     [](DesktopProgram& p) { emit p.gapi().signalLanguageChangedError(); },
     "Erro / Error",
     {"Erro na leitura dos idiomas.", "Load language error. Please reinstall the application"}},
    {"ControllerLanguageError",
     [](DesktopProgram& p) { emit p.controller().signalLanguageChangedError(); },
     "Erro / Error",
     {"Load language error. Please reinstall the application"}},
};

class ProgramSignals : public ::testing::TestWithParam<SignalCase> {};

// A Qt Quick pop-up is "opened" once its enter transition has ended, so a wait on this also waits
// for the animation. A pop-up that is not found counts as not open.
bool Open(GuiProgram& program, const char* popup) {
    QObject* dialog = program.findAny(QString::fromLatin1(popup));
    return dialog && dialog->property("opened").toBool();
}

// Not the opposite of Open: while a transition runs the pop-up is visible but not "opened", and
// both answer false. A missing pop-up is not closed either, so a misspelt name fails the wait
// instead of passing it.
bool Closed(GuiProgram& program, const char* popup) {
    QObject* dialog = program.findAny(QString::fromLatin1(popup));
    return dialog && !dialog->property("visible").toBool();
}

}  // namespace

// A page is opened first, so that there is a state, a page and a focus which the pop-up could
// disturb. They are compared after OK.
TEST_P(ProgramSignals, ReportInTheGeneralPopUpAndLeaveTheNavigationAlone) {
    const SignalCase& c = GetParam();
    GuiProgram program;
    program.click("mainMenuItem1");
    ASSERT_TRUE(program.waitSettled());
    program.dismissPopup();  // the page's own report of the missing card

    c.emitSignal(program.program());
    ASSERT_TRUE(program.waitFor([&] { return Open(program, "generalPopUp"); }));
    // The title is read as Latin-1 and the body parts as UTF-8, so an accented letter in a row's
    // title would not compare as written.
    EXPECT_EQ(program.text("generalPopUpTitle"), QString::fromLatin1(c.title));
    const QString body = program.plainText("generalPopUpBodyText");
    for (const char* part : c.bodyParts)
        EXPECT_TRUE(body.contains(QString::fromUtf8(part))) << body.toStdString();
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot(QString::fromLatin1(c.name));

    program.click("generalPopUpOk");
    ASSERT_TRUE(program.waitFor([&] { return Closed(program, "generalPopUp"); }));
    EXPECT_EQ(program.state(), "STATE_NORMAL");
    EXPECT_EQ(program.pageName(), "PageHOXANAttributes");
    // Closed in the ordinary way, the pop-up hands the focus to the page loader. The next test
    // covers the other target, the sub-menu.
    EXPECT_TRUE(program.property("pageLoader", "activeFocus").toBool());
}

// The row's name becomes the last part of the test's name, as in
// Shell/ProgramSignals.<test>/GenericError. GoogleTest wants these names unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shell, ProgramSignals, ::testing::ValuesIn(kSignals),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

TEST(ShellPopUp, ReturnClosesThePopUpAndFocusGoesWhereThePageAsked) {
    GuiProgram program({}, StartSettings{"pt"});
    program.click("mainMenuItem0");
    ASSERT_TRUE(program.waitSettled());
    program.dismissPopup();  // the page's own report of the missing card
    QObject* loader = program.findAny("pageLoader");
    // Functions written in QML take their untyped arguments as QVariant, hence the wrapping. The
    // last argument, true, asks for the focus to go to the sub-menu after closing.
    QMetaObject::invokeMethod(loader, "activateGeneralPopup", Q_ARG(QVariant, "Título"),
                              Q_ARG(QVariant, "Primeira linha<br/>segunda linha"), Q_ARG(QVariant, true));
    ASSERT_TRUE(program.waitFor([&] { return Open(program, "generalPopUp"); }));
    EXPECT_EQ(program.text("generalPopUpTitle"), "Título");
    EXPECT_TRUE(program.plainText("generalPopUpBodyText").contains("segunda linha"));
    program.screenshot("page-report");
    program.key(Qt::Key_Return);
    ASSERT_TRUE(program.waitFor([&] { return Closed(program, "generalPopUp"); }));
    EXPECT_TRUE(program.property("subMenuList", "activeFocus").toBool());
    // The request holds for one pop-up: it is cleared on closing, so that a later pop-up does not
    // send the focus to the sub-menu too.
    EXPECT_FALSE(loader->property("propertyGeneralPopUpRetSubMenu").toBool());
}

TEST(ShellPopUp, ACardEventClearsBothActivationFlags) {
    GuiProgram program;
    QObject* loader = program.findAny("pageLoader");
    QMetaObject::invokeMethod(loader, "setActivatedCertificate", Q_ARG(QVariant, 0));
    QMetaObject::invokeMethod(loader, "setActivatedCertificate", Q_ARG(QVariant, 1));
    // Both flags must be set beforehand, or finding them false after the card event would prove
    // nothing.
    ASSERT_TRUE(loader->property("activatedAuthCert").toBool() && loader->property("activatedSignCert").toBool());
    emit program.program().gapi().signalCardChanged(GAPI::ET_CARD_REMOVED);
    ASSERT_TRUE(program.waitFor([&] { return !loader->property("activatedAuthCert").toBool(); }));
    // Checked without a wait of its own: once the first flag is seen cleared, the second must be
    // cleared as well.
    EXPECT_FALSE(loader->property("activatedSignCert").toBool());
}

// Several readers with a card: the choice cannot be dismissed; OK chooses and reloads the page.
TEST(ShellReaderChoice, EscapeOpensItAgainAndOkReloadsThePage) {
    for (const char* language : {"en", "pt", "fr"}) {
        GuiProgram program({}, StartSettings{language});
        program.activate();  // for Escape on the dialog
        program.click("mainMenuItem3");
        ASSERT_TRUE(program.waitSettled());
        program.dismissPopup();  // the page's own report of the missing card
        // Becomes null when the page object is destroyed. This tells a reloaded page from one that
        // was left alone, as both have the same name.
        QPointer<QObject> page(program.property("pageLoader", "item").value<QObject*>());

        emit program.program().gapi().signalReaderContext();
        ASSERT_TRUE(program.waitFor([&] { return Open(program, "readerDialog"); }));
        EXPECT_DOUBLE_EQ(program.findAny("mainForm")->property("opacity").toDouble(), 0.5);
        EXPECT_EQ(program.faultyTexts(), QStringList());
        program.screenshot("reader-choice");

        // Escape closes it, and it opens again at once.
        QSignalSpy reopened(program.findAny("readerDialog"), SIGNAL(opened()));
        program.key(Qt::Key_Escape);
        // Open alone could still be true from before Escape took effect. The spy, made after the
        // first opening, proves that a second one followed.
        ASSERT_TRUE(program.waitFor([&] { return !reopened.isEmpty() && Open(program, "readerDialog"); }));
        EXPECT_FALSE(page.isNull());

        program.click("readerDialogOk");
        ASSERT_TRUE(program.waitFor([&] { return Closed(program, "readerDialog"); }));
        EXPECT_DOUBLE_EQ(program.findAny("mainForm")->property("opacity").toDouble(), 1.0);
        ASSERT_TRUE(program.waitFor([&] { return page.isNull() && program.pageName() == "PageSecurityCertificates"; }));
    }
}

namespace {

// Each way out of the notes page while its text is unsaved, and where "leave" then goes.
struct ExitCase {
    const char* name;
    std::function<void(GuiProgram&)> leave;
    const char* stateAfter;
    // Empty for a way out that leads to no page. The test then neither waits for the old page to
    // go nor compares a name.
    const char* pageAfter;
};

// Each action runs three times in one program, twice answered by staying, so it must work again
// from the notes page after a refusal.
const ExitCase kExits[] = {
    {"MainMenu", [](GuiProgram& p) { p.click("mainMenuItem1"); }, "STATE_NORMAL", "PageHOXANAttributes"},
    {"SubMenu", [](GuiProgram& p) { p.click("subMenuItem0"); }, "STATE_NORMAL", "PageCardIdentify"},
    {"BottomMenu", [](GuiProgram& p) { p.click("bottomMenuItem1"); }, "STATE_NORMAL", "PageHelpDocOnline"},
    {"Logo", [](GuiProgram& p) { p.click("imageLogo"); }, "STATE_HOME", ""},
    {"KeyFromSubMenu",
     [](GuiProgram& p) {
         // The notes page hands the focus back to its sub-menu; any key there asks first.
         QMetaObject::invokeMethod(p.findAny("subMenuList"), "forceActiveFocus");
         p.key(Qt::Key_Escape);
     },
     "STATE_NORMAL", "PageCardNotes"},
};

class UnsavedNotes : public ::testing::TestWithParam<ExitCase> {};

}  // namespace

TEST_P(UnsavedNotes, StayKeepsTheNotesAndLeaveGoesOn) {
    const ExitCase& c = GetParam();
    GuiProgram program;
    program.activate();  // for Escape on the dialog
    program.click("mainMenuItem0");
    ASSERT_TRUE(program.waitSettled());
    program.dismissPopup();  // the identity page's report of the missing card
    program.click("subMenuItem2");
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageCardNotes"; }));
    program.dismissPopup();
    QObject* loader = program.findAny("pageLoader");
    QObject* form = program.findAny("mainForm");

    // Stay, as the button or as the dialog's cancel (Escape), then leave.
    enum class Answer { Stay, Escape, Leave };
    // Leave comes last because it discards the notes page that the other two answers need.
    for (Answer answer : {Answer::Stay, Answer::Escape, Answer::Leave}) {
        SCOPED_TRACE(answer == Answer::Stay ? "stay" : answer == Answer::Escape ? "Escape" : "leave");
        // The unsaved state is set on the loader directly, without typing, and anew in each round.
        loader->setProperty("propertyUnsavedNotes", true);
        loader->setProperty("propertyBackupText", "my notes");
        QPointer<QObject> page(loader->property("item").value<QObject*>());
        c.leave(program);
        ASSERT_TRUE(program.waitFor([&] { return Open(program, "dialogUnsavedNotes"); }));
        EXPECT_DOUBLE_EQ(form->property("opacity").toDouble(), 0.5);
        EXPECT_EQ(program.state(), "STATE_NORMAL");  // nothing moved yet
        EXPECT_EQ(program.pageName(), "PageCardNotes");
        if (answer != Answer::Leave) {
            if (answer == Answer::Stay) {
                EXPECT_EQ(program.faultyTexts(), QStringList());
                program.screenshot("unsaved-notes");
                program.click("dialogUnsavedNotesStay");
            } else {
                program.key(Qt::Key_Escape);
            }
            ASSERT_TRUE(program.waitFor([&] { return Closed(program, "dialogUnsavedNotes"); }));
            // Staying must keep the very same page object, not load a fresh one with the same
            // name.
            EXPECT_FALSE(page.isNull());
            EXPECT_TRUE(loader->property("propertyUnsavedNotes").toBool());
            EXPECT_EQ(loader->property("propertyBackupText").toString(), "my notes");
        } else {
            program.click("dialogUnsavedNotesLeave");
            ASSERT_TRUE(program.waitFor([&] { return Closed(program, "dialogUnsavedNotes"); }));
            // For KeyFromSubMenu the page is PageCardNotes before and after, so only the old
            // object's end shows that leaving took place. For Logo, with its empty name, the
            // condition holds at once.
            ASSERT_TRUE(program.waitFor([&] { return page.isNull() || c.pageAfter[0] == '\0'; }));
            ASSERT_TRUE(program.waitSettled());
            EXPECT_EQ(program.state(), c.stateAfter);
            if (c.pageAfter[0] != '\0') {
                EXPECT_EQ(program.pageName(), c.pageAfter);
            }
            // Leaving drops the flag and the kept text together, so the discarded notes cannot
            // raise the question again.
            EXPECT_FALSE(loader->property("propertyUnsavedNotes").toBool());
            EXPECT_EQ(loader->property("propertyBackupText").toString(), "");
        }
        // Whatever the answer, the dimming of the main form must be gone with the dialog.
        EXPECT_DOUBLE_EQ(form->property("opacity").toDouble(), 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Shell, UnsavedNotes, ::testing::ValuesIn(kExits),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });
