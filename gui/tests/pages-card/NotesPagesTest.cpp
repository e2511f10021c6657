// The two notes pages on a card in the PIN-pad reader, the PIN typed on its keypad: notes written
// in the window and read back from the card, the card's byte limit as the keyboard meets it, the
// guard against leaving unsaved text, a PIN dialog given up, and the card pulled while a page
// reads.
#include "PagesCardBench.h"

#include "gapi/CallBackData.h"
#include "gapi/GAPI.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <vector>

using namespace guitest;
using namespace pagestest;

namespace {

constexpr const char* kPinPad = "PinPad B";
constexpr const char* kAuthPin = "1234";
constexpr const char* kCard = "chip1-vob";

struct NotesPage {
    const char* name;
    int subEntry;  // in the card menu of a national card
    bool pinToRead;
};
const NotesPage kPublic{"PageCardNotes", 2, false};
const NotesPage kPrivate{"PageCardNotesPrivate", 3, true};

class NotesPages : public PageTest {
protected:
    // The program with the card in the PIN-pad reader, the card menu open on its identity page.
    GuiProgram& StartWithCard(const QString& language = QStringLiteral("en")) {
        Insert(kCard, kPinPad);
        StartSettings start;
        start.language = language;
        start.animations = false;
        GuiProgram& program = Start(start);
        Open(0, 0, "PageCardIdentify");
        EXPECT_TRUE(program.waitFor([&] { return program.property("exportPhotoButton", "enabled").toBool(); }));
        return program;
    }

    // Opens the notes page from the sub-menu (the PIN typed first where reading asks for it) and
    // waits until its notes are read.
    void OpenNotes(const NotesPage& page) {
        if (page.pinToRead)
            Keypad({kAuthPin});
        Open(0, page.subEntry, page.name);
        WaitRead();
    }
    void WaitRead() {
        GuiProgram& program = Program();
        ASSERT_TRUE(program.waitFor([&] {
            return !program.property("busyIndicator", "running").toBool() &&
                   program.property("notesEdit", "enabled").toBool();
        }));
    }

    // The keypad's entries for the next PIN: none left over from an operation that did not ask.
    void Keypad(const std::vector<std::string>& entries) {
        Control(kPinPad).request("keypad clear");
        Control(kPinPad).keypad(entries);
    }

    QString EditorText() { return Program().property("notesEdit", "text").toString(); }
    bool Unsaved() { return Program().property("pageLoader", "propertyUnsavedNotes").toBool(); }

    // Keys as a keyboard gives them: one event per character, a character outside the basic plane
    // whole.
    void TypeText(const QString& text) {
        for (uint codePoint : text.toUcs4()) {
            const QString character = QString::fromUcs4(&codePoint, 1);
            QTest::sendKeyEvent(QTest::Press, Program().window(), Qt::Key_unknown, character, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, Program().window(), Qt::Key_unknown, character, Qt::NoModifier);
        }
    }
    // Replaces the whole text with a paste.
    void PasteOver(const QString& text) {
        Program().click("notesEdit");
        Program().key(Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            Program().key(Qt::Key_Delete);
        else
            Paste(text);
    }
    void Paste(const QString& text) {
        // The X server confirms the program as the clipboard's owner in its own time: the keys
        // paste once the clipboard gives the text back, as a person pastes what they copied.
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(text);
        ASSERT_TRUE(Program().waitFor([&] { return clipboard->text() == text; }));
        Program().key(Qt::Key_V, Qt::ControlModifier);
    }

    // Saves with the PIN typed on the keypad; the pop-up's title and body, closed.
    std::pair<QString, QString> Save(const std::vector<std::string>& keypad = {kAuthPin}) {
        Keypad(keypad);
        Program().click("notesSaveButton");
        return Popup();
    }
    std::pair<QString, QString> Popup() {
        GuiProgram& program = Program();
        if (!program.waitFor([&] { return program.find("generalPopUpTitle") != nullptr; }))
            return {"<no pop-up>", ""};
        const QString title = program.text("generalPopUpTitle");
        return {title, TakePopup()};
    }

    // The page as the reader choice leaves it: loaded again in place.
    void ReloadByReaderChoice() {
        GuiProgram& program = Program();
        QObject* before = program.property("pageLoader", "item").value<QObject*>();
        QMetaObject::invokeMethod(&program.program().gapi(), "signalReaderContext");
        ASSERT_TRUE(program.waitFor([&] { return program.find("readerDialogOk") != nullptr; }));
        // The user picks the reader that holds the card.
        QObject* combo = program.item("readerCombo");
        for (int i = 0; i < combo->property("count").toInt(); ++i) {
            QString reader;
            QMetaObject::invokeMethod(combo, "textAt", Q_RETURN_ARG(QString, reader), Q_ARG(int, i));
            if (reader.contains(kPinPad))
                combo->setProperty("currentIndex", i);
        }
        program.click("readerDialogOk");
        ASSERT_TRUE(program.waitFor([&] {
            return program.property("pageLoader", "item").value<QObject*>() != before &&
                   !program.property("readerDialog", "visible").toBool();
        }));
    }
};

// Written in the window, then read from the card by a page loaded afresh: the text comes back
// whole, mark-up characters included, as plain text.
TEST_F(NotesPages, WrittenAndReadBackOfBothKinds) {
    GuiProgram& program = StartWithCard();
    struct Kind {
        NotesPage page;
        QString text;
    };
    const Kind kinds[] = {
        {kPublic, QString::fromUtf8("<b>Grupo sangu\xC3\xADneo</b> A+ & \"ver verso\";\nsegunda linha")},
        {kPrivate, QString::fromUtf8("Alergia: penicilina <i>grave</i> \xE2\x80\x94 contacto: Rui")},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.page.name);
        OpenNotes(kind.page);
        PasteOver(kind.text);
        ASSERT_EQ(EditorText(), kind.text);
        EXPECT_TRUE(Unsaved());
        EXPECT_EQ(Save(), std::make_pair(QString("Success"), QString("The notes were written to the card.")));
        EXPECT_FALSE(Unsaved());
        EXPECT_EQ(program.property("pageLoader", "propertyBackupText").toString(), "");

        // Away to the identity page with nothing asked, and back: read from the card again.
        program.click("subMenuItem0");
        ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageCardIdentify"; }));
        OpenNotes(kind.page);
        EXPECT_EQ(EditorText(), kind.text);
        EXPECT_FALSE(Unsaved());
        EXPECT_EQ(program.property("notesEdit", "textFormat").toInt(), 0) << "plain text";
        EXPECT_EQ(program.property("notesEdit", "lineCount").toInt(), kind.text.count('\n') + 1)
            << "no mark-up interpreted";
    }

    // Saved, then emptied in the window: the page still knows the card holds text, so leaving
    // asks first.
    PasteOver("x");
    program.key(Qt::Key_Backspace);
    ASSERT_EQ(EditorText(), "");
    EXPECT_TRUE(Unsaved());
}

struct LimitCase {
    const char* name;
    QString before;  // the notes before the key
    int cursor;      // where the key is typed (-1: the end)
    QString typed;   // typed, or pasted when paste is set
    bool paste;
    bool accepted;
    const char* percent;
    int cursorAfterRefusal;
};

const QString kA998(998, 'a');
const QString kA999(999, 'a');
const QString kTilde = QString::fromUtf8("\xC3\xA3");          // two bytes
const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80");  // four bytes, two UTF-16 units

const LimitCase kLimitCases[] = {
    {"ascii to 999 bytes", kA998, -1, "b", false, true, " 100%", 0},
    {"ascii to 1000 bytes", kA999, -1, "b", false, false, " 100%", 999},
    {"ascii to 1000 bytes in the middle", kA999, 10, "b", false, false, " 100%", 10},
    {"two-byte character across the limit", kA998, -1, kTilde, false, false, " 100%", 998},
    {"two-byte character to 999 bytes", QString(997, 'a'), -1, kTilde, false, true, " 100%", 0},
    {"four-byte character across the limit", QString(996, 'a'), 5, kSmile, false, false, " 100%", 5},
    {"four-byte character to 999 bytes", QString(995, 'a'), 5, kSmile, false, true, " 100%", 0},
    {"long paste over a short note", "short", 2, QString(1200, 'x'), true, false, " 1%", 2},
    {"long paste, cursor at the start", QString(500, 'a'), 0, QString(600, 'x'), true, false, " 50%", 0},
};

// The card holds 1000 bytes with the terminating zero: a key that would make the UTF-8 text 1000
// bytes or more is refused with the warning, the whole text before it comes back, and the cursor
// stands where it stood before the key.
TEST_F(NotesPages, ByteLimit) {
    GuiProgram& program = StartWithCard();
    OpenNotes(kPublic);
    for (const LimitCase& c : kLimitCases) {
        SCOPED_TRACE(c.name);
        PasteOver(c.before);
        ASSERT_EQ(EditorText(), c.before);
        if (c.cursor >= 0)
            program.item("notesEdit")->setProperty("cursorPosition", c.cursor);
        if (c.paste)
            Paste(c.typed);
        else
            TypeText(c.typed);
        if (c.accepted) {
            QString expected = c.before;
            expected.insert(c.cursor >= 0 ? c.cursor : expected.size(), c.typed);
            EXPECT_EQ(EditorText(), expected);
            EXPECT_EQ(program.find("generalPopUpTitle"), nullptr);
            EXPECT_DOUBLE_EQ(program.property("notesProgressBar", "value").toDouble(), 1.0);
        } else {
            EXPECT_EQ(Popup(), std::make_pair(QString("Warning"),
                                              QString("The notes have reached the size that the card can hold.")));
            EXPECT_EQ(EditorText(), c.before);
            EXPECT_EQ(program.property("notesEdit", "cursorPosition").toInt(), c.cursorAfterRefusal);
        }
        EXPECT_EQ(program.property("PageCardNotes", "propertyPercentText").toString(), c.percent);
    }
    PasteOver("");
    EXPECT_EQ(program.property("PageCardNotes", "propertyPercentText").toString(), " 0%");
}

// Leaving with unsaved text asks first: "stay" keeps the page and its text, also across a reload
// of the page; "leave" drops the text and the card's text comes back.
TEST_F(NotesPages, UnsavedTextGuard) {
    GuiProgram& program = StartWithCard();
    program.activate();  // for Escape on the dialog
    OpenNotes(kPublic);
    PasteOver("on the card");
    ASSERT_EQ(Save().first, "Success");
    program.click("notesEdit");
    program.key(Qt::Key_End, Qt::ControlModifier);
    TypeText(" and edited");
    ASSERT_TRUE(Unsaved());

    program.click("subMenuItem1");
    ASSERT_TRUE(program.waitFor([&] { return program.property("dialogUnsavedNotes", "opened").toBool(); }));
    EXPECT_EQ(program.text("dialogUnsavedNotesTitle"), "Notes not saved");
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("notes-unsaved");
    program.click("dialogUnsavedNotesStay");
    ASSERT_TRUE(program.waitFor([&] { return !program.property("dialogUnsavedNotes", "visible").toBool(); }));
    EXPECT_EQ(program.pageName(), "PageCardNotes");
    EXPECT_EQ(EditorText(), "on the card and edited");
    EXPECT_TRUE(Unsaved());

    // Escape is the dialog's cancel: it stays too, the text kept, and the focus back in the text,
    // where the next keys go on typing.
    program.click("subMenuItem1");
    ASSERT_TRUE(program.waitFor([&] { return program.property("dialogUnsavedNotes", "opened").toBool(); }));
    program.key(Qt::Key_Escape);
    ASSERT_TRUE(program.waitFor([&] { return !program.property("dialogUnsavedNotes", "visible").toBool(); }));
    EXPECT_EQ(program.pageName(), "PageCardNotes");
    EXPECT_EQ(EditorText(), "on the card and edited");
    EXPECT_TRUE(Unsaved());
    EXPECT_TRUE(program.waitFor([&] { return program.property("notesEdit", "activeFocus").toBool(); }, 5000))
        << "the focus is on " << program.focusedName().toStdString();
    TypeText("!");
    EXPECT_EQ(EditorText(), "on the card and edited!");

    // The reader choice loads the page again: the edited text, not the card's.
    ReloadByReaderChoice();
    WaitRead();
    EXPECT_EQ(EditorText(), "on the card and edited!");
    EXPECT_TRUE(Unsaved());

    // Leave: the other page opens; back on the notes, the card's text.
    program.click("subMenuItem1");
    ASSERT_TRUE(program.waitFor([&] { return program.property("dialogUnsavedNotes", "opened").toBool(); }));
    program.click("dialogUnsavedNotesLeave");
    ASSERT_TRUE(program.waitFor([&] {
        return program.pageName() == "PageCardOtherData" && !program.property("dialogUnsavedNotes", "visible").toBool();
    }));
    EXPECT_FALSE(Unsaved());
    OpenNotes(kPublic);
    EXPECT_EQ(EditorText(), "on the card");
    EXPECT_FALSE(Unsaved());
}

// The PIN dialog given up or left to time out while the private notes are read the first time:
// nothing to edit. Given up while saving after they were read: the text stays, still editable and
// still unsaved.
TEST_F(NotesPages, PinNotGiven) {
    GuiProgram& program = StartWithCard();
    const std::pair<const char*, QString> entries[] = {{"cancel", "The PIN entry was cancelled."},
                                                       {"timeout", "The time to enter the PIN ran out."}};
    for (const auto& [entry, report] : entries) {
        SCOPED_TRACE(entry);
        Keypad({entry});
        Open(0, kPrivate.subEntry, kPrivate.name);
        EXPECT_EQ(Popup(), std::make_pair(QString("Error"), report));
        EXPECT_TRUE(program.waitFor([&] { return !program.property("busyIndicator", "running").toBool(); }));
        EXPECT_FALSE(program.property("notesEdit", "enabled").toBool());
        EXPECT_FALSE(program.property("notesSaveButton", "enabled").toBool());
        EXPECT_FALSE(Unsaved());
        program.click("subMenuItem0");
        ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageCardIdentify"; }));
    }

    OpenNotes(kPrivate);
    PasteOver("not written");
    EXPECT_EQ(Save({"cancel"}),
              std::make_pair(QString("Error"), QString("The notes could not be written to the card.")));
    EXPECT_TRUE(program.property("notesEdit", "enabled").toBool());
    EXPECT_EQ(EditorText(), "not written");
    EXPECT_TRUE(Unsaved());
}

// The card pulled while the notes page reads it: whether the reading failed or the removal came
// after the notes, the page ends empty and disabled, and leaving asks nothing. Put back, it reads
// again.
TEST_F(NotesPages, CardPulledWhileReading) {
    GuiProgram& program = StartWithCard();
    program.click(QStringLiteral("subMenuItem%1").arg(kPublic.subEntry));
    const long cardEventsBefore = CallBackRegistry::ended();
    Remove(kPinPad);
    EXPECT_NE(Popup().first, "<no pop-up>");
    ASSERT_TRUE(program.waitFor([&] {
        return program.pageName() == "PageCardNotes" && !program.property("busyIndicator", "running").toBool() &&
               !program.property("notesEdit", "enabled").toBool();
    }));
    EXPECT_EQ(EditorText(), "");
    EXPECT_FALSE(program.property("notesSaveButton", "enabled").toBool());
    EXPECT_FALSE(Unsaved());
    // More reports may follow the first (the reading's error and the removal): all have come once
    // the reading and the removal's card event have ended, and each closes.
    ASSERT_TRUE(program.waitFor(
        [&] { return CallBackRegistry::ended() > cardEventsBefore && GAPI::runningEventCallbacks() == 0; }));
    ASSERT_TRUE(program.waitIdle());
    while (program.find("generalPopUpTitle") != nullptr)
        TakePopup();

    Insert(kCard, kPinPad);
    Popup();
    WaitRead();
    EXPECT_TRUE(program.property("notesSaveButton", "enabled").toBool());

    program.click("subMenuItem0");
    EXPECT_TRUE(program.waitFor([&] { return program.pageName() == "PageCardIdentify"; }));
}

// The editor keeps the keys it uses and follows its cursor; Escape leaves it for the sub-menu at
// once, as it leaves every text field, and asks first while the text is unsaved.
TEST_F(NotesPages, KeysAndScrolling) {
    GuiProgram& program = StartWithCard();
    program.activate();  // for Escape on the dialog
    OpenNotes(kPublic);
    const QString onCard = EditorText();
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("line %1").arg(i);
    PasteOver(lines.join('\n'));
    EXPECT_GT(program.property("notesFlick", "contentY").toDouble(), 0) << "the cursor at the end is in view";
    program.key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(program.waitFor([&] { return program.property("notesFlick", "contentY").toDouble() == 0; }));

    program.key(Qt::Key_Delete);
    EXPECT_TRUE(EditorText().startsWith("ine 1\n"));
    EXPECT_TRUE(program.property("notesEdit", "activeFocus").toBool());
    program.key(Qt::Key_Up);
    EXPECT_TRUE(program.property("notesEdit", "activeFocus").toBool());

    // Backing out of the page with its text unsaved asks first, at the first Escape. A second
    // Escape cancels that: the page stays with its text, the focus back in it. Leaving loads the
    // page again with the card's text, the sub-menu keeping the focus.
    QPointer<QObject> page(program.property("pageLoader", "item").value<QObject*>());
    const QString edited = EditorText();
    program.key(Qt::Key_Escape);
    ASSERT_TRUE(program.waitFor([&] { return program.property("dialogUnsavedNotes", "opened").toBool(); }));
    program.key(Qt::Key_Escape);
    ASSERT_TRUE(program.waitFor([&] { return !program.property("dialogUnsavedNotes", "visible").toBool(); }));
    EXPECT_EQ(program.property("pageLoader", "item").value<QObject*>(), page.data());
    EXPECT_EQ(EditorText(), edited);
    EXPECT_TRUE(Unsaved());
    EXPECT_TRUE(program.waitFor([&] { return program.property("notesEdit", "activeFocus").toBool(); }, 5000))
        << "the focus is on " << program.focusedName().toStdString();
    program.key(Qt::Key_Escape);
    ASSERT_TRUE(program.waitFor([&] { return program.property("dialogUnsavedNotes", "opened").toBool(); }));
    program.click("dialogUnsavedNotesLeave");
    ASSERT_TRUE(program.waitFor([&] { return page.isNull() && program.pageName() == "PageCardNotes"; }));
    WaitRead();
    EXPECT_EQ(EditorText(), onCard);
    EXPECT_FALSE(Unsaved());
    EXPECT_TRUE(program.waitFor([&] { return program.property("subMenuList", "activeFocus").toBool(); }));
}

// In the text the back keys that edit it (Left, Backspace, Delete) stay there, also where they have
// nothing left to edit; Escape goes back to the sub-menu at once, as from every text field, and
// the text stays as it was.
TEST_F(NotesPages, EscapeLeavesTheTextAtOnceAndTheEditingKeysStay) {
    GuiProgram& program = StartWithCard();
    OpenNotes(kPublic);
    const QString onCard = EditorText();
    ASSERT_FALSE(onCard.isEmpty());
    program.click("notesEdit");
    ASSERT_TRUE(program.waitFor([&] { return program.property("notesEdit", "activeFocus").toBool(); }));
    const struct {
        const char* name;
        Qt::Key to;  // with Ctrl: where the cursor goes first
        Qt::Key key;
    } keys[] = {{"Left", Qt::Key_Home, Qt::Key_Left},
                {"Backspace", Qt::Key_Home, Qt::Key_Backspace},
                {"Delete", Qt::Key_End, Qt::Key_Delete}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        program.key(k.to, Qt::ControlModifier);
        program.key(k.key);
        EXPECT_TRUE(program.property("notesEdit", "activeFocus").toBool())
            << "on " << program.focusedName().toStdString();
        EXPECT_EQ(EditorText(), onCard);
    }
    QPointer<QObject> page(program.property("pageLoader", "item").value<QObject*>());
    program.key(Qt::Key_Escape);
    EXPECT_TRUE(program.waitFor([&] { return program.property("subMenuList", "activeFocus").toBool(); }, 5000))
        << "Escape left the focus on " << program.focusedName().toStdString();
    EXPECT_FALSE(program.property("dialogUnsavedNotes", "opened").toBool());
    EXPECT_EQ(program.property("pageLoader", "item").value<QObject*>(), page.data());
    EXPECT_EQ(EditorText(), onCard);
    EXPECT_FALSE(Unsaved());
}

// Both pages in each language, with a text and the size row filled, the warning at the limit and
// the unsaved-notes dialog on leaving.
class NotesLanguages : public NotesPages, public ::testing::WithParamInterface<const char*> {};

TEST_P(NotesLanguages, BothPages) {
    GuiProgram& program = StartWithCard(GetParam());
    for (const NotesPage& page : {kPublic, kPrivate}) {
        const QString name = QString::fromLatin1(page.name);
        OpenNotes(page);
        PasteOver(QString::fromUtf8("Grupo sangu\xC3\xADneo A+\nContacto: Rui, 912 345 678\n") + QString(300, 'x'));
        EXPECT_EQ(program.faultyTexts(), QStringList());
        program.screenshot(name);

        PasteOver(QString(999, 'x'));
        TypeText("y");
        ASSERT_TRUE(program.waitFor([&] { return program.property("generalPopUp", "opened").toBool(); }));
        EXPECT_EQ(program.faultyTexts(), QStringList());
        program.screenshot(name + "-limit");
        TakePopup();

        program.click("subMenuItem0");
        ASSERT_TRUE(program.waitFor([&] { return program.property("dialogUnsavedNotes", "opened").toBool(); }));
        EXPECT_EQ(program.faultyTexts(), QStringList());
        program.screenshot(name + "-unsaved");
        program.click("dialogUnsavedNotesLeave");
        ASSERT_TRUE(program.waitFor([&] {
            return program.pageName() == "PageCardIdentify" &&
                   !program.property("dialogUnsavedNotes", "visible").toBool();
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, NotesLanguages, ::testing::Values("en", "pt", "fr"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
