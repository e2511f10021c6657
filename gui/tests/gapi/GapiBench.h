// What the GAPI tests share: a GUI application on the offscreen platform, the simulated readers
// with the generated cards, the SDK started and released around each case, and one GAPI made
// when the case asks for it (so that the case decides which cards are in before its callbacks
// start).
#ifndef FASKO_GUI_TESTS_GAPI_GAPIBENCH_H
#define FASKO_GUI_TESTS_GAPI_GAPIBENCH_H

#include "gapi/GAPI.h"

#include "OutsideBench.h"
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
constexpr int WAIT_MS = 30000;

// The identity fields the generator wrote for the card, by their names in identity.tsv.
std::map<std::string, std::string> GeneratedFields(const std::string& card);
// Width and height of the card's photo before compression (photo.ppm).
QSize GeneratedPhotoSize(const std::string& card);

// Runs the Qt event loop until the condition holds (looked at after each event batch), at most
// WAIT_MS; true when it holds.
bool WaitUntil(const std::function<bool()>& condition);

// Records a signal as the interface receives it: on the GUI thread, queued there when the signal
// comes from a pool task or a card-event thread. (QSignalSpy records on the emitting thread, so
// reading it on the GUI thread while a card-event thread appends is a data race.) Use it on the
// GUI thread only.
class QueuedSpy {
public:
    template <typename Sender, typename... Args>
    QueuedSpy(Sender* sender, void (Sender::*signal)(Args...)) {
        QObject::connect(sender, signal, &m_receiver, [this](Args... args) {
            m_calls.append(QVariantList{QVariant::fromValue(std::decay_t<Args>(args))...});
        });
    }
    int count() const { return m_calls.size(); }
    bool isEmpty() const { return m_calls.isEmpty(); }
    const QVariantList& at(int index) const { return m_calls.at(index); }
    const QVariantList& last() const { return m_calls.last(); }
    // Waits until at least count signals have come.
    bool wait(int count = 1) {
        return WaitUntil([this, count] { return m_calls.size() >= count; });
    }

private:
    QObject m_receiver;  // of the GUI thread
    QList<QVariantList> m_calls;
};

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
