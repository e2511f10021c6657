// The program draws nothing while nothing changes. Each page of the menus is opened in turn, as a
// person does, with a residence permit in the reader (it has every page); once the page has ended
// its work (its card reading, its pop-up, its busy indicator's fading) the window draws no frame
// while the person does nothing. An animation left running out of sight (an indicator that was
// never stopped, or one on an item that is hidden) would draw frames without pause for as long as
// the program runs, which under software rendering costs several cores.
#include "PagesCardBench.h"

#include "gapi/GAPI.h"

using namespace guitest;
using namespace pagestest;

namespace {

// How long the window is watched for frames: a span in which nothing happens, not a wait.
constexpr int kIdleSpanMs = 2000;

struct Menu {
    const char* item;
    int pages;
};

// Every entry of the main and the bottom menus, with its pages.
const Menu kMenus[] = {{"mainMenuItem0", 5}, {"mainMenuItem1", 2},   {"mainMenuItem2", 3},
                       {"mainMenuItem3", 4}, {"bottomMenuItem0", 4}, {"bottomMenuItem1", 2}};

class IdleFrames : public PageTest {
protected:
    // Lets the page end what it started, then counts the frames drawn meanwhile.
    int FramesWhileIdle(GuiProgram& program) {
        EXPECT_TRUE(program.waitSettled());
        EXPECT_TRUE(program.waitIdle()) << program.pageName().toStdString();
        while (program.popupShown())
            TakePopup();
        EXPECT_TRUE(program.waitSpinnersGone()) << program.running().join("; ").toStdString();
        return program.framesOnceQuiet(kIdleSpanMs);
    }
};

TEST_F(IdleFrames, NoFrameIsDrawnWhileIdleAfterAnyPage) {
    // In the PIN-pad reader: the private notes ask the authentication PIN, typed there.
    Insert("chip1-kal", "PinPad B");
    Control("PinPad B").keypad({"1234", "1234"});
    GuiProgram& program = Start();
    ASSERT_TRUE(program.waitSettled());
    // The card menu gains its address entry once the start's reading knows the card's kind: the
    // entries are clicked once the menu is made for good.
    program.click("mainMenuItem0");
    ASSERT_TRUE(program.waitFor([&] { return program.property("subMenuList", "count").toInt() == 5; }));
    QStringList drawing;
    for (const Menu& menu : kMenus) {
        for (int page = 0; page < menu.pages; ++page) {
            // From the menu entry each time: a signature page folds the sub-menu away.
            program.click(menu.item);
            ASSERT_TRUE(program.waitSettled());
            while (program.popupShown())
                TakePopup();
            program.click(QStringLiteral("subMenuItem%1").arg(page));
            const QString shown = program.pageName();
            const int frames = FramesWhileIdle(program);
            if (frames != 0)
                drawing
                    << QStringLiteral("%1: %2 frames (%3)").arg(shown).arg(frames).arg(program.running().join("; "));
        }
    }
    EXPECT_EQ(drawing.join("\n").toStdString(), "");
    // Back home after every page: nothing left running from any of them.
    program.click("mainMenuItem0");
    EXPECT_EQ(FramesWhileIdle(program), 0) << "home after the pages";
}

}  // namespace
