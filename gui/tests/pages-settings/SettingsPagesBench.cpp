/*
 * Drives the simulated readers and one running program on behalf of the settings and help page
 * tests. Cards go in and out through a reader's control client, while clicks, waits and pop-up
 * checks go through the program that StartIn holds, so StartIn must come before them. OpenBottom
 * then leads to a page, and Reveal scrolls its controls into reach. The store functions read the
 * settings file directly, independent of the program.
 */
#include "SettingsPagesBench.h"

#include <QQuickItem>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace settingstest {

using guitest::GuiProgram;
using guitest::StartSettings;

// A file that cannot be opened gives no characters, hence "".
std::string UserStoreText() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::ifstream in(std::string(config ? config : "") + "/jurn/registry", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Matches whole lines only: the newline put in front lets the first line match too. With the text
// "a=1\nb=2\n", "a=1" is found but "a" is not; a last line without its newline does not count.
bool StoreHolds(const std::string& line) {
    const std::string text = "\n" + UserStoreText();
    return text.find("\n" + line + "\n") != std::string::npos;
}

void SettingsPageTest::SetUp() {
    m_bench.reset();
    pagestest::InstallCertificates();
}

void SettingsPageTest::TearDown() {
    // The program ends first, while the readers it uses are still as the test left them.
    m_program.reset();
    m_bench.reset();
}

cardsim::ControlClient SettingsPageTest::Control(const std::string& reader) {
    return m_bench.control(m_bench.reader(reader));
}

void SettingsPageTest::Insert(const std::string& card, const std::string& reader) {
    Control(reader).insert(pagestest::CardFolder(card) + "/image.json");
}

void SettingsPageTest::Remove(const std::string& reader) { Control(reader).remove(); }

GuiProgram& SettingsPageTest::StartIn(const QString& language, bool animations) {
    // Ends the old program before the new one is constructed; the assignment below would otherwise
    // destroy it only afterwards. References from an earlier StartIn are invalid from here.
    m_program.reset();
    StartSettings start;
    start.language = language;
    start.animations = animations;
    m_program = std::make_unique<GuiProgram>(QStringList(), start);
    return *m_program;
}

void SettingsPageTest::OpenBottom(int bottomEntry, int subEntry, const QString& page) {
    GuiProgram& program = Program();
    if (program.property("mainMenuBottomList", "currentIndex").toInt() != bottomEntry) {
        program.click(QStringLiteral("bottomMenuItem%1").arg(bottomEntry));
        ASSERT_TRUE(program.waitSettled());
        // The settings menu opens on the signature picture page, which reads the card first;
        // without one it says so, and the user closes the report.
        program.dismissPopup();
    }
    // The menu may already have opened on the wanted page, which then needs no click.
    if (program.pageName() != page)
        program.click(QStringLiteral("subMenuItem%1").arg(subEntry));
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == page; })) << page.toStdString();
    ASSERT_TRUE(program.waitSettled());
}

// Scrolls the nearest enclosing flickable so that the item's top lies a third of the way down,
// within the scroll limits. With height 600 and content 1000, an item at 500 gives 300, and one at
// 900 gives 700, cut to 400.
void SettingsPageTest::Reveal(const QString& objectName) {
    GuiProgram& program = Program();
    QQuickItem* target = program.item(objectName);
    for (QQuickItem* at = target->parentItem(); at; at = at->parentItem()) {
        if (!at->inherits("QQuickFlickable"))
            continue;
        QQuickItem* flickable = at;
        auto* content = flickable->property("contentItem").value<QQuickItem*>();
        const QPointF inContent = target->mapToItem(content, QPointF(0, 0));
        const qreal room = qMax<qreal>(0, flickable->property("contentHeight").toReal() - flickable->height());
        const qreal wanted = qBound<qreal>(0, inContent.y() - flickable->height() / 3, room);
        flickable->setProperty("contentY", wanted);
        program.waitFor([&] { return qAbs(flickable->property("contentY").toReal() - wanted) < 1; });
        return;
    }
}

void SettingsPageTest::ClickShown(const QString& objectName) {
    Reveal(objectName);
    Program().click(objectName);
}

bool SettingsPageTest::PopupShown() { return Program().popupShown(); }

bool SettingsPageTest::WaitPopup() {
    GuiProgram& program = Program();
    return program.waitFor([&] {
        return program.find(QStringLiteral("generalPopUpTitle")) != nullptr &&
               program.property(QStringLiteral("generalPopUp"), "opened").toBool();
    });
}

// Looks once without waiting, so call WaitPopup first.
QString SettingsPageTest::PopupTitle() {
    GuiProgram& program = Program();
    return program.find(QStringLiteral("generalPopUpTitle")) ? program.text(QStringLiteral("generalPopUpTitle"))
                                                             : QString();
}

QString SettingsPageTest::PopupBody() {
    GuiProgram& program = Program();
    return program.find(QStringLiteral("generalPopUpBodyText"))
               ? program.plainText(QStringLiteral("generalPopUpBodyText"))
               : QString();
}

void SettingsPageTest::ClosePopup() { Program().closePopup(); }

void SettingsPageTest::CheckAndShoot(const QString& name) {
    // A non-fatal check, so the screenshot is taken even when faulty texts are found.
    EXPECT_EQ(Program().faultyTexts(), QStringList{}) << name.toStdString();
    Program().screenshot(name);
}

}  // namespace settingstest
