// Calls that overlap releaseSDK, as a host makes them: held behind the release, or made in a loop
// on another thread while the host ends the SDK and starts it again. Each raises
// QUARN_ExReaderSetChanged and touches nothing that the release freed (the sanitizer build of the
// tests would stop at the first such touch).
#include "HeldCalls.h"
#include "OutsideBench.h"

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace Velna;
using namespace outside_test;

namespace {

// A call on the reader set or on one of its reader objects, of those that wait for a lock the
// release holds: the reader set's calls wait for the SDK's lock, which the release holds while it
// frees the objects; a reader object's calls wait for their reader's lock, which the release takes
// before it frees them.
struct tOverlappingCall {
    const char* name;
    bool onTheReaderSet;
    std::function<void(QUARN_ReaderSet&, QUARN_ReaderContext&)> call;
};

void PrintTo(const tOverlappingCall& call, std::ostream* out) { *out << call.name; }

// The second reader's name, read before the release: a call that reads it while the release runs
// would be the one held and refused, and the call named in the row never made.
std::string g_secondReader;

class CallsHeldBehindARelease : public OutsideTest, public ::testing::WithParamInterface<tOverlappingCall> {};

// The release waits for reader A, on which a card command is held, while it holds the SDK's lock.
// A reader object's call waits for reader A from before the release; a call on the reader set
// comes once the release waits. Once the command is let go, the release ends and the call raises.
TEST_P(CallsHeldBehindARelease, RaiseThatTheSdkEnded) {
    const tOverlappingCall& overlapping = GetParam();
    QUARN_Card& card = InsertEIDCard("chip1-vob");
    QUARN_ReaderSet& set = QUARN_ReaderSet::instance();
    QUARN_ReaderContext& reader = Reader("Reader A");
    g_secondReader = set.getReaderName(1);
    Control("Reader A").fault("*", "hold");
    const unsigned char select[] = {0x00, 0xA4, 0x00, 0x0C, 0x02, 0x3F, 0x00};
    tHostCall cardCommand([&card, &select] { card.sendAPDU(QUARN_ByteArray(select, sizeof(select))); });
    StopOnHang(Control("Reader A").waitHeld(HANG), "the card command is not held");

    std::string outcome = "returned";
    const auto callAndNote = [&] {
        try {
            overlapping.call(set, reader);
        } catch (QUARN_ExReaderSetChanged&) {
            outcome = "QUARN_ExReaderSetChanged";
        } catch (QUARN_Exception& e) {
            outcome = "error " + std::to_string(e.GetError());
        }
    };
    std::unique_ptr<tHostCall> call;
    if (!overlapping.onTheReaderSet) {
        call = std::make_unique<tHostCall>(callAndNote);
        call->WaitInsideOrDone();
    }
    tHostCall release([] { QUARN_ReleaseSDK(); });
    release.WaitInsideOrDone();
    if (overlapping.onTheReaderSet) {
        call = std::make_unique<tHostCall>(callAndNote);
        call->WaitInsideOrDone();
    }
    Control("Reader A").release();
    release.Join();
    call->Join();
    cardCommand.Join();
    EXPECT_EQ(outcome, "QUARN_ExReaderSetChanged");
}

const unsigned long NO_HANDLE = 0;
void NoCallback(long, unsigned long, void*) {}

INSTANTIATE_TEST_SUITE_P(
    Calls, CallsHeldBehindARelease,
    ::testing::Values(
        tOverlappingCall{"releaseReaders", true,
                         [](QUARN_ReaderSet& set, QUARN_ReaderContext&) { set.releaseReaders(true); }},
        tOverlappingCall{"isReadersChanged", true,
                         [](QUARN_ReaderSet& set, QUARN_ReaderContext&) { set.isReadersChanged(); }},
        tOverlappingCall{"readerList", true, [](QUARN_ReaderSet& set, QUARN_ReaderContext&) { set.readerList(true); }},
        tOverlappingCall{"readerCount", true, [](QUARN_ReaderSet& set, QUARN_ReaderContext&) { set.readerCount(); }},
        tOverlappingCall{"getReaderName", true,
                         [](QUARN_ReaderSet& set, QUARN_ReaderContext&) { set.getReaderName(1); }},
        tOverlappingCall{"flushCache", true, [](QUARN_ReaderSet& set, QUARN_ReaderContext&) { set.flushCache(); }},
        tOverlappingCall{"getReader", true, [](QUARN_ReaderSet& set, QUARN_ReaderContext&) { set.getReader(); }},
        tOverlappingCall{
            "getReaderByName", true,
            [](QUARN_ReaderSet& set, QUARN_ReaderContext&) { set.getReaderByName(g_secondReader.c_str()); }},
        tOverlappingCall{"getReaderByNum", true,
                         [](QUARN_ReaderSet& set, QUARN_ReaderContext&) { set.getReaderByNum(1); }},
        tOverlappingCall{
            "getReaderByCardSerialNumber", true,
            [](QUARN_ReaderSet& set, QUARN_ReaderContext&) { set.getReaderByCardSerialNumber("000000001"); }},
        tOverlappingCall{"getName", false, [](QUARN_ReaderSet&, QUARN_ReaderContext& reader) { reader.getName(); }},
        tOverlappingCall{"isCardPresent", false,
                         [](QUARN_ReaderSet&, QUARN_ReaderContext& reader) { reader.isCardPresent(); }},
        tOverlappingCall{"getCardType", false,
                         [](QUARN_ReaderSet&, QUARN_ReaderContext& reader) { reader.getCardType(); }},
        tOverlappingCall{"isCardChanged", false,
                         [](QUARN_ReaderSet&, QUARN_ReaderContext& reader) {
                             unsigned long id = 0;
                             reader.isCardChanged(id);
                         }},
        tOverlappingCall{"getCard", false, [](QUARN_ReaderSet&, QUARN_ReaderContext& reader) { reader.getCard(); }},
        tOverlappingCall{"getEIDCard", false,
                         [](QUARN_ReaderSet&, QUARN_ReaderContext& reader) { reader.getEIDCard(); }},
        tOverlappingCall{"releaseCard", false,
                         [](QUARN_ReaderSet&, QUARN_ReaderContext& reader) { reader.releaseCard(true); }},
        tOverlappingCall{"isPinpad", false, [](QUARN_ReaderSet&, QUARN_ReaderContext& reader) { reader.isPinpad(); }},
        tOverlappingCall{"SetEventCallback", false,
                         [](QUARN_ReaderSet&, QUARN_ReaderContext& reader) {
                             const unsigned long handle = reader.SetEventCallback(&NoCallback, nullptr);
                             if (handle != NO_HANDLE)
                                 reader.StopEventCallback(handle);
                         }},
        tOverlappingCall{"BeginTransaction", false,
                         [](QUARN_ReaderSet&, QUARN_ReaderContext& reader) { reader.BeginTransaction(); }},
        tOverlappingCall{"EndTransaction", false,
                         [](QUARN_ReaderSet&, QUARN_ReaderContext& reader) { reader.EndTransaction(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A host thread registers a callback and reads the reader's name (what needs the card or the
// reader's features takes long at the first look after each start) through a reader it asks the reader set for, again
// and again, while the main thread ends the SDK and starts it again, once each time the thread has begun another
// attempt, so that the releases meet its calls at ever other moments. Each call either works or raises
// QUARN_ExReaderSetChanged, and the releases go on until both were seen (a bound far past what that
// takes turns a test that never meets them into a failure, not a hang).
TEST_F(OutsideTest, AThreadThatRegistersAndReadsMeetsReleasesWithTheirExceptionOnly) {
    Insert("chip1-vob");
    const int ROUNDS = 300;
    const int MOST_ROUNDS = 30000;
    std::atomic<bool> stop{false};
    std::atomic<int> attempts{0};
    std::atomic<int> worked{0};
    std::atomic<int> refused{0};
    std::atomic<bool> failed{false};
    std::string otherError;  // set before failed
    std::thread host([&] {
        while (!stop) {
            attempts++;
            try {
                QUARN_ReaderContext& reader = QUARN_ReaderSet::instance().getReaderByNum(0);
                const unsigned long handle = reader.SetEventCallback(&NoCallback, nullptr);
                reader.getName();
                reader.StopEventCallback(handle);
                worked++;
            } catch (QUARN_ExReaderSetChanged&) {
                refused++;
            } catch (QUARN_Exception& e) {
                otherError = std::to_string(e.GetError());
                failed = true;
                return;
            }
        }
    });
    for (int round = 0; (round < ROUNDS || worked == 0 || refused == 0) && round < MOST_ROUNDS && !failed; round++) {
        const int before = attempts;
        while (attempts == before && !failed)
            std::this_thread::yield();
        QUARN_ReleaseSDK();
        QUARN_ReaderSet::instance().readerCount();
    }
    stop = true;
    host.join();
    EXPECT_EQ(otherError, "");
    EXPECT_GT(worked.load(), 0) << "no attempt ran between two releases";
    EXPECT_GT(refused.load(), 0) << "no release met an attempt";
    RecordProperty("attempts", attempts.load());
    RecordProperty("worked", worked.load());
    RecordProperty("refused", refused.load());
}

// What the SDK hands out to be read, not called: the byte views of a card's certificate and key,
// and the reader list with its names. They stay readable after the SDK ended (the views until
// the next end frees them, the list until the program ends), also while a host thread reads the
// list as another ends the SDK and lists the readers anew, again and again.
TEST_F(OutsideTest, ViewsAndTheReaderListStayReadableAfterTheEnd) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob");
    QUARN_ReaderSet& set = QUARN_ReaderSet::instance();
    const QUARN_ByteArray& cert = card.getAuthenticationCert().getCertData();
    const QUARN_ByteArray& modulus = card.getID().getCardAuthKeyObj().getCardAuthKeyModulus();
    const QUARN_ByteArray certBefore(cert), modulusBefore(modulus);
    ASSERT_GT(certBefore.Size(), 0UL);
    ASSERT_GT(modulusBefore.Size(), 0UL);
    const char* const* list = set.readerList();
    std::vector<std::string> names;
    for (size_t i = 0; list[i] != nullptr; i++)
        names.emplace_back(list[i]);
    ASSERT_GE(names.size(), 2U);
    const char* second = set.getReaderName(1);

    QUARN_ReleaseSDK();
    EXPECT_TRUE(cert.Equals(certBefore));
    EXPECT_TRUE(QUARN_ByteArray(modulus).Equals(modulusBefore));
    EXPECT_EQ(modulus.Size(), modulusBefore.Size());
    EXPECT_STREQ(second, names[1].c_str());

    std::atomic<bool> stop{false};
    std::atomic<bool> differed{false};
    std::atomic<int> reads{0};
    std::thread host([&] {
        while (!stop) {
            for (size_t i = 0; i < names.size(); i++)
                differed = differed || list[i] == nullptr || names[i] != list[i];
            differed = differed || list[names.size()] != nullptr;
            reads++;
        }
    });
    for (int round = 0; round < 20; round++) {
        const int before = reads;
        while (reads == before)
            std::this_thread::yield();
        QUARN_ReaderSet::instance().readerList(true);
        QUARN_ReleaseSDK();
    }
    stop = true;
    host.join();
    EXPECT_FALSE(differed);
}

}  // namespace
