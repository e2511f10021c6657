// Without a mouse: Tab and Shift+Tab round the shell's dialogs, the start help's home page and the
// signature help page, from where each puts the focus. A dialog keeps Tab among its controls; a page
// keeps it among its own, but the home page of the start help, which lies in the window's round:
// Tab goes on from it through the logo and the menus, whose last entry brings the focus back, and
// Shift+Tab the same way back. In each language, with a screenshot of the focus on a control.
#include "GuiHarness.h"

#include "gapi/GAPI.h"

#include <memory>

using namespace guitest;

namespace {

class ShellTabKeys : public ::testing::TestWithParam<TabCaseInLanguage<ShellTabKeys>> {
public:
    // The program in the case's language, on the start help when asked.
    GuiProgram& Start(bool startHelp = false) {
        StartSettings start;
        start.language = QString::fromLatin1(std::get<1>(GetParam()));
        start.showStartHelp = startHelp;
        start.animations = false;
        m_program = std::make_unique<GuiProgram>(QStringList(), start);
        EXPECT_TRUE(m_program->waitSettled());
        return *m_program;
    }
    GuiProgram& Program() { return *m_program; }

    bool Opened(const char* popup) {
        QObject* dialog = m_program->findAny(QString::fromLatin1(popup));
        return dialog && dialog->property("opened").toBool();
    }

    // The notes page with text that was not saved, and a press on another menu entry.
    void LeaveUnsavedNotes() {
        GuiProgram& program = Start();
        ASSERT_TRUE(program.openFromSubMenu("mainMenuItem0", 2, "PageCardNotes"));
        program.dismissPopup();  // no card
        program.findAny("pageLoader")->setProperty("propertyUnsavedNotes", true);
        program.click("mainMenuItem1");
        ASSERT_TRUE(program.waitFor([&] { return Opened("dialogUnsavedNotes"); }));
    }

private:
    std::unique_ptr<GuiProgram> m_program;
};

const TabCase<ShellTabKeys> kTabCases[] = {
    // The window's round from the logo, where the program puts the focus: the menus' entries.
    {"Menus",
     [](ShellTabKeys& t) { t.Start(); },
     "logoButton",
     {"mainMenuItem0", "mainMenuItem1", "mainMenuItem2", "mainMenuItem3", "bottomMenuItem0", "bottomMenuItem1",
      "logoButton"},
     "bottomMenuItem0",
     {},
     TabStart::Stop,
     BackKeys::OwnTest},
    {"StartHelp",
     [](ShellTabKeys& t) {
         // From the logo along the menus: Tab past the last entry of the bottom menu.
         GuiProgram& program = t.Start(true);
         for (int i = 0; i < 8 && program.focusedName() != "homeTitle"; ++i)
             program.key(Qt::Key_Tab);
     },
     "homeTitle",
     {"homeSubTitle", "buttonUserManual", "buttonSdkManual", "homeReminderCheckBox", "logoButton", "mainMenuItem0",
      "mainMenuItem1", "mainMenuItem2", "mainMenuItem3", "bottomMenuItem0", "bottomMenuItem1", "homeTitle"},
     "buttonUserManual",
     {},
     TabStart::Stop,
     BackKeys::OwnTest},
    {"SignatureHelp",
     [](ShellTabKeys& t) { ASSERT_TRUE(t.Start().openFromSubMenu("mainMenuItem2", 0, "PageServicesSignHelp")); },
     "signHelpTitle",
     {"signHelpSubTitle", "signHelpTopic1", "signHelpTopic2", "signHelpLink", "signHelpTitle"},
     "signHelpLink",
     {}},
    // The report puts the focus on its OK, its only stop (its text is none).
    {"GeneralPopUp",
     [](ShellTabKeys& t) {
         t.Start().click("mainMenuItem0");
         ASSERT_TRUE(t.Program().waitFor([&] { return t.Opened("generalPopUp"); }));  // no card
     },
     "generalPopUpOk",
     {"generalPopUpOk"},
     "generalPopUpOk",
     {},
     TabStart::Stop,
     BackKeys::OwnTest},
    {"ReaderChoice",
     [](ShellTabKeys& t) {
         emit t.Start().program().gapi().signalReaderContext();
         ASSERT_TRUE(t.Program().waitFor([&] { return t.Opened("readerDialog"); }));
     },
     "readerDialogOk",
     {"readerCombo", "readerDialogOk"},
     "readerCombo",
     {},
     TabStart::Stop,
     BackKeys::OwnTest},
    // The question, where the dialog puts the focus, is no stop.
    {"UnsavedNotes",
     [](ShellTabKeys& t) { t.LeaveUnsavedNotes(); },
     "dialogUnsavedNotesText",
     {"dialogUnsavedNotesLeave", "dialogUnsavedNotesStay", "dialogUnsavedNotesLeave"},
     "dialogUnsavedNotesStay",
     {},
     TabStart::LeftForGood,
     BackKeys::OwnTest},
};

}  // namespace

TEST_P(ShellTabKeys, GoRoundTheDialogOrThePageBothWays) { RunTabCase(*this); }

INSTANTIATE_TEST_SUITE_P(Shell, ShellTabKeys, TabCasesInLanguages(kTabCases), TabCaseName());

// From where the signature help page puts the focus each back key goes back to the sub-menu, where
// keypad Enter opens the page again.
class ShellBackKeys : public ShellTabKeys {};

TEST_P(ShellBackKeys, GoToTheSubMenu) { RunBackKeyCase(*this); }

INSTANTIATE_TEST_SUITE_P(Pages, ShellBackKeys, BackKeyCases(kTabCases), TabCaseName());

namespace {

// Return, Enter and Space each press the button that has the focus: here the OK of the general
// pop-up, where the pop-up puts the focus.
class ShellButtonKeys : public ::testing::TestWithParam<int> {};

TEST_P(ShellButtonKeys, PressTheFocusedButton) {
    GuiProgram program;
    program.click("mainMenuItem0");
    ASSERT_TRUE(program.waitFor([&] {
        QObject* popup = program.findAny("generalPopUp");
        return popup && popup->property("opened").toBool();
    }));  // no card
    ASSERT_EQ(program.focusedName().toStdString(), "generalPopUpOk");
    program.key(GetParam());
    EXPECT_TRUE(program.waitFor([&] { return !program.popupShown(); }));
}

INSTANTIATE_TEST_SUITE_P(Keys, ShellButtonKeys, ::testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
