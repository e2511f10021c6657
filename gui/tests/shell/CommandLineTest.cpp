// The program's arguments: "-test" runs in test mode, "advanced" with a path opens the advanced
// signature page, with the path when it names something that exists (in full, also when given
// relative to the folder the program starts in), and lists that file; both together do both. An
// argument list that is neither counts for nothing, and the program says so.
#include "CommandLine.h"
#include "GuiHarness.h"
#include "SettingsFiles.h"
#include "gapi/GAPI.h"
#include "pdfsign/tests/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

using namespace guitest;

namespace {

struct LineCase {
    QStringList arguments;
    bool testMode;
    bool advanced;
    QString path;  // the path kept, in full
    bool understood = true;
};

// The warnings the program gives while it lives (Qt's messages of type warning or worse).
class Warnings {
public:
    Warnings() { s_before = qInstallMessageHandler(&Note); }
    ~Warnings() { qInstallMessageHandler(s_before); }
    static QStringList lines() { return s_lines; }

private:
    static void Note(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            s_lines << message;
        if (s_before)
            s_before(type, context, message);
    }
    static inline QtMessageHandler s_before = nullptr;
    static inline QStringList s_lines;
};

}  // namespace

TEST(CommandLine, TestModeAndAdvancedFollowTheirRules) {
    QTemporaryDir dir;
    // The folder the program starts in, by its own name (the temporary folder's may pass a link).
    const CurrentFolder startFolder(dir.path());
    const QString folder = QDir::currentPath();
    const QString file = folder + "/contract.pdf";
    QFile(file).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir().mkdir("sub"));
    const LineCase cases[] = {
        {{}, false, false, {}},
        {{"-test"}, true, false, {}},
        {{"-TEST"}, false, false, {}, false},
        {{"-test", "more"}, false, false, {}, false},
        {{"-test", "-test"}, false, false, {}, false},
        {{"-test", "advanced", file}, true, true, file},
        {{"advanced", file, "-test"}, true, true, file},
        {{"-test", "advanced", "missing.pdf"}, true, true, {}},
        {{"-test", "advanced"}, false, false, {}, false},
        {{"advanced", "-test"}, false, true, {}},
        {{"advanced", file, "advanced", file}, false, false, {}, false},
        {{"advanced", file}, false, true, file},
        {{"advanced", folder}, false, true, folder},
        {{"advanced", folder + "/missing.pdf"}, false, true, {}},
        {{"advanced", "contract.pdf"}, false, true, file},
        {{"advanced", "./sub/../contract.pdf"}, false, true, file},
        {{"advanced", "."}, false, true, folder},
        {{"advanced", "missing.pdf"}, false, true, {}},
        {{"advanced"}, false, false, {}, false},
        {{"advanced", file, "more"}, false, false, {}, false},
        {{"Advanced", file}, false, false, {}, false},
    };
    for (const LineCase& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        const std::string name = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.testMode, c.testMode) << name;
        EXPECT_EQ(line.advanced, c.advanced) << name;
        EXPECT_EQ(line.advancedPath, c.path) << name;
        EXPECT_EQ(line.notUnderstood, c.understood ? QStringList() : c.arguments) << name;
    }
}

// The page comes without a transition, and lists the file given at start with its first page shown.
TEST(CommandLine, AdvancedOpensTheAdvancedSignaturePageWithTheFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("contrato de arrendamento.pdf");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Velna::pdftest::fixture("classic")), file));
    GuiProgram program({"advanced", file});
    EXPECT_EQ(program.state(), "STATE_EXPAND");
    EXPECT_EQ(program.pageName(), "PageServicesSignAdvanced");
    EXPECT_EQ(program.property("mainMenuList", "currentIndex").toInt(), 2);
    EXPECT_EQ(program.property("subMenuList", "currentIndex").toInt(), 2);
    EXPECT_EQ(program.window()->width(), 1025);
    EXPECT_EQ(program.program().gapi().getShortcutFlag(), 1);
    EXPECT_EQ(program.program().gapi().getShortcutInputPDF(), file);
    ASSERT_TRUE(program.waitFor([&] { return program.find("signAdvancedFile0") != nullptr; }))
        << "the file given at start is not listed";
    EXPECT_EQ(program.text("signAdvancedFile0"), file);
    EXPECT_EQ(program.find("signAdvancedFile1"), nullptr);
    EXPECT_TRUE(program.waitFor([&] {
        QQuickItem* page = qobject_cast<QQuickItem*>(program.find("pdfPreviewPage"));
        return page != nullptr && page->width() > 0 && program.find("pdfPreviewSeal") != nullptr;
    })) << "its first page is not shown";
    EXPECT_FALSE(program.popupShown());
    program.screenshot("advanced-start");
}

// Both together, as a tester signs a file with a test card: the title bar marks test mode, and the
// advanced signature page opens with the file.
TEST(CommandLine, TestModeAndAdvancedTogetherDoBoth) {
    QTemporaryDir dir;
    const QString file = dir.filePath("contract.pdf");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Velna::pdftest::fixture("classic")), file));
    GuiProgram program({"-test", "advanced", file});
    EXPECT_EQ(program.text("titleBarText"), "Torlanda eID  [Test mode]");
    EXPECT_EQ(program.pageName(), "PageServicesSignAdvanced");
    ASSERT_TRUE(program.waitFor([&] { return program.find("signAdvancedFile0") != nullptr; }))
        << "the file given at start is not listed";
    EXPECT_EQ(program.text("signAdvancedFile0"), file);
    EXPECT_FALSE(program.popupShown());
    program.screenshot("advanced-start-test-mode");
}

// Arguments it does not take start the program as plain "fasko-gui" would, and it says which on
// its standard error and in its log, at the log level that a person's settings keep by default.
TEST(CommandLine, ArgumentsNotUnderstoodAreSaid) {
    const Warnings warnings;
    GuiProgram program({"-test", "advance", "contract.pdf"});
    EXPECT_EQ(program.text("titleBarText"), "Torlanda eID");
    EXPECT_EQ(program.state(), "STATE_HOME");
    const QString said =
        "fasko-gui: arguments not understood, none of them used: "
        "\"-test\" \"advance\" \"contract.pdf\"; "
        "usage: fasko-gui [-test] [advanced FILE]";
    EXPECT_TRUE(warnings.lines().contains(said)) << warnings.lines().join('\n').toStdString();
    const std::string log = LogText();
    EXPECT_NE(log.find(" - eidgui - ERROR: " + said.toStdString()), std::string::npos) << log;
}

TEST(CommandLine, TestModeMarksTheTitleBar) {
    GuiProgram program({"-test"}, StartSettings{"fr"});
    EXPECT_EQ(program.text("titleBarText"), "Torlanda eID  [Mode test]");
}
