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
    const long readers = gapi.getRetReaderList().size();
    gapi.setEventCallbacks();
    ASSERT_TRUE(WaitUntil([&] { return CallBackRegistry::ended() >= endedBefore + readers; }) && CallbacksSettled());
    QCoreApplication::sendPostedEvents();

    QueuedSpy changed(&gapi, &GAPI::signalCardChanged);
    const long endedBeforeInsert = CallBackRegistry::ended();
    ASSERT_TRUE(InsertAndSettle("chip1-vob"));
    EXPECT_EQ(CallBackRegistry::ended(), endedBeforeInsert + 1) << "one callback ran for the insertion";
    EXPECT_EQ(changed.count(), 1);
}

// A registration's first report is the reader as it was, no change: a page that showed the card
// (or an empty reader) hears nothing of it, neither "card changed" with a second reading nor "card
// removed". The changes after it are told as ever.
TEST_F(GapiReaders, TheStateAtRegistrationIsNoChange) {
    GAPI& gapi = Gapi();
    ASSERT_TRUE(InsertAndSettle("chip1-vob", "Reader A"));
    ASSERT_TRUE(ReadCard());
    QueuedSpy changed(&gapi, &GAPI::signalCardChanged);
    const long endedBefore = CallBackRegistry::ended();
    const long readers = gapi.getRetReaderList().size();
    ASSERT_GE(readers, 2) << "an empty reader beside the card's";
    gapi.setEventCallbacks();
    ASSERT_TRUE(WaitUntil([&] { return CallBackRegistry::ended() >= endedBefore + readers; }) && CallbacksSettled());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(changed.count(), 0) << "first event " << LastEvent(changed);

    Remove("Reader A");
    ASSERT_TRUE(changed.wait(1));
    EXPECT_EQ(LastEvent(changed), GAPI::ET_CARD_REMOVED);
}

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

// The card leaves while the task reads it: the task ends with the lookup's answer for a missing
// card, and a later reading of another card is whole.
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
    EXPECT_EQ(errors.at(0).at(0).toInt(), GAPI::NoCardFound);
    ASSERT_TRUE(changed.wait()) << "the card event of the pull";
    EXPECT_EQ(LastEvent(changed), GAPI::ET_CARD_REMOVED);
    ASSERT_TRUE(CallbacksSettled());

    ASSERT_TRUE(InsertAndSettle("chip1-kal"));
    ASSERT_TRUE(ReadCard());
    EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Surname).toStdString(), GeneratedFields("chip1-kal").at("surname"));
}

}  // namespace
}  // namespace gapitest
