// The frameless window's own frame: the resize strips with their minimum size, the title bar that
// moves the window and its buttons, and a window brought back inside the screen.
#include "GuiHarness.h"

#include "app/AppController.h"

#include <QQuickItem>
#include <QQuickWindow>

using namespace guitest;

namespace {

struct StripCase {
    const char* name;
    const char* strip;
    QPoint by;
    int width;  // expected afterwards, from 1024 × 576
    int height;
    int xShift;  // how far the window's left edge moved
};

const StripCase kStrips[] = {
    {"RightWider", "frameRight", QPoint(100, 0), 1124, 576, 0},
    {"RightBelowMinimum", "frameRight", QPoint(-300, 0), 1024, 576, 0},  // exactly the minimum
    {"LeftWider", "frameLeft", QPoint(-80, 0), 1104, 576, -80},
    {"LeftBelowMinimum", "frameLeft", QPoint(200, 0), 1024, 576, 0},
    {"BottomTaller", "frameBottom", QPoint(0, 90), 1024, 666, 0},
    {"BottomBelowMinimum", "frameBottom", QPoint(0, -200), 1024, 576, 0},
};

class ResizeStrips : public ::testing::TestWithParam<StripCase> {};

}  // namespace

TEST_P(ResizeStrips, ResizeTheWindowNeverBelowItsMinimum) {
    const StripCase& c = GetParam();
    GuiProgram program;
    QQuickWindow* window = program.window();
    window->setPosition(100, 100);
    ASSERT_TRUE(program.waitFor([&] { return window->position() == QPoint(100, 100); }));
    ASSERT_EQ(window->size(), QSize(1024, 576));

    program.drag(QString::fromLatin1(c.strip), c.by);
    ASSERT_TRUE(program.waitFor([&] { return window->size() == QSize(c.width, c.height); }))
        << window->width() << "x" << window->height();
    EXPECT_EQ(window->x(), 100 + c.xShift);
    ASSERT_TRUE(program.waitSettled());  // the columns follow the new width
}

INSTANTIATE_TEST_SUITE_P(Shell, ResizeStrips, ::testing::ValuesIn(kStrips),
                         [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

TEST(ShellWindow, TheTitleBarMovesTheWindowAndItsButtonsMaximiseAndRestore) {
    GuiProgram program;
    QQuickWindow* window = program.window();
    window->setPosition(50, 60);
    ASSERT_TRUE(program.waitFor([&] { return window->position() == QPoint(50, 60); }));
    program.drag("titleBarText", QPoint(120, 70));
    ASSERT_TRUE(program.waitFor([&] { return window->position() == QPoint(170, 130); }))
        << window->x() << "," << window->y();

    // (The test's X server has no window manager to give a maximised window the whole screen;
    // the window's own state and the button's picture show the change.)
    EXPECT_EQ(program.property("titleBarMaximize", "picture").toString(), "maximize");
    program.click("titleBarMaximize");
    ASSERT_TRUE(program.waitFor([&] { return window->visibility() == QWindow::Maximized; }));
    EXPECT_EQ(program.property("titleBarMaximize", "picture").toString(), "restore");
    program.click("titleBarMaximize");
    ASSERT_TRUE(program.waitFor([&] { return window->visibility() == QWindow::Windowed; }));
    EXPECT_EQ(program.property("titleBarMaximize", "picture").toString(), "maximize");
}

// A window larger than the screen and partly off it comes back to fit inside when a later start
// asks to restore it.
TEST(ShellWindow, RestoringKeepsTheWindowInsideTheScreen) {
    GuiProgram program;
    QQuickWindow* window = program.window();
    window->setGeometry(2000, -300, 3000, 1500);
    ASSERT_TRUE(program.waitFor([&] { return window->width() == 3000; }));

    program.program().controller().restoreScreen();
    ASSERT_TRUE(program.waitFor([&] {
        return window->width() <= kScreenWidth && window->height() <= kScreenHeight && window->x() >= 0 &&
               window->y() >= 0 && window->x() + window->width() <= kScreenWidth &&
               window->y() + window->height() <= kScreenHeight;
    })) << window->x()
        << "," << window->y() << " " << window->width() << "x" << window->height();
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(program.waitSettled());
    program.screenshot("restored");
}
