// Readers and card events through GAPI: insertions, removals and swaps in one and two readers, the
// reader the user chooses when two hold cards, a card pulled in the middle of a reading.
#include "GapiBench.h"

#include "gapi/CallBackData.h"

#include <QCoreApplication>

namespace gapitest {
namespace {

using GapiReaders = GapiTest;

int LastEvent(const QueuedSpy& spy) { return spy.isEmpty() ? -1 : spy.last().at(0).toInt(); }

TEST_F(GapiReaders, InsertRemoveAndSwapInOneReader) {
    GAPI& gapi = Gapi();
    QueuedSpy changed(&gapi, &GAPI::signalCardChanged);

    Insert("chip1-vob");
    ASSERT_TRUE(changed.wait(1));
    EXPECT_EQ(LastEvent(changed), GAPI::ET_CARD_CHANGED) << "a new card";
    ASSERT_TRUE(CallbacksSettled());

    // Without a chosen reader a removal is a removal...
    Remove();
    ASSERT_TRUE(changed.wait(2));
    EXPECT_EQ(LastEvent(changed), GAPI::ET_CARD_REMOVED);
    ASSERT_TRUE(CallbacksSettled());

    // ...with one, the interface hears that its card changed, and the choice is gone.
    ASSERT_TRUE(InsertAndSettle("chip1-vob"));
    gapi.setReaderByUser(ReaderIndex("Reader A"));
    ASSERT_NE(gapi.returnReaderSelected(), -1);
    gapi.setAddressLoaded(true);
    const int before = changed.count();
    Remove();
    ASSERT_TRUE(changed.wait(before + 1));
    EXPECT_EQ(LastEvent(changed), GAPI::ET_CARD_CHANGED);
    EXPECT_EQ(gapi.returnReaderSelected(), -1);
    EXPECT_FALSE(gapi.addressLoaded());
    ASSERT_TRUE(CallbacksSettled());

    // A card read, then swapped for another: the interface hears of both steps, and the next
    // reading shows the new card, never the old.
    ASSERT_TRUE(InsertAndSettle("chip1-vob"));
    ASSERT_TRUE(ReadCard());
    EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Surname).toStdString(), GeneratedFields("chip1-vob").at("surname"));
    const int beforeSwap = changed.count();
    Remove();
    ASSERT_TRUE(changed.wait(beforeSwap + 1));
    EXPECT_EQ(LastEvent(changed), GAPI::ET_CARD_REMOVED);
    ASSERT_TRUE(CallbacksSettled());
    ASSERT_TRUE(InsertAndSettle("chip0-kal"));
    EXPECT_EQ(LastEvent(changed), GAPI::ET_CARD_CHANGED);
    ASSERT_TRUE(ReadCard());
    EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Surname).toStdString(), GeneratedFields("chip0-kal").at("surname"));
    EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Documenttype), "KALZQ");
}

// A swap quicker than the card layer's look at the reader (it compares presence only, every half
// second) raises no card event; the next task still finds the new card, not an object of the old.
TEST_F(GapiReaders, AQuickSwapStillReadsTheNewCard) {
    GAPI& gapi = Gapi();
    ASSERT_TRUE(InsertAndSettle("chip1-vob"));
    ASSERT_TRUE(ReadCard());
    Remove();
    Insert("chip1-kal");
    ASSERT_TRUE(ReadCard());
    EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Surname).toStdString(), GeneratedFields("chip1-kal").at("surname"));
    EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Documenttype), "KALZQ");
}

// The callbacks registered again (a page may ask): one callback per reader still, so one event per
// change.
TEST_F(GapiReaders, RegisteringAgainKeepsOneCallbackPerReader) {
    GAPI& gapi = Gapi();
    const long endedBefore = CallBackRegistry::ended();
    gapi.setEventCallbacks();
    ASSERT_TRUE(FirstReportsCame(endedBefore));

    QueuedSpy changed(&gapi, &GAPI::signalCardChanged);
    const long endedBeforeInsert = CallBackRegistry::ended();
    ASSERT_TRUE(InsertAndSettle("chip1-vob"));
    EXPECT_EQ(CallBackRegistry::ended(), endedBeforeInsert + 1) << "one callback ran for the insertion";
    EXPECT_EQ(changed.count(), 1);
}

// Any registration of the card events after the program's start reports a card it finds in a reader
// as inserted, with an insertion's state changes (no reader chosen, the address to be read again):
// the interface may show nothing of that card yet (put in while the card service was away, or in a
// reader plugged in with it). An empty reader tells nothing (one plugged in empty must not empty the
// page of a card beside it).
// The ways to such a registration: the card service gone and back with another card in the reader,
// the program started while the service was away, a registration asked for again. (The first
// registration, at the program's start, tells nothing: the pages read the card themselves then.)
struct LaterRegistration {
    const char* name;
    const char* cardBefore;  // in Reader A and read before the registration; null: the service is away at the start
    bool serviceAway;        // the registration follows the service's return, with chip1-kal in Reader A
};

void PrintTo(const LaterRegistration& way, std::ostream* out) { *out << way.name; }

class GapiRegistration : public GapiTest, public ::testing::WithParamInterface<LaterRegistration> {};

TEST_P(GapiRegistration, ReportsACardFoundAsInserted) {
    const LaterRegistration& way = GetParam();
    const std::string card = way.serviceAway ? "chip1-kal" : way.cardBefore;
    std::unique_ptr<cardsim::ServiceOutage> outage;
    if (!way.cardBefore)
        outage = StopService();
    GAPI& gapi = Gapi();
    if (way.cardBefore) {
        ASSERT_TRUE(InsertAndSettle(way.cardBefore));
        ASSERT_TRUE(ReadCard());
    }
    gapi.setReaderByUser(0);
    gapi.setAddressLoaded(true);
    if (way.serviceAway && !outage) {
        // The reader-set check finds the readers gone (the timer's, or this one).
        QueuedSpy errors(&gapi, &GAPI::signalCardAccessError);
        outage = StopService();
        gapi.updateReaderList();
        ASSERT_TRUE(WaitUntil([&] {
            for (int i = 0; i < errors.count(); i++) {
                if (errors.at(i).at(0).toInt() == GAPI::NoReaderFound)
                    return true;
            }
            return false;
        }));
        ASSERT_TRUE(CallbacksSettled());
    }

    QueuedSpy changed(&gapi, &GAPI::signalCardChanged);
    const long endedBefore = CallBackRegistry::ended();
    if (way.serviceAway) {
        outage->resume({{"Reader A", ImageFile("cards/chip1-kal/image.json")}});
        gapi.updateReaderList();
        // The check runs as a reader-set job beside this thread; it lists the readers it found as
        // it registers their callbacks.
        ASSERT_TRUE(WaitUntil([&] { return !gapi.getRetReaderList().isEmpty(); }));
    } else {
        gapi.setEventCallbacks();
    }
    ASSERT_TRUE(FirstReportsCame(endedBefore));
    ASSERT_EQ(changed.count(), 1) << "first event " << LastEvent(changed);
    EXPECT_EQ(LastEvent(changed), GAPI::ET_CARD_CHANGED);
    EXPECT_EQ(gapi.returnReaderSelected(), -1);
    EXPECT_FALSE(gapi.addressLoaded());
    ASSERT_TRUE(ReadCard());
    EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Surname).toStdString(), GeneratedFields(card).at("surname"));

    Remove("Reader A");
    ASSERT_TRUE(changed.wait(2));
    EXPECT_EQ(LastEvent(changed), GAPI::ET_CARD_REMOVED);
}

INSTANTIATE_TEST_SUITE_P(Ways, GapiRegistration,
                         ::testing::Values(LaterRegistration{"ServiceBackWithAnotherCard", "chip1-vob", true},
                                           LaterRegistration{"ServiceAwayAtTheStart", nullptr, true},
                                           LaterRegistration{"AskedForAgain", "chip1-vob", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GapiReaders, EventsOfTwoReaders) {
    GAPI& gapi = Gapi();
    QueuedSpy changed(&gapi, &GAPI::signalCardChanged);
    ASSERT_TRUE(InsertAndSettle("chip1-vob", "Reader A"));
    ASSERT_TRUE(InsertAndSettle("chip0-vob", "PinPad B"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(LastEvent(changed), GAPI::ET_CARD_CHANGED);

    // The card in B leaves; A's stays, and with A chosen a reading shows A's card.
    const int before = changed.count();
    Remove("PinPad B");
    ASSERT_TRUE(changed.wait(before + 1));
    EXPECT_EQ(LastEvent(changed), GAPI::ET_CARD_REMOVED);
    ASSERT_TRUE(CallbacksSettled());
    ASSERT_TRUE(ReadCard()) << "one card left: no choice needed";
    EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Surname).toStdString(), GeneratedFields("chip1-vob").at("surname"));
}

TEST_F(GapiReaders, TheUserChoosesWhenTwoReadersHoldCards) {
    GAPI& gapi = Gapi();
    ASSERT_TRUE(InsertAndSettle("chip1-vob", "Reader A"));
    ASSERT_TRUE(InsertAndSettle("chip1-kal", "PinPad B"));

    QueuedSpy context(&gapi, &GAPI::signalReaderContext);
    QueuedSpy errors(&gapi, &GAPI::signalCardAccessError);
    QueuedSpy read(&gapi, &GAPI::signalCardDataChanged);
    gapi.startCardReading();
    ASSERT_TRUE(context.wait());
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(read.count(), 0);

    gapi.setReaderByUser(ReaderIndex("PinPad B"));
    ASSERT_TRUE(ReadCard());
    EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Surname).toStdString(), GeneratedFields("chip1-kal").at("surname"));
    EXPECT_EQ(context.count(), 1);

    // The reader list gives the choice back to the page; a number past the last reader means the last.
    QueuedSpy comboIndex(&gapi, &GAPI::signalSetReaderComboIndex);
    const QVariantList names = gapi.getRetReaderList();
    ASSERT_EQ(comboIndex.count(), 1);
    EXPECT_EQ(comboIndex.at(0).at(0).toInt(), ReaderIndex("PinPad B"));
    EXPECT_EQ(gapi.getReaderIndex(), ReaderIndex("PinPad B"));
    gapi.setReaderByUser(7000);
    EXPECT_EQ(gapi.returnReaderSelected(), names.size() - 1);
    gapi.resetReaderSelected();
    EXPECT_EQ(gapi.returnReaderSelected(), -1);
    EXPECT_EQ(gapi.getReaderIndex(), 0);
}

// The card leaves while the task reads it: the task ends saying that the card was removed, and a
// later reading of another card is whole.
TEST_F(GapiReaders, CardPulledInTheMiddleOfAReading) {
    GAPI& gapi = Gapi();
    ASSERT_TRUE(InsertAndSettle("chip0-vob"));
    QueuedSpy errors(&gapi, &GAPI::signalCardAccessError);
    QueuedSpy generic(&gapi, &GAPI::signalGenericError);
    QueuedSpy read(&gapi, &GAPI::signalCardDataChanged);
    QueuedSpy changed(&gapi, &GAPI::signalCardChanged);
    // The third command of the reading takes the card out.
    Control().fault("*", "skip 2 remove");
    gapi.startCardReading();
    ASSERT_TRUE(WaitUntil([&] { return !errors.isEmpty() || !generic.isEmpty() || !read.isEmpty(); }));
    EXPECT_EQ(read.count(), 0);
    EXPECT_EQ(generic.count(), 0) << (generic.isEmpty() ? "" : generic.at(0).at(0).toString().toStdString());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), GAPI::CardRemoved);
    ASSERT_TRUE(changed.wait()) << "the card event of the pull";
    EXPECT_EQ(LastEvent(changed), GAPI::ET_CARD_REMOVED);
    ASSERT_TRUE(CallbacksSettled());

    ASSERT_TRUE(InsertAndSettle("chip1-kal"));
    ASSERT_TRUE(ReadCard());
    EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Surname).toStdString(), GeneratedFields("chip1-kal").at("surname"));
}

}  // namespace
}  // namespace gapitest
