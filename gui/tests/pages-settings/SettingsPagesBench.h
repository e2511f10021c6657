#pragma once
// What the settings and help pages' cases share: the simulated readers with the generated cards,
// the program started (and started again) in a language, the way to a page of the bottom menu, and
// the settings as the store holds them.
#include "PagesCardBench.h"

#include <QString>

#include <memory>
#include <string>

namespace pagestest {
// The certificates that the card data's security object is checked against (PagesCardBench.cpp).
void InstallCertificates();
}  // namespace pagestest

namespace settingstest {

// The user's settings file's text ("" when there is none), and whether it holds the line.
std::string UserStoreText();
bool StoreHolds(const std::string& line);

class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Insert(const std::string& card, const std::string& reader = "Reader A");
    void Remove(const std::string& reader = "Reader A");
    cardsim::ControlClient Control(const std::string& reader = "Reader A");

    // Starts the program in the language (no start-up help); a program already running ends
    // first, as when the user starts it again.
    guitest::GuiProgram& StartIn(const QString& language = QStringLiteral("en"), bool animations = false);
    guitest::GuiProgram& Program() { return *m_program; }
    // Opens an entry of the settings (bottom entry 0) or help (1) menu as a person does: the
    // menu opens on its first page, whose card reading ends (its pop-up closed) before the entry
    // is chosen.
    void OpenBottom(int bottomEntry, int subEntry, const QString& page);
    // Scrolls the page's column until the item shows, when it lies in one.
    void Reveal(const QString& objectName);
    void ClickShown(const QString& objectName);
    // The general pop-up's title and plain body once it shows; both "" when none shows.
    bool WaitPopup();
    QString PopupTitle();
    QString PopupBody();
    void ClosePopup();
    bool PopupShown();
    void CheckAndShoot(const QString& name);

    pagestest::OpenedUrls m_opened;

private:
    cardsim::Bench m_bench = cardsim::Bench::fromEnvironment();
    std::unique_ptr<guitest::GuiProgram> m_program;
};

}  // namespace settingstest
