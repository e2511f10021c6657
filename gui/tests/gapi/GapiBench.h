// What the GAPI tests share: a GUI application on the offscreen platform, the simulated readers
// with the generated cards, the SDK started and released around each case, and one GAPI made
// when the case asks for it (so that the case decides which cards are in before its callbacks
// start).
#ifndef FASKO_GUI_TESTS_GAPI_GAPIBENCH_H
#define FASKO_GUI_TESTS_GAPI_GAPIBENCH_H

#include "gapi/GAPI.h"

#include "OutsideBench.h"
#include "QueuedSpy.h"
#include "control/bench.h"

#include <gtest/gtest.h>

#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace gapitest {

using outside_test::ImageFile;

// How long a case waits at most for the signal or state it needs.
constexpr int WAIT_MS = guitest::SIGNAL_WAIT_MS;

// The identity fields the generator wrote for the card, by their names in identity.tsv.
std::map<std::string, std::string> GeneratedFields(const std::string& card);
// Width and height of the card's photo before compression (photo.ppm).
QSize GeneratedPhotoSize(const std::string& card);

using guitest::QueuedSpy;
using guitest::WaitUntil;

class GapiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The GAPI of this case, made at the first call (its callbacks start then, and the first
    // events they report, the readers' state at that moment, have come when it returns).
    GAPI& Gapi();
    // Ends it as the program does: quitApplication inside the event loop, then destroyed.
    void QuitGapi();

    void Insert(const std::string& card, const std::string& readerPart = "Reader A");
    void Remove(const std::string& readerPart = "Reader A");
    cardsim::ControlClient Control(const std::string& readerPart = "Reader A");
    // The reader's index in GAPI's reader list.
    int ReaderIndex(const std::string& readerPart);
    // Waits until no card-event callback runs any more (after the events a change caused).
    bool CallbacksSettled();
    // Waits until each reader GAPI lists has reported once since CallBackRegistry::ended() gave
    // endedBefore (a registration's first reports), and their signals have been delivered.
    bool FirstReportsCame(long endedBefore);
    // Stops the card service (the bench's pcscd) until the outage resumes it, or ends.
    std::unique_ptr<cardsim::ServiceOutage> StopService();
    // With GAPI running: inserts the card and waits until its card event has been handled.
    bool InsertAndSettle(const std::string& card, const std::string& readerPart = "Reader A");

    // Starts reading identity and photo; true once signalCardDataChanged came.
    bool ReadCard();

private:
    cardsim::Bench m_bench = cardsim::Bench::fromEnvironment();
    std::unique_ptr<GAPI> m_gapi;
};

}  // namespace gapitest

#endif
