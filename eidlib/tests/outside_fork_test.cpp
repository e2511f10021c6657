// A program that forks: the child (without exec) uses the SDK on its own, whatever the parent had
// under way at the fork. It reads the card through the reader set it kept, hears of the card taken
// out from its own watch of the reader, and its releaseSDK returns; the objects it had from the
// parent refuse. The parent goes on as before.
#include "OutsideBench.h"

#include "ForkedChild.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Velna;
using namespace outside_test;

namespace {

const char* const CARD = "chip1-vob";

// How long the test waits for something that happens at once when the SDK works: only a bound that
// turns a hang into a failure.
const auto HANG = std::chrono::seconds(60);

// What the parent has under way when it forks: begun before the fork, ended after the child's end.
struct tUnderWay {
    const char* name;
    // Begins it and returns what ends it.
    std::function<std::function<void()>(QUARN_ReaderContext& reader)> begin;
};

// A card-event callback of the parent that is still running at the fork: held in its first call,
// which comes at once with the reader's state, until the child has ended.
struct tHeldCallback {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> calls{0};
};

void HoldFirstCall(long, unsigned long, void* pvRef) {
    tHeldCallback& held = *static_cast<tHeldCallback*>(pvRef);
    if (held.calls++ > 0)
        return;
    held.entered.set_value();
    held.released.wait();
}

std::function<void()> NothingElse(QUARN_ReaderContext&) {
    return [] {};
}

std::function<void()> ACallbackRunning(QUARN_ReaderContext& reader) {
    auto held = std::make_shared<tHeldCallback>();
    const unsigned long handle = reader.SetEventCallback(HoldFirstCall, held.get());
    EXPECT_EQ(std::future_status::ready, held->entered.get_future().wait_for(HANG)) << "the callback was not called";
    return [&reader, held, handle] {
        held->release.set_value();
        reader.StopEventCallback(handle);
    };
}

// The kind of SDK exception the call raises; empty when it raises none.
std::string Raised(const std::function<void()>& call) {
    try {
        call();
    } catch (QUARN_Exception& e) {
        return typeid(e).name();
    }
    return "";
}

void PrintTo(const tUnderWay& underWay, std::ostream* os) { *os << underWay.name; }

class Fork : public OutsideTest, public ::testing::WithParamInterface<tUnderWay> {};

TEST_P(Fork, ChildUsesTheSdkOnItsOwnAndTheParentGoesOn) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer cannot follow a child that starts threads (here the watch of a reader) after "
                    "the fork of a process with threads: it takes them for threads of the parent";
#endif
    QUARN_ReaderSet& readerSet = QUARN_ReaderSet::instance();
    QUARN_ReaderContext& reader = Reader();
    const std::string readerName = reader.getName();
    QUARN_EIDCard& card = InsertEIDCard(CARD);
    const std::string surname = card.getID().getSurname();
    ASSERT_FALSE(surname.empty());
    std::function<void()> end = GetParam().begin(reader);
    ASSERT_FALSE(HasFailure());

    EXPECT_EQ("", JurnTest::RunInForkedChild([&](JurnTest::ChildReport& report) {
                  const std::string readerSetChanged = typeid(QUARN_ExReaderSetChanged).name();
                  report.Check(Raised([&] { card.getType(); }) == readerSetChanged,
                               "the parent's card object does not refuse");
                  report.Check(Raised([&] { reader.isCardPresent(); }) == readerSetChanged,
                               "the parent's reader object does not refuse");
                  QUARN_ReaderContext& own = readerSet.getReaderByName(readerName.c_str());
                  QUARN_EIDCard& ownCard = own.getEIDCard();
                  report.Check(ownCard.getID().getSurname() == surname, "the card read in the child differs");
                  // The child hears of the card taken out from its watch of the reader, a moment after
                  // pcscd, by its own check: nothing asks the reader here.
                  Remove();
                  report.Check(RaisesWithin(std::chrono::seconds(10), [&] { ownCard.getType(); }),
                               "the card taken out went unseen in the child");
                  report.Check(Raised([&] { ownCard.getID(); }) == typeid(QUARN_ExNoCardPresent).name(),
                               "the card object of a card taken out does not refuse as no card");
                  Insert(CARD);
                  report.Check(own.getEIDCard().getID().getSurname() == surname, "the card back is not read");
                  QUARN_ReleaseSDK();
              }));
    end();

    // The parent heard of the card taken out and put back too.
    EXPECT_TRUE(RaisesWithin(std::chrono::seconds(10), [&] { card.getType(); })) << "the card change went unseen";
    EXPECT_EQ(Raised([&] { card.getType(); }), typeid(QUARN_ExCardChanged).name());
    EXPECT_EQ(surname, Reader().getEIDCard().getID().getSurname());
}

INSTANTIATE_TEST_SUITE_P(UnderWay, Fork,
                         ::testing::Values(tUnderWay{"NothingElse", NothingElse},
                                           tUnderWay{"ACallbackRunning", ACallbackRunning}),
                         [](const ::testing::TestParamInfo<tUnderWay>& info) { return std::string(info.param.name); });

// Whether a callback was told of a card in the reader.
struct tCardSeen {
    std::mutex mutex;
    std::condition_variable changed;
    bool called = false;
    bool cardIn = false;

    static void Callback(long lRet, unsigned long ulState, void* pvRef) {
        tCardSeen& seen = *static_cast<tCardSeen*>(pvRef);
        std::lock_guard<std::mutex> lock(seen.mutex);
        seen.called = true;
        seen.cardIn = seen.cardIn || (lRet == 0 && (ulState & 0x20) != 0);
        seen.changed.notify_all();
    }
    bool WaitFor(bool tellsOfACard) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, HANG, [&] { return tellsOfACard ? cardIn : called; });
    }
};

// A reader object of the parent names the parent's registrations: in the child it refuses to stop
// any, also when the child has a registration of its own under the same number, which goes on.
TEST_F(OutsideTest, AParentsReaderObjectRefusesToStopACallbackInTheChild) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer cannot follow a child that starts threads after the fork of a process with "
                    "threads";
#endif
    tCardSeen parentSeen;
    QUARN_ReaderSet& readerSet = QUARN_ReaderSet::instance();
    QUARN_ReaderContext& reader = Reader();
    const std::string readerName = reader.getName();
    const unsigned long parentHandle = reader.SetEventCallback(tCardSeen::Callback, &parentSeen);
    ASSERT_TRUE(parentSeen.WaitFor(false));

    EXPECT_EQ("", JurnTest::RunInForkedChild([&](JurnTest::ChildReport& report) {
                  const std::string readerSetChanged = typeid(QUARN_ExReaderSetChanged).name();
                  QUARN_ReaderContext& own = readerSet.getReaderByName(readerName.c_str());
                  // The child numbers its registrations from 1: one of them gets the parent's number.
                  std::vector<std::unique_ptr<tCardSeen>> childSeen;
                  unsigned long handle = 0;
                  while (handle < parentHandle) {
                      childSeen.push_back(std::make_unique<tCardSeen>());
                      handle = own.SetEventCallback(tCardSeen::Callback, childSeen.back().get());
                  }
                  report.Check(handle == parentHandle, "the child's numbers do not meet the parent's");
                  report.Check(Raised([&] { reader.StopEventCallback(parentHandle); }) == readerSetChanged,
                               "the parent's reader object does not refuse to stop the parent's handle");
                  report.Check(Raised([&] { reader.StopEventCallback(parentHandle + 1000); }) == readerSetChanged,
                               "the parent's reader object does not refuse to stop a number never given out");
                  Insert(CARD);
                  report.Check(childSeen.back()->WaitFor(true),
                               "the child's callback of the parent's number was stopped by the parent's object");
                  for (unsigned long h = 1; h <= handle; h++)
                      report.Check(own.StopEventCallback(h), "the child's own stop");
                  QUARN_ReleaseSDK();
              }));
    EXPECT_TRUE(parentSeen.WaitFor(true)) << "the parent's callback goes on";
    EXPECT_TRUE(reader.StopEventCallback(parentHandle));
}

}  // namespace
