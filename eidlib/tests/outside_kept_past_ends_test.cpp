// What a host keeps past an end of its use of the SDK, whichever end it was (releaseReaders in
// either form, releaseSDK): a reader, by every way of asking for one; a card and an object below it;
// a reader's name, the reader list and a name from it; the byte views of every kind. The objects
// refuse their calls with QUARN_ExReaderSetChanged, the names and the list read as they did, the
// views answer with the bytes they had until the next releaseSDK, and nothing reaches memory that
// the end freed (the sanitizer build stops at the first such touch). And calls on one reader from
// several threads take turns, ends among them or not: the ends' exception is their only failure.
#include "OutsideBench.h"
#include "OutsideCodes.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace Velna;
using namespace outside_test;

namespace {

const long READER_SET_CHANGED = Code(VELNA_ERR_READERSET_CHANGED);

std::string CodeText(long code) {
    char text[32];
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(code) & 0xFFFFFFFFUL);
    return code == 0 ? "no exception" : "exception " + std::string(text);
}

struct tEnd {
    const char* name;
    std::function<void()> end;
};

void PrintTo(const tEnd& end, std::ostream* out) { *out << end.name; }

const std::vector<tEnd>& Ends() {
    static const std::vector<tEnd> ends = {
        {"releaseReadersKeepingTheObjects", [] { QUARN_ReaderSet::instance().releaseReaders(false); }},
        {"releaseReadersFreeingTheObjects", [] { QUARN_ReaderSet::instance().releaseReaders(true); }},
        {"releaseSDK", [] { QUARN_ReleaseSDK(); }},
    };
    return ends;
}

// Something a host got before the end, and how it reads after it: empty when it reads as it must,
// else what it gave.
struct tKept {
    std::string way;
    std::function<std::string()> readAfterTheEnd;
};

// An object: refuses with the ends' exception.
std::function<std::string()> Refuses(std::function<void()> call) {
    return [call] {
        const long code = ErrorOf(call);
        return code == READER_SET_CHANGED ? "" : "gave " + CodeText(code);
    };
}

// A text the SDK handed out: reads as it did.
std::function<std::string()> ReadsAsBefore(const char* text) {
    return [text, before = std::string(text)] { return before == text ? "" : "reads \"" + std::string(text) + "\""; };
}

// A reader list: each name, and its end, as they were.
std::function<std::string()> ListsAsBefore(const char* const* list) {
    std::vector<std::string> before;
    for (size_t i = 0; list[i] != nullptr; i++)
        before.emplace_back(list[i]);
    return [list, before] {
        for (size_t i = 0; i < before.size(); i++) {
            if (list[i] == nullptr || before[i] != list[i])
                return "name " + std::to_string(i) + " changed";
        }
        return std::string(list[before.size()] == nullptr ? "" : "the list grew");
    };
}

// A byte view: answers with its bytes (its copies too); writing it out is a call, and refuses.
std::function<std::string()> AnswersAsBefore(const QUARN_ByteArray& view) {
    const auto before =
        std::make_shared<const std::string>(reinterpret_cast<const char*>(view.GetBytes()), view.Size());
    return [&view, before] {
        if (before->empty())
            return std::string("was empty before the end");
        const QUARN_ByteArray copy(view);
        if (view.Size() != before->size() || std::memcmp(view.GetBytes(), before->data(), before->size()) != 0 ||
            !copy.Equals(view) || !view.Equals(copy))
            return std::string("answers other bytes");
        const std::string written = ::testing::TempDir() + "jurn-kept-view.bin";
        return Refuses([&view, written] { const_cast<QUARN_ByteArray&>(view).writeToFile(written.c_str()); })();
    };
}

class KeptPastAnEnd : public OutsideTest, public ::testing::WithParamInterface<tEnd> {};

TEST_P(KeptPastAnEnd, ObjectsRefuseWhileNamesListsAndViewsReadAsBefore) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob");
    QUARN_ReaderSet& set = QUARN_ReaderSet::instance();
    const std::string name = Reader("Reader A").getName();
    const std::string serial = card.getVersionInfo().getSerialNumber();
    QUARN_ReaderContext& byNum = set.getReaderByNum(0);
    QUARN_ReaderContext& byName = set.getReaderByName(name.c_str());
    QUARN_ReaderContext& first = set.getReader();
    QUARN_ReaderContext& bySerial = set.getReaderByCardSerialNumber(serial.c_str());
    QUARN_Pin& pin = card.getPins().getPinByPinRef(QUARN_Pin::AUTH_PIN);
    QUARN_Photo& photo = card.getID().getPhotoObj();
    QUARN_PublicKey& authKey = card.getID().getCardAuthKeyObj();
    QUARN_PublicKey& rootKey = card.getRootCAPubKey();
    const std::vector<tKept> kept = {
        {"getReaderByNum", Refuses([&byNum] { byNum.isCardPresent(); })},
        {"getReaderByName", Refuses([&byName] { byName.getCardType(); })},
        {"getReader", Refuses([&first] { first.getName(); })},
        {"getReaderByCardSerialNumber", Refuses([&bySerial] { bySerial.getEIDCard(); })},
        {"getEIDCard", Refuses([&card] { card.getType(); })},
        {"a PIN of the card", Refuses([&pin] { pin.getTriesLeft(); })},
        {"getName", ReadsAsBefore(byName.getName())},
        {"readerList", ListsAsBefore(set.readerList())},
        {"getReaderName", ReadsAsBefore(set.getReaderName(1))},
        {"getCertData", AnswersAsBefore(card.getAuthenticationCert().getCertData())},
        {"the security object's getData", AnswersAsBefore(card.getSod().getData())},
        {"getphotoRAW", AnswersAsBefore(photo.getphotoRAW())},
        {"getphoto", AnswersAsBefore(photo.getphoto())},
        {"getphotoCbeff", AnswersAsBefore(photo.getphotoCbeff())},
        {"getphotoFacialrechdr", AnswersAsBefore(photo.getphotoFacialrechdr())},
        {"getphotoFacialinfo", AnswersAsBefore(photo.getphotoFacialinfo())},
        {"getphotoImageinfo", AnswersAsBefore(photo.getphotoImageinfo())},
        {"the authentication key's getCardAuthKeyModulus", AnswersAsBefore(authKey.getCardAuthKeyModulus())},
        {"the authentication key's getCardAuthKeyExponent", AnswersAsBefore(authKey.getCardAuthKeyExponent())},
        {"the root CA key's getCardAuthKeyModulus", AnswersAsBefore(rootKey.getCardAuthKeyModulus())},
        {"the root CA key's getCardAuthKeyExponent", AnswersAsBefore(rootKey.getCardAuthKeyExponent())},
    };

    GetParam().end();
    for (const tKept& thing : kept)
        EXPECT_EQ(thing.readAfterTheEnd(), "") << thing.way;

    // A later end that is not the SDK's frees none of it either; a new lookup works.
    QUARN_EIDCard& again = QUARN_ReaderSet::instance().getReaderByCardSerialNumber(serial.c_str()).getEIDCard();
    EXPECT_EQ(again.getType(), QUARN_CARDTYPE_VOB);
    QUARN_ReaderSet::instance().releaseReaders(true);
    for (const tKept& thing : kept)
        EXPECT_EQ(thing.readAfterTheEnd(), "") << thing.way << ", after a second end";
}

INSTANTIATE_TEST_SUITE_P(Ends, KeptPastAnEnd, ::testing::ValuesIn(Ends()),
                         [](const auto& info) { return std::string(info.param.name); });

// Reader A as the host knows it from before the threads start.
struct tReaderA {
    unsigned long index = 0;
    std::string name;
    std::string serial;
    std::string certificate;  // its card's authentication certificate
};

// One round of a host thread's work on reader A, the reader asked for by the way given: its name, the
// reader list, the card, a PIN's tries left, a certificate's bytes. What reads otherwise than the
// card says is added to problems.
void WorkOnReaderA(int way, const tReaderA& a, std::vector<std::string>& problems) {
    QUARN_ReaderSet& set = QUARN_ReaderSet::instance();
    QUARN_ReaderContext& reader = way == 0   ? set.getReaderByNum(a.index)
                                  : way == 1 ? set.getReaderByName(a.name.c_str())
                                  : way == 2 ? set.getReader()
                                             : set.getReaderByCardSerialNumber(a.serial.c_str());
    if (a.name != reader.getName() || a.name != set.getReaderName(a.index) || a.name != set.readerList()[a.index])
        problems.push_back("another name for reader A");
    QUARN_EIDCard& card = reader.getEIDCard();
    if (card.getPins().getPinByPinRef(QUARN_Pin::AUTH_PIN).getTriesLeft() != 3)
        problems.push_back("other tries left");
    const QUARN_ByteArray& certificate = card.getAuthenticationCert().getCertData();
    if (std::string(reinterpret_cast<const char*>(certificate.GetBytes()), certificate.Size()) != a.certificate)
        problems.push_back("other certificate bytes");
}

// How far the host threads are: each counts the rounds it began, and says when it is done.
struct tProgress {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> begun;
    std::vector<bool> done;
    std::map<long, int> failures;  // by code
    std::vector<std::string> problems;

    explicit tProgress(size_t threads) : begun(threads, 0), done(threads, false) {}
    bool AllDone() {
        std::lock_guard<std::mutex> lock(mutex);
        for (bool threadDone : done) {
            if (!threadDone)
                return false;
        }
        return true;
    }
    // Waits until every thread not done has begun a round since the counts given.
    void WaitForNewRounds(const std::vector<int>& since) {
        std::unique_lock<std::mutex> lock(mutex);
        for (size_t i = 0; i < begun.size(); i++)
            changed.wait(lock, [&] { return done[i] || begun[i] > since[i]; });
    }
    std::vector<int> Begun() {
        std::lock_guard<std::mutex> lock(mutex);
        return begun;
    }
};

class OneReaderFromFourThreads : public OutsideTest, public ::testing::WithParamInterface<bool> {};

// Four host threads each ask for reader A by every way in turn and work on it, again and again. With
// ends, the main thread makes one of each kind in turn once every thread has begun another round
// since the last one (so that no thread still holds what an earlier releaseSDK freed); the rounds
// that an end meets fail with its exception, the others work. Without ends, every round works: a
// thread that looks the reader up while another works on it waits for its turn.
TEST_P(OneReaderFromFourThreads, FailOnlyWithTheEndsException) {
    const bool withEnds = GetParam();
    const int THREADS = 4;
    const int ROUNDS = 12;
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob");
    tReaderA a;
    a.name = Reader("Reader A").getName();
    while (a.name != QUARN_ReaderSet::instance().getReaderName(a.index))
        a.index++;
    a.serial = card.getVersionInfo().getSerialNumber();
    const QUARN_ByteArray& certificate = card.getAuthenticationCert().getCertData();
    a.certificate.assign(reinterpret_cast<const char*>(certificate.GetBytes()), certificate.Size());

    tProgress progress(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < ROUNDS; round++) {
                {
                    std::lock_guard<std::mutex> lock(progress.mutex);
                    progress.begun[t]++;
                    progress.changed.notify_all();
                }
                std::vector<std::string> problems;
                long failure = 0;
                try {
                    WorkOnReaderA((t + round) % 4, a, problems);
                } catch (QUARN_Exception& e) {
                    failure = e.GetError();
                }
                std::lock_guard<std::mutex> lock(progress.mutex);
                if (failure != 0)
                    progress.failures[failure]++;
                progress.problems.insert(progress.problems.end(), problems.begin(), problems.end());
            }
            std::lock_guard<std::mutex> lock(progress.mutex);
            progress.done[t] = true;
            progress.changed.notify_all();
        });
    }
    int ends = 0;
    while (withEnds && !progress.AllDone()) {
        progress.WaitForNewRounds(progress.Begun());
        Ends()[ends % Ends().size()].end();
        ends++;
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(progress.problems, std::vector<std::string>());
    int refused = 0;
    for (const auto& failure : progress.failures) {
        if (failure.first == READER_SET_CHANGED && withEnds)
            refused = failure.second;
        else
            ADD_FAILURE() << failure.second << " rounds failed with " << CodeText(failure.first);
    }
    EXPECT_LT(refused, THREADS * ROUNDS) << "no round worked";
    RecordProperty("ends", ends);
    RecordProperty("refused", refused);
}

INSTANTIATE_TEST_SUITE_P(Ends, OneReaderFromFourThreads, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "WithEnds" : "WithoutEnds"); });

}  // namespace
