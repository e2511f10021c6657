// The frameless window's own frame: the resize strips with their minimum size, the title bar that
// moves the window and its buttons, and a window brought back inside the screen.
#include "GuiHarness.h"

#include "app/AppController.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <vector>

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

// The program's window at (100, 100) in its starting size, where each case's drag begins.
QQuickWindow* PlaceWindow(GuiProgram& program) {
    QQuickWindow* window = program.window();
    window->setPosition(100, 100);
    EXPECT_TRUE(program.waitFor([&] { return window->position() == QPoint(100, 100); }));
    EXPECT_EQ(window->size(), QSize(1024, 576));
    return window;
}

// The window's size and place once the drag has ended; false if the size never came.
bool EndsResized(GuiProgram& program, const StripCase& c) {
    QQuickWindow* window = program.window();
    if (!program.waitFor([&] { return window->size() == QSize(c.width, c.height); })) {
        ADD_FAILURE() << "the window is " << window->width() << "x" << window->height();
        return false;
    }
    EXPECT_EQ(window->x(), 100 + c.xShift);
    return true;
}

}  // namespace

TEST_P(ResizeStrips, ResizeTheWindowNeverBelowItsMinimum) {
    const StripCase& c = GetParam();
    GuiProgram program;
    PlaceWindow(program);
    program.drag(QString::fromLatin1(c.strip), c.by);
    ASSERT_TRUE(EndsResized(program, c));
    ASSERT_TRUE(program.waitSettled());  // the columns follow the new width
}

INSTANTIATE_TEST_SUITE_P(Shell, ResizeStrips, ::testing::ValuesIn(kStrips),
                         [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

namespace {

// The cases that make the window larger than the minimum it starts at.
std::vector<StripCase> GrowingStrips() {
    std::vector<StripCase> growing;
    for (const StripCase& c : kStrips) {
        if (c.width > 1024 || c.height > 576)
            growing.push_back(c);
    }
    return growing;
}

// The window's geometry one move of the drag earlier.
QRect OneMoveEarlier(const StripCase& c, const QRect& now) {
    const QPoint move = c.by / 10;
    if (QString::fromLatin1(c.strip) == "frameLeft")
        return now.adjusted(-move.x(), 0, 0, 0);
    return now.adjusted(0, 0, -move.x(), -move.y());
}

class ResizeStripsConfirmedLate : public ::testing::TestWithParam<StripCase> {};

}  // namespace

// A loaded window system confirms a size after the next move has asked for another: the window
// takes the older size back for a moment. The edge still ends where the pointer does.
TEST_P(ResizeStripsConfirmedLate, TheEdgeEndsAtThePointer) {
    const StripCase& c = GetParam();
    GuiProgram program;
    QQuickWindow* window = PlaceWindow(program);
    program.drag(QString::fromLatin1(c.strip), c.by, [&] {
        const QRect earlier = OneMoveEarlier(c, window->geometry());
        window->setGeometry(earlier);
        EXPECT_TRUE(program.waitFor([&] { return window->geometry() == earlier; }));
    });
    EXPECT_TRUE(EndsResized(program, c));
}

INSTANTIATE_TEST_SUITE_P(Shell, ResizeStripsConfirmedLate, ::testing::ValuesIn(GrowingStrips()),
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
