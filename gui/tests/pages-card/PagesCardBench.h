#pragma once
// What the page tests share: the simulated readers with the generated cards, and the program
// started once the case's card is in.
#include "GuiHarness.h"

#include "control/bench.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <map>
#include <memory>
#include <string>

namespace pagestest {

// The generated card's folder, and the fields the generator wrote for it (identity.tsv).
std::string CardFolder(const std::string& card);
QString Generated(const std::string& card, const char* field);

// Catches what the interface hands to the system's browser or viewer (QDesktopServices), so that
// nothing outside the test opens.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;
    QStringList urls;
public slots:
    void open(const QUrl& url);
};

class PageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the card into the reader (Reader A unless said otherwise) before the program starts.
    void Insert(const std::string& card, const std::string& reader = "Reader A");
    void Remove(const std::string& reader = "Reader A");
    cardsim::ControlClient Control(const std::string& reader = "Reader A");
    // Stops the card service (the bench's pcscd) until the outage resumes it, or ends.
    std::unique_ptr<cardsim::ServiceOutage> StopService();

    guitest::GuiProgram& Start(const guitest::StartSettings& start = {});
    // Ends the program (before the cards change for the next start).
    void Stop();
    guitest::GuiProgram& Program() { return *m_program; }

    // Opens a sub-menu entry of a main-menu entry and waits until the page is shown.
    void Open(int mainEntry, int subEntry, const QString& page);
    // Waits until the general pop-up shows and returns its body text, then closes it.
    QString TakePopup();

    OpenedUrls m_opened;

private:
    cardsim::Bench m_bench = cardsim::Bench::fromEnvironment();
    std::unique_ptr<guitest::GuiProgram> m_program;
};

}  // namespace pagestest
