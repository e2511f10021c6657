// The program's arguments: test mode only for exactly "-test"; "advanced" with a path opens the
// advanced signature page, with the path when it names something that exists, and lists that file.
#include "CommandLine.h"
#include "GuiHarness.h"
#include "gapi/GAPI.h"
#include "pdfsign/tests/Fixtures.h"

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
    bool keepsPath;
};

}  // namespace

TEST(CommandLine, TestModeAndAdvancedFollowTheirRules) {
    QTemporaryDir dir;
    const QString file = dir.filePath("contract.pdf");
    QFile(file).open(QIODevice::WriteOnly);
    const LineCase cases[] = {
        {{}, false, false, false},
        {{"-test"}, true, false, false},
        {{"-TEST"}, false, false, false},
        {{"-test", "more"}, false, false, false},
        {{"advanced", file}, false, true, true},
        {{"advanced", dir.path()}, false, true, true},
        {{"advanced", dir.filePath("missing.pdf")}, false, true, false},
        {{"advanced"}, false, false, false},
        {{"advanced", file, "more"}, false, false, false},
        {{"Advanced", file}, false, false, false},
    };
    for (const LineCase& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        const std::string name = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.testMode, c.testMode) << name;
        EXPECT_EQ(line.advanced, c.advanced) << name;
        EXPECT_EQ(line.advancedPath, c.keepsPath ? c.arguments.at(1) : QString()) << name;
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

TEST(CommandLine, TestModeMarksTheTitleBar) {
    GuiProgram program({"-test"}, StartSettings{"fr"});
    EXPECT_EQ(program.text("titleBarText"), "Torlanda eID  [Mode test]");
}
