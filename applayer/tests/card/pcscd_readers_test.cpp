// The application layer's readers through pcscd: the reader list, finding a reader with a card,
// card-type detection, card ids across card changes, the fail-fast reader lock between two callers,
// transactions and card events.
#include "PcscdAppLayer.h"

#include "applayer/card/Card.h"
#include "applayer/card/Pins.h"
#include "cardlayer/Reader.h"
#include "cardlayer/tests/ScriptedPinDialogs.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Velna;
using namespace applayer_test;
using quarn_test::AUTH_PIN;
using Velna::p15test::CScriptedPinDialogs;

namespace {

const CByteArray SELECT_VOB_APPLET("00A4040007604632FF005502", true);

bool Listed(CAppLayer& layer, const std::string& name) {
    for (const char* const* entry = layer.readerList(); *entry != nullptr; entry++) {
        if (name == *entry)
            return true;
    }
    return false;
}

using ReaderList = PcscdAppLayerTest;

TEST_F(ReaderList, ListsTheReadersOnceAndFindsThemByNameAndIndex) {
    CAppLayer& layer = AppLayer();
    const unsigned long generation = layer.getContextId(true);
    EXPECT_GE(generation, 1UL);
    // Eight names looked at, the virtual and Windows Hello readers among them left out.
    ASSERT_EQ(layer.readerCount(), 6UL);
    EXPECT_TRUE(Listed(layer, Bench().PcscName("Reader A")));
    EXPECT_TRUE(Listed(layer, Bench().PcscName("PinPad B")));
    EXPECT_FALSE(Listed(layer, Bench().PcscName("Virtual Smart Card C")));
    EXPECT_EQ(layer.getContextId(true), generation) << "an unchanged list is no new generation";

    APL_ReaderContext& byName = layer.getReader(Bench().PcscName("PinPad B").c_str());
    EXPECT_EQ(&layer.getReader(1UL), &byName);
    EXPECT_EQ(std::string(byName.getName()), Bench().PcscName("PinPad B"));

    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { layer.getReaderName(6); });
    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { layer.getReader("No Such Reader 00 00"); });
    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { layer.getReaderByCardSN("0000000000000000"); });
}

TEST_F(ReaderList, TheDefaultReaderIsTheFirstWithACard) {
    CAppLayer& layer = AppLayer();
    EXPECT_EQ(&layer.getReader(), &layer.getReader(0UL)) << "no card anywhere: reader 0";

    APL_EIDCard& card = InsertEIDCard("chip1-kal", "PinPad B");
    APL_ReaderContext& pinpad = Reader("PinPad B");
    EXPECT_EQ(&layer.getReader(), &pinpad);
    EXPECT_EQ(&layer.getReaderByCardSN(card.getSerialNumber()), &pinpad);

    Insert("chip0-vob", "Reader A");
    EXPECT_EQ(&layer.getReader(), &Reader("Reader A"));
}

TEST_F(ReaderList, ReleaseEndsTheLayerAndTheNextStartIsFresh) {
    APL_EIDCard& card = InsertEIDCard("chip0-vob");
    EXPECT_EQ(card.getType(), APL_CARDTYPE_VOB);
    CAppLayer::release();
    CAppLayer& fresh = AppLayer();
    EXPECT_EQ(fresh.getContextId(), 1UL);
    APL_ReaderContext& reader = Reader();
    EXPECT_EQ(reader.getCardId(), 0UL) << "a new context knows no card before it polls";
    ASSERT_NE(reader.getEIDCard(), nullptr);
    EXPECT_EQ(reader.getCardId(), 1UL);
}

// What the reader context makes of the card in the reader.
struct tDetection {
    const char* name;
    const char* card;      // a generated card, "iso" for the simulator's ISO card, null: none
    const char* fault;     // a command prefix that the card answers with 6A82, or null
    tErrorCode typeError;  // what getCardType raises, or 0
    APL_CardType type;     // otherwise the type it returns
    bool cardObject;
    bool readBefore;  // the same card's identity file was read whole before (the card-file cache has it)
};
void PrintTo(const tDetection& c, std::ostream* os) { *os << c.name; }

class CardDetection : public PcscdAppLayerTest, public ::testing::WithParamInterface<tDetection> {};

TEST_P(CardDetection, TypeAndCardObject) {
    const tDetection& c = GetParam();
    APL_ReaderContext* reader = &Reader();
    Remove();
    if (c.readBefore) {
        CByteArray identityFile;
        EXPECT_GT(InsertEIDCard(c.card).readFile("3F005F00EF02", identityFile), 0UL);
        Remove();
        EXPECT_FALSE(reader->isCardPresent()) << "the context lets the card object go";
    }
    if (c.card != nullptr)
        reader = &InsertImage(std::string(c.card) == "iso" ? IsoTestCardImage() : quarn_test::ImagePath(c.card));
    // Each call below polls the reader and, while there is no card object, detects the card anew.
    for (int i = 0; c.fault != nullptr && i < 4; i++)
        Bench().Control("Reader A").fault(c.fault, "answer 6A82");

    if (c.typeError != 0) {
        ExpectError(c.typeError, [&] { reader->getCardType(); });
        EXPECT_FALSE(reader->isCardPresent());
        EXPECT_EQ(reader->getCardId(), 0UL);
    } else {
        EXPECT_EQ(reader->getCardType(), c.type);
        EXPECT_TRUE(reader->isCardPresent());
        EXPECT_NE(reader->getCardId(), 0UL);
    }
    EXPECT_EQ(reader->getCard() != nullptr, c.cardObject);
    EXPECT_EQ(reader->getEIDCard() != nullptr, c.cardObject);
}

const tDetection DETECTIONS[] = {
    {"EmptyReader", nullptr, nullptr, VELNA_ERR_NO_CARD, APL_CARDTYPE_UNKNOWN, false, false},
    {"UnknownCard", "iso", nullptr, 0, APL_CARDTYPE_UNKNOWN, false, false},
    {"IdentityCard", "chip0-vob", nullptr, 0, APL_CARDTYPE_VOB, true, false},
    {"ResidencePermit", "chip1-kal", nullptr, 0, APL_CARDTYPE_KAL, true, false},
    // A national card that will not let the identity file be read is no card object, also when a
    // copy of that file from an earlier read is in the card-file cache: the probe asks the card.
    {"IdentityFileMissing", "chip1-vob", "00B000B6", 0, APL_CARDTYPE_UNKNOWN, false, false},
    {"IdentityFileMissingButCached", "chip1-vob", "00B000B6", 0, APL_CARDTYPE_UNKNOWN, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cards, CardDetection, ::testing::ValuesIn(DETECTIONS),
                         [](const ::testing::TestParamInfo<tDetection>& info) { return info.param.name; });

using CardChanges = PcscdAppLayerTest;

TEST_F(CardChanges, ASwappedCardGetsANewIdAndANewCardObject) {
    APL_ReaderContext& reader = Insert("chip0-vob");
    APL_EIDCard* first = reader.getEIDCard();
    ASSERT_NE(first, nullptr);
    const std::string firstSerial = first->getSerialNumber();
    unsigned long id = reader.getCardId();
    EXPECT_FALSE(reader.isCardChanged(id));
    EXPECT_EQ(reader.getEIDCard(), first) << "the same card keeps its object";

    // Another card in its place between two calls.
    Bench().Empty("Reader A");
    Bench().Insert("Reader A", "chip1-kal");
    EXPECT_TRUE(reader.isCardChanged(id));
    EXPECT_EQ(id, reader.getCardId());
    APL_EIDCard* second = reader.getEIDCard();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getType(), APL_CARDTYPE_KAL);
    EXPECT_NE(std::string(second->getSerialNumber()), firstSerial);

    // Out and back in: the same card is a new card, once.
    const unsigned long before = reader.getCardId();
    Remove();
    EXPECT_EQ(reader.getCard(), nullptr);
    EXPECT_EQ(reader.getCardId(), 0UL);
    Bench().Reinsert("Reader A");
    ASSERT_NE(reader.getCard(), nullptr);
    EXPECT_EQ(reader.getCardId(), before + 1);
    EXPECT_EQ(reader.getCardId(), before + 1);
}

// followCardEvents asks the reader only after a card event that the card layer's watch of the reader
// heard of: the card id follows a card taken out, the same one put back and another one in its
// place, each a moment after pcscd, while with nothing happening the reader is not asked at all (so
// a card operation that holds it stops no one).
TEST_F(CardChanges, FollowingCardEventsSeesEveryChangeAndAsksNothingMeanwhile) {
    APL_ReaderContext& reader = Insert("chip1-vob");
    ASSERT_NE(reader.getEIDCard(), nullptr);
    reader.followCardEvents();
    const unsigned long first = reader.getCardId();
    ASSERT_NE(first, 0UL);

    reader.lockReader();  // as a card operation holds it, a PIN-pad entry for one
    EXPECT_NO_THROW(reader.followCardEvents());
    EXPECT_EQ(reader.getCardId(), first);
    ExpectError(VELNA_ERR_BAD_TRANSACTION, [&] { reader.isCardPresent(); });
    reader.unlockReader();

    const auto followedTo = [&reader](unsigned long id) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            reader.followCardEvents();
            if (reader.getCardId() == id)
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    Remove();
    EXPECT_TRUE(followedTo(0)) << "taken out";
    Bench().Reinsert("Reader A");
    EXPECT_TRUE(followedTo(first + 1)) << "put back";
    Bench().Empty("Reader A");
    Bench().Insert("Reader A", "chip0-vob");
    EXPECT_TRUE(followedTo(first + 2)) << "another card in its place";
    ASSERT_NE(reader.getEIDCard(), nullptr);
    EXPECT_EQ(reader.getCardId(), first + 2);
}

// A second caller on a reader whose lock is taken gets VELNA_ERR_BAD_TRANSACTION at once, while
// the first one still waits for the user at the PIN pad.
TEST_F(PcscdAppLayerTest, SecondCallerOnABusyReaderFailsAtOnce) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob", "PinPad B");
    APL_Pin* auth = card.getPins()->getPinByPinRef(0x81);
    CScriptedPinDialogs dialogs;  // shows the PIN-pad prompt, never asks
    cardsim::ControlClient& control = Bench().Control("PinPad B");

    std::atomic<bool> verified{false};
    std::thread first([&] {
        unsigned long tries = 0;
        try {
            verified = auth->verifyPin("", tries, false);
        } catch (...) {
        }
    });
    quarn_test::CTypeAtTheEnd typeAtTheEnd(control, first, AUTH_PIN);
    std::string status;
    control.request("wait-keypad 20000", &status);
    ASSERT_EQ(status, "waiting");

    CByteArray buffer;
    unsigned long tries = 0;
    APL_ReaderContext& reader = Reader("PinPad B");
    const std::vector<std::pair<const char*, std::function<void()>>> secondCalls = {
        // Polling the reader talks to the card too.
        {"isCardPresent", [&] { reader.isCardPresent(); }},
        {"getCard", [&] { reader.getCard(); }},
        {"BeginTransaction", [&] { reader.BeginTransaction(); }},
        {"sendAPDU", [&] { card.sendAPDU(SELECT_VOB_APPLET); }},
        {"readFile", [&] { card.readFile("3F005F00EF02", buffer); }},
        {"Sign", [&] { card.Sign(CByteArray(32), true, true); }},
        {"getTriesLeft", [&] { auth->getTriesLeft(); }},
        {"verifyPin", [&] { auth->verifyPin(AUTH_PIN, tries, false); }},
        {"getTriesLeftPuk", [&] { auth->getTriesLeftPuk(); }},
        {"unlockPin", [&] { auth->unlockPin(quarn_test::AUTH_PUK, nullptr, tries, UNLOCK_FLAG_SAME_PIN); }},
        {"getRootCAPubKey", [&] { card.getRootCAPubKey(); }},
    };
    for (const auto& call : secondCalls)
        ExpectError(VELNA_ERR_BAD_TRANSACTION, call.second, call.first);
    // What needs no card answers all the same.
    EXPECT_NE(reader.getCardId(), 0UL);
    EXPECT_EQ(reader.getCardType(), APL_CARDTYPE_VOB);
    control.request("wait-keypad 0", &status);
    EXPECT_EQ(status, "waiting") << "the second calls came back before the user typed";

    typeAtTheEnd.Type();
    EXPECT_TRUE(verified);
    // The first caller is done: the lock is free again.
    EXPECT_EQ(auth->getTriesLeft(), 3L);
    EXPECT_EQ(reader.getEIDCard(), &card);
    const CByteArray answer = card.sendAPDU(SELECT_VOB_APPLET);
    EXPECT_EQ(quarn_test::Hex(answer.GetBytes(answer.Size() - 2)), "9000");
}

TEST_F(PcscdAppLayerTest, ReaderLockIsNotReentrantAndIsReleasedOnErrors) {
    APL_ReaderContext& reader = Insert("chip0-vob");
    APL_EIDCard* card = reader.getEIDCard();
    ASSERT_NE(card, nullptr);
    reader.lockReader();
    ExpectError(
        VELNA_ERR_BAD_TRANSACTION, [&] { reader.lockReader(); }, "same thread again");
    ExpectError(
        VELNA_ERR_BAD_TRANSACTION, [&] { card->sendAPDU(SELECT_VOB_APPLET); }, "card call");
    reader.unlockReader();
    ExpectError(
        VELNA_ERR_BAD_TRANSACTION, [&] { reader.unlockReader(); }, "unlock twice");

    // A card call that fails lets go of the lock on its way out.
    ExpectError(VELNA_ERR_FILE_NOT_FOUND, [&] { card->writeFile("3F00DEAD", CByteArray("00", true)); });
    ExpectError(VELNA_ERR_CHECK, [&] { card->getPin(card->pinCount()); });
    const CByteArray answer = card->sendAPDU(SELECT_VOB_APPLET);
    EXPECT_EQ(quarn_test::Hex(answer.GetBytes(answer.Size() - 2)), "9000");
}

TEST_F(PcscdAppLayerTest, TransactionsDoNotNest) {
    APL_ReaderContext& empty = Reader("PinPad B");
    Remove("PinPad B");
    // A transaction that cannot start leaves nothing open.
    ExpectError(VELNA_ERR_NO_CARD, [&] { empty.BeginTransaction(); });
    ExpectError(VELNA_ERR_NO_CARD, [&] { empty.BeginTransaction(); });
    ExpectError(VELNA_ERR_BAD_TRANSACTION, [&] { empty.EndTransaction(); });

    APL_ReaderContext& reader = Insert("chip1-vob");
    ExpectError(
        VELNA_ERR_BAD_TRANSACTION, [&] { reader.EndTransaction(); }, "end without begin");
    reader.BeginTransaction();
    ExpectError(
        VELNA_ERR_BAD_TRANSACTION, [&] { reader.BeginTransaction(); }, "begin twice");
    APL_EIDCard* card = reader.getEIDCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->pinCount(), 2UL);
    reader.EndTransaction();
    ExpectError(
        VELNA_ERR_BAD_TRANSACTION, [&] { reader.EndTransaction(); }, "end twice");
    reader.BeginTransaction();  // a context going away ends it
}

// Card events reach the callback on the card layer's thread.
struct tEvents {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> present;

    static void Callback(long, unsigned long ulState, void* ref) {
        tEvents* events = static_cast<tEvents*>(ref);
        std::lock_guard<std::mutex> lock(events->mutex);
        events->present.push_back(CReader::CardPresent(ulState));
        events->changed.notify_all();
    }
    // Waits until a callback reported that presence.
    bool WaitFor(bool present) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20),
                                [&] { return !this->present.empty() && this->present.back() == present; });
    }
};

TEST_F(PcscdAppLayerTest, CardEventsReachTheCallback) {
    APL_ReaderContext& reader = Reader();
    Remove();
    // The callback may still run once after it is stopped: the record outlives the case.
    static tEvents events;
    const unsigned long handle = reader.SetEventCallback(&tEvents::Callback, &events);
    EXPECT_TRUE(events.WaitFor(false)) << "the present state first";
    Insert("chip0-vob");
    EXPECT_TRUE(events.WaitFor(true));
    Remove();
    EXPECT_TRUE(events.WaitFor(false));
    reader.StopEventCallback(handle);
}

}  // namespace
