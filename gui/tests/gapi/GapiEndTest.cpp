// The end of the program while a card-event callback runs: the end waits for it within its bound;
// a callback slower than the bound is let go and never reaches the destroyed GAPI (AddressSanitizer
// and ThreadSanitizer watch that).
#include "GapiBench.h"

#include "eidlib.h"
#include "gapi/CallBackData.h"

#include <QCoreApplication>
#include <QTimer>

namespace gapitest {
namespace {

class EndWhileACallbackRuns : public GapiTest {
protected:
    void SetUp() override {
        GapiTest::SetUp();
        // At the debug log level the callback of a new card also reads its serial number and
        // identity data for the log: the commands that SlowInsertion's skip counts on.
        Velna::QUARN_Config(Velna::QUARN_PARAM_LOGGING_LEVEL).setString("debug");
    }

    // Inserts a card one of whose answers comes after the delay, so that the insertion's callback
    // is still running when the program ends; true once it runs. The callback of a new card sends
    // some 80 commands (identity, security object, certificates); with skip the delay falls on a
    // late one, after the end has stopped the callbacks (which waits for the reader's call in
    // progress, as the SDK serialises the calls on a reader).
    bool SlowInsertion(const char* delayMs, const char* skip = "0") {
        Control().fault("*", std::string("skip ") + skip + " delay " + delayMs);
        Insert("chip1-vob");
        return WaitUntil([] { return GAPI::runningEventCallbacks() > 0; });
    }
};

TEST_F(EndWhileACallbackRuns, TheEndWaitsForIt) {
    GAPI& gapi = Gapi();
    QueuedSpy changed(&gapi, &GAPI::signalCardChanged);
    ASSERT_TRUE(SlowInsertion("1500"));
    QTimer::singleShot(0, &gapi, &GAPI::quitApplication);
    QCoreApplication::exec();
    EXPECT_EQ(GAPI::runningEventCallbacks(), 0) << "quitApplication returned before the callback ended";
    EXPECT_TRUE(changed.wait()) << "the callback finished its work";
}

// Past GAPI's own bound the SDK's StopEventCallback still returns only once the callback no longer
// runs: the end waits for it, and nothing of it outlives GAPI.
TEST_F(EndWhileACallbackRuns, ACallbackSlowerThanTheBoundHasEndedWhenGapiGoes) {
    Gapi().setEventCallbackStopTimeout(50);
    ASSERT_TRUE(SlowInsertion("4000", "60"));
    QuitGapi();  // quitApplication, then GAPI is destroyed
    EXPECT_EQ(GAPI::runningEventCallbacks(), 0);
}

// A GAPI destroyed without quitApplication (an engine that failed to load): its callbacks stay
// registered in the SDK until it is released, and a card event then reaches nothing.
TEST_F(EndWhileACallbackRuns, AGapiGoneWithoutQuittingIsNotReached) {
    const long endedBefore = CallBackRegistry::ended();
    {
        GAPI gapi;
        ASSERT_TRUE(CallbacksSettled());
    }
    Insert("chip1-vob");
    ASSERT_TRUE(WaitUntil([&] { return CallBackRegistry::ended() > endedBefore; }));
    EXPECT_TRUE(CallbacksSettled());
}

// The end's last wait delivers the results of the tasks it waited for, and the interface's handlers
// of those ask for more card work (the activation page reads a PUK's tries when it hears a PIN's,
// a sign page a PIN's tries before it signs). None starts once the program ends: it would use the
// SDK while it is released and reach the interface after GAPI has gone. A PIN call that is refused
// answers all the same, once and without a count, so that the page that waits for it goes on.
using AfterTheEnd = GapiTest;

TEST_F(AfterTheEnd, NoCardWorkStartsAndThePinCallsAnswerRefused) {
    ASSERT_TRUE(InsertAndSettle("chip1-vob"));
    GAPI& gapi = Gapi();
    QueuedSpy cardRead(&gapi, &GAPI::signalCardDataChanged);
    QueuedSpy pukTries(&gapi, &GAPI::signalTriesLeftPukFinished);
    QueuedSpy pinTries(&gapi, &GAPI::signalTriesLeftPinFinished);
    QueuedSpy unblocked(&gapi, &GAPI::signalActivatePINError);
    bool endedWork = false;
    QTimer::singleShot(0, &gapi, [&] {
        gapi.quitApplication();
        gapi.startCardReading();
        gapi.getTriesLeftAuthPuk();
        gapi.getTriesLeftSignPin();
        gapi.unlockPIN("12345678", "2468", Velna::QUARN_Pin::SIGN_PIN, true);
        EXPECT_EQ(gapi.runningCardTasks(), 0);
        endedWork = true;
    });
    QCoreApplication::exec();
    ASSERT_TRUE(endedWork);
    gapi.waitForCardTasks();  // delivers what the tasks it waited for posted
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(cardRead.count(), 0);
    ASSERT_EQ(pukTries.count(), 1);
    EXPECT_EQ(pukTries.at(0), (QVariantList{1000, GAPI::AuthPin}));
    ASSERT_EQ(pinTries.count(), 1);
    EXPECT_EQ(pinTries.at(0), (QVariantList{1000, GAPI::SignPin}));
    ASSERT_EQ(unblocked.count(), 1);
    EXPECT_EQ(unblocked.at(0), (QVariantList{1000, GAPI::SignPin}));
}

}  // namespace
}  // namespace gapitest
