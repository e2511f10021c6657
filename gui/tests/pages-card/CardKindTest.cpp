// A card of the other kind put in while a card page shows (a national card and a residence permit,
// swapped in the reader): the page's top row shows the new card's kind, the card menu offers the
// address only for a residence permit, and the sub-menu marks exactly one entry as current, the
// page shown. Whichever card page is open: the notes pages read no identity, and the address page
// goes with the residence permit.
#include "PagesCardBench.h"

#include "gapi/GAPI.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

using namespace guitest;
using namespace pagestest;

// Named: the test programs' files are compiled together.
namespace cardkind {

constexpr const char* kPinPad = "PinPad B";
constexpr const char* kAuthPin = "1234";
const QColor kHighlight("#F8A51D");  // behind the sub-menu's current entry
const QColor kPlainText("#333333");

struct Swap {
    const char* name;
    const char* before;
    int subEntry;  // the page opened in the card menu of the card before
    const char* page;
    const char* after;
    const char* pageAfter;
    int currentAfter;  // the sub-menu entry of the page shown after
    const char* language;
};

void PrintTo(const Swap& swap, std::ostream* out) { *out << swap.name; }

const Swap kSwaps[] = {
    {"PublicNotesNationalToPermit", "chip1-vob", 2, "PageCardNotes", "chip1-kal", "PageCardNotes", 3, "en"},
    {"PublicNotesPermitToNational", "chip1-kal", 3, "PageCardNotes", "chip1-vob", "PageCardNotes", 2, "pt"},
    {"PrivateNotesNationalToPermit", "chip1-vob", 3, "PageCardNotesPrivate", "chip1-kal", "PageCardNotesPrivate", 4,
     "fr"},
    {"PrivateNotesPermitToNational", "chip1-kal", 4, "PageCardNotesPrivate", "chip1-vob", "PageCardNotesPrivate", 3,
     "en"},
    {"AddressPermitToNational", "chip1-kal", 2, "PageCardAdress", "chip1-vob", "PageCardIdentify", 0, "pt"},
    {"OtherDataNationalToPermit", "chip1-vob", 1, "PageCardOtherData", "chip1-kal", "PageCardOtherData", 1, "fr"},
};

class CardKind : public PageTest, public ::testing::WithParamInterface<Swap> {
protected:
    static bool Permit(const char* card) { return QString::fromLatin1(card).contains("kal"); }

    // The entries of the sub-menu that look marked on screen: the current entry's highlight behind
    // them (seen in the window's pixels, beside the entry's text), or their text or arrow otherwise
    // than a plain entry's (the current entry's white, the pointer's blue and bold, an arrow).
    QList<int> EntriesLookingMarked() {
        GuiProgram& program = Program();
        const QImage window = program.window()->grabWindow();
        const double scale = window.width() / double(program.window()->width());
        QList<int> marked;
        for (int i = 0; program.find(QStringLiteral("subMenuItem%1").arg(i)) != nullptr; ++i) {
            QQuickItem* entry = program.item(QStringLiteral("subMenuItem%1").arg(i));
            const QPointF beside = entry->mapToScene(QPointF(2, entry->height() / 2));
            const QString text = QStringLiteral("subMenuText%1").arg(i);
            const bool highlighted = window.pixelColor((beside * scale).toPoint()) == kHighlight;
            const bool plainText = program.property(text, "color").value<QColor>() == kPlainText &&
                                   !program.property(text, "font").value<QFont>().bold();
            const bool arrow =
                !program.property(QStringLiteral("subMenuArrow%1").arg(i), "source").toString().isEmpty();
            if (highlighted || !plainText || arrow)
                marked << i;
        }
        return marked;
    }

    // Closes the reports of the card's removal and of the new card with the keyboard as they come
    // (the pointer rests where the person last clicked: on the entry of the page opened), until the
    // page shows the new card's kind with its entry current; also types the PIN when the new
    // card's private notes ask for it.
    bool WaitShown(const Swap& swap) {
        GuiProgram& program = Program();
        const QString kind = Permit(swap.after) ? "kal.png" : "vob.png";
        return program.waitFor([&] {
            if (program.find("generalPopUpOk") != nullptr && program.property("generalPopUp", "opened").toBool()) {
                // Return closes the report that has the keys; one that a page took them from
                // takes a click (the pointer then leaves the menu).
                if (program.property("generalPopUpOk", "activeFocus").toBool())
                    program.key(Qt::Key_Return);
                else
                    program.click("generalPopUpOk");
            }
            if (Control(kPinPad).waitKeypad(std::chrono::milliseconds(0)))
                Control(kPinPad).keypad({kAuthPin});
            return program.pageName() == swap.pageAfter && program.program().gapi().runningCardTasks() == 0 &&
                   !program.popupShown() && program.property("imageCardType", "source").toString().endsWith(kind) &&
                   program.property("subMenuList", "currentIndex").toInt() == swap.currentAfter &&
                   !program.property("busyIndicator", "running").toBool();
        });
    }
};

TEST_P(CardKind, PagesFollowTheCardPutIn) {
    const Swap& swap = GetParam();
    Insert(swap.before, kPinPad);
    StartSettings start;
    start.language = swap.language;
    GuiProgram& program = Start(start);
    // The card menu as the card before offers it, once its identity was read.
    Open(0, 0, "PageCardIdentify");
    const int entriesBefore = Permit(swap.before) ? 5 : 4;
    ASSERT_TRUE(program.waitFor([&] { return program.property("subMenuList", "count").toInt() == entriesBefore; }));
    ASSERT_TRUE(program.waitFor([&] { return program.property("exportPhotoButton", "enabled").toBool(); }));
    Control(kPinPad).request("keypad clear");
    Control(kPinPad).keypad({kAuthPin});
    Open(0, swap.subEntry, swap.page);
    ASSERT_TRUE(program.waitFor([&] {
        return program.program().gapi().runningCardTasks() == 0 &&
               !program.property("busyIndicator", "running").toBool() &&
               program.property("imageCardType", "source")
                   .toString()
                   .endsWith(Permit(swap.before) ? "kal.png" : "vob.png");
    }));
    EXPECT_EQ(EntriesLookingMarked(), QList<int>{swap.subEntry});

    Remove(kPinPad);
    Insert(swap.after, kPinPad);
    ASSERT_TRUE(WaitShown(swap)) << program.pageName().toStdString() << " showing "
                                 << program.property("imageCardType", "source").toString().toStdString();
    // The address entry with a residence permit only.
    EXPECT_EQ(program.property("subMenuList", "count").toInt(), Permit(swap.after) ? 5 : 4);
    EXPECT_EQ(EntriesLookingMarked(), QList<int>{swap.currentAfter});
    EXPECT_EQ(program.faultyTexts(), QStringList());
    // Once the busy indicator has faded out.
    program.waitFor([&] {
        const auto* spinner = program.property("busyIndicator", "contentItem").value<QQuickItem*>();
        return spinner == nullptr || spinner->opacity() == 0;
    });
    program.screenshot(QStringLiteral("swapped-%1").arg(swap.name));
}

INSTANTIATE_TEST_SUITE_P(Swaps, CardKind, ::testing::ValuesIn(kSwaps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace cardkind
