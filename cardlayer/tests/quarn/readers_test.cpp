// The reader list and the reader through pcscd: which readers are seen (at most eight, virtual and
// Windows Hello readers left out), the default reader, the limit of eight readers, card status
// across insertion and removal, card events, and two cards used at the same time.
#include "QuarnBench.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Velna;
using namespace quarn_test;
using cardlayer_test::ExpectError;

namespace {

std::vector<std::string> SnapshotNames(CReadersInfo& info) {
    std::vector<std::string> names;
    for (unsigned long i = 0; i < info.ReaderCount(); i++)
        names.push_back(info.ReaderName(i));
    return names;
}

TEST_F(QuarnCardTest, NineReadersOfWhichEightAreLookedAt) {
    std::vector<std::string> listed = Bench().ListedReaders();
    ASSERT_EQ(listed.size(), 9U);

    CReadersInfo info = m_layer->ListReaders();
    std::vector<std::string> seen = SnapshotNames(info);
    // The first eight names less the virtual smart card and the Windows Hello reader.
    std::vector<std::string> expected;
    for (size_t i = 0; i < 8; i++) {
        if (listed[i].find("Virtual Smart Card") == std::string::npos &&
            listed[i].find("Windows Hello for Business") == std::string::npos)
            expected.push_back(listed[i]);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(seen.size(), 6U);
    EXPECT_EQ(std::find(seen.begin(), seen.end(), listed[8]), seen.end());
    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { info.ReaderName(6); });

    // The default reader is the first one the service lists.
    EXPECT_EQ(m_layer->getReader("").GetReaderName(), listed[0]);
    CCardReaderInfo::GetCardReaderInfo().CollectInfo();
    EXPECT_EQ(CCardReaderInfo::GetCardReaderInfo().GetNoOfReaders(), 6);
}

TEST_F(QuarnCardTest, AtMostEightReaderObjects) {
    std::vector<std::string> listed = Bench().ListedReaders();
    ASSERT_EQ(listed.size(), 9U);
    for (size_t i = 0; i < 8; i++)
        EXPECT_EQ(m_layer->getReader(listed[i]).GetReaderName(), listed[i]);
    ExpectError(VELNA_ERR_LIMIT, [&] { m_layer->getReader(listed[8]); });
    // A reader already made is still handed out, the same object.
    CReader* first = &m_layer->getReader(listed[0]);
    EXPECT_EQ(first, &m_layer->getReader(listed[0]));
    EXPECT_EQ(first, &m_layer->getReader(""));
}

TEST_F(QuarnCardTest, StatusAcrossInsertionAndRemoval) {
    m_usedReaders.push_back("Reader A");
    Bench().Empty("Reader A");
    CReader& reader = Reader();
    EXPECT_EQ(reader.Status(), CARD_NOT_PRESENT);
    EXPECT_EQ(reader.Status(), CARD_NOT_PRESENT);
    ExpectError(VELNA_ERR_NO_CARD, [&] { reader.GetSerialNr(); });

    Bench().Insert("Reader A", "chip1-vob");
    EXPECT_EQ(reader.Status(), CARD_INSERTED);
    EXPECT_EQ(reader.Status(), CARD_STILL_PRESENT);
    std::string serial = reader.GetSerialNr();

    // Pulled and put back between two polls: with reconnection another card object, without it
    // first the removal, then the insertion.
    Bench().Control("Reader A").remove();
    Bench().WaitEmpty("Reader A");
    Bench().Reinsert("Reader A");
    EXPECT_EQ(reader.Status(true), CARD_OTHER);
    EXPECT_EQ(reader.GetSerialNr(), serial);

    Bench().Control("Reader A").remove();
    Bench().WaitEmpty("Reader A");
    Bench().Reinsert("Reader A");
    EXPECT_EQ(reader.Status(false), CARD_REMOVED);
    EXPECT_EQ(reader.Status(false), CARD_INSERTED);

    Bench().Control("Reader A").remove();
    Bench().WaitEmpty("Reader A");
    EXPECT_EQ(reader.Status(true), CARD_REMOVED);
    EXPECT_EQ(reader.Status(true), CARD_NOT_PRESENT);
    ExpectError(VELNA_ERR_NO_CARD, [&] { reader.ReadFile("3F005F00EF02"); });
}

TEST_F(QuarnCardTest, SnapshotSeesCardsComeAndGo) {
    m_usedReaders.push_back("Reader A");
    Bench().Empty("Reader A");
    CReadersInfo info = m_layer->ListReaders();
    std::vector<std::string> names = SnapshotNames(info);
    unsigned long index =
        static_cast<unsigned long>(std::find(names.begin(), names.end(), Bench().PcscName("Reader A")) - names.begin());
    ASSERT_LT(index, info.ReaderCount());

    EXPECT_FALSE(info.CardPresent(index));
    EXPECT_FALSE(info.CheckReaderEvents(0, ALL_READERS));

    Bench().Control("Reader A").insert(ImagePath("chip0-vob"));
    EXPECT_TRUE(info.CheckReaderEvents(10000, index));
    EXPECT_TRUE(info.ReaderStateChanged(index));
    EXPECT_TRUE(info.CardPresent(index));
    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { info.CheckReaderEvents(0, info.ReaderCount()); });
}

struct tEvents {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<unsigned long> states;

    static void Callback(long, unsigned long ulState, void* pvRef) {
        tEvents* events = static_cast<tEvents*>(pvRef);
        std::lock_guard<std::mutex> lock(events->mutex);
        events->states.push_back(ulState);
        events->changed.notify_all();
    }
    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return states.size() >= count; });
    }
};

TEST_F(QuarnCardTest, CardEventsReachTheCallback) {
    Insert("chip0-kal");
    CReader& reader = Reader();
    tEvents events;
    unsigned long handle = reader.SetEventCallback(&tEvents::Callback, &events);
    ASSERT_TRUE(events.WaitFor(1));  // the present state, at once
    Bench().Control("Reader A").remove();
    ASSERT_TRUE(events.WaitFor(2));
    reader.StopEventCallback(handle);

    std::lock_guard<std::mutex> lock(events.mutex);
    EXPECT_TRUE(CReader::CardPresent(events.states[0]));
    EXPECT_FALSE(CReader::CardPresent(events.states[1]));
    EXPECT_NE(events.states[1] & PCSC_STATE_CHANGED, 0UL);
}

// Two cards in two readers, each read by a thread of its own at the same time.
TEST_F(QuarnCardTest, TwoCardsInTwoReadersAtTheSameTime) {
    CReader& first = Insert("chip0-vob", "Reader A");
    CReader& second = Insert("chip1-kal", "PinPad B");
    EXPECT_NE(first.GetSerialNr(), second.GetSerialNr());

    auto readAll = [](CReader* reader, std::string card, bool* same) {
        *same = true;
        for (int round = 0; round < 2; round++) {
            for (const char* path : {"3F005F00EF01", "3F005F00EF04", "3F005F00EF02", "3F005F00EF08"})
                *same = *same && reader->ReadFile(path).Equals(CardFile(card, path));
        }
    };
    bool firstSame = false, secondSame = false;
    std::thread a(readAll, &first, "chip0-vob", &firstSame);
    std::thread b(readAll, &second, "chip1-kal", &secondSame);
    a.join();
    b.join();
    EXPECT_TRUE(firstSame);
    EXPECT_TRUE(secondSame);
    EXPECT_EQ(first.GetCardType(), CARD_VOB);
    EXPECT_EQ(second.GetCardType(), CARD_KAL);
}

}  // namespace
