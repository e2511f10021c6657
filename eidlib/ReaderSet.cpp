// QUARN_ReaderSet: the SDK's entry, its start and end, and the reminder printed at unload when the
// caller never ended it.
#include "eidlib/SdkEventCallbacks.h"
#include "eidlib/SdkInternal.h"
#include "eidlib/SdkTestPauses.h"

#include "applayer/card/AppLayer.h"
#include "applayer/card/ReaderContext.h"
#include "applayer/network/SSLConnection.h"
#include "common/Log.h"
#include "common/ProcessFork.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velna {

namespace {

// The SDK's state in one process. A child made by fork() has its own, made on its first call to the
// SDK: a new generation, so that every object the parent handed out raises QUARN_ExReaderSetChanged
// there, a lock of its own (a thread of the parent may have held the parent's at the fork) and no
// card-event callbacks. It goes on with the parent's reader set, so that a reference kept from
// before the fork still works, but the objects the parent had from it are left to the parent: the
// child keeps them (a caller may still hold one) and never takes their locks or frees them.
struct tSdkState {
    explicit tSdkState(const tSdkState* parent) {
        if (parent == nullptr)
            return;
        epoch = parent->epoch.load() + 1;
        firstEpoch = epoch.load();
        // An end that the parent was making is none of the child's.
        ends = (parent->ends.load() + 1) & ~uint64_t{1};
        readerSet = parent->readerSet.load();
        carried = readerSet.load();
        released = parent->released;
    }
    std::shared_ptr<CMutex> mutex = std::make_shared<CMutex>();
    std::atomic<QUARN_ReaderSet*> readerSet{nullptr};
    bool released = true;    // a process that never made the reader set needs no release
    bool releasing = false;  // releaseSDK waits for the card-event callbacks
    // Counted on under mutex as releaseSDK begins and as it finishes (sdk::EndsSoFar).
    std::atomic<uint64_t> ends{0};
    // Under mutex: the reader set that the last end took away, with its objects.
    std::unique_ptr<QUARN_ReaderSet> retired;
    // Under mutex: the reader objects (with their cards) that releaseReaders(true) let go of since
    // the last end, freed by the next one.
    std::vector<std::unique_ptr<QUARN_Object>> letGo;
    std::atomic<uint32_t> epoch{1};
    uint32_t firstEpoch = 1;  // this process's first: the generations below are its parent's
    // Under mutex: the parent's reader set until the child first uses it, then the parent's objects.
    QUARN_ReaderSet* carried = nullptr;
    std::map<unsigned long, QUARN_Object*> parentObjects;
};

CPerProcess<tSdkState> g_sdkState;

tSdkState& SdkState() { return g_sdkState.Get(); }

// Made when the library loads, destroyed when it unloads.
struct tUnloadReminder {
    ~tUnloadReminder() {
        const tSdkState* state = g_sdkState.Peek();
        if (state != nullptr && !state->released)
            MWLOG(LEV_ERROR, MOD_SDK,
                  "The program ends without releasing the SDK: please do not forget to call "
                  "QUARN_ReaderSet::releaseSDK()");
    }
} g_unloadReminder;

// The reader lists handed out by readerList and getReaderName, each kept until the program ends: a
// host thread may still read one while another thread lists the readers anew or ends the SDK. A
// list is kept again only when it differs from the last one kept, so the store grows with the
// changes of the readers alone. The reader objects' names (getName) are kept here too. Used under
// the SDK's lock.
class tKeptReaderLists {
public:
    // The name as kept in the list (the application layer's, list) that is kept with it; a reader
    // no longer listed (its context outlives the list) has its name kept on its own.
    const char* keepName(const char* const* list, const std::string& name) {
        const char* const* kept = keep(list);
        for (size_t i = 0; kept[i] != nullptr; i++) {
            if (name == kept[i])
                return kept[i];
        }
        return m_unlistedNames.insert(name).first->c_str();
    }

    const char* const* keep(const char* const* list) {
        std::vector<std::string> names;
        for (size_t i = 0; list != nullptr && list[i] != nullptr; i++)
            names.emplace_back(list[i]);
        if (m_lists.empty() || m_lists.back()->names != names) {
            auto kept = std::make_unique<tList>();
            kept->names = std::move(names);
            for (const std::string& name : kept->names)
                kept->pointers.push_back(name.c_str());
            kept->pointers.push_back(nullptr);
            m_lists.push_back(std::move(kept));
        }
        return m_lists.back()->pointers.data();
    }

private:
    struct tList {
        std::vector<std::string> names;
        std::vector<const char*> pointers;
    };
    std::vector<std::unique_ptr<tList>> m_lists;
    std::set<std::string> m_unlistedNames;
};

tKeptReaderLists& KeptReaderLists() {
    static tKeptReaderLists* lists = new tKeptReaderLists();  // never freed: read until the end
    return *lists;
}

// Under the state's mutex: a reader set that came from the parent leaves the parent's objects behind.
void LeaveParentObjects(tSdkState& state) {
    if (state.carried == nullptr)
        return;
    state.parentObjects = QUARN_ObjectAccess::takeChildren(*state.carried);
    state.carried = nullptr;
}

// One step of work on the reader set (set; null for a step that may make one), in the use of the
// SDK that the call began in (endsAtStart): under this process's SDK lock, which releaseSDK holds
// while it frees the reader set, and refused while the SDK ends, once it has ended since, or when
// set is not this process's reader set (a call that came only after releaseSDK freed it). Nothing
// of the set is touched before that check.
template <class Work>
auto SetStep(const QUARN_ReaderSet* set, uint64_t endsAtStart, Work&& work) -> decltype(work()) {
    return sdk::WithSdkExceptions([&]() -> decltype(work()) {
        tSdkState& state = SdkState();
        sdk::SdkLockGuard guard(state.mutex.get());
        if (state.releasing || state.ends.load() != endsAtStart || (set != nullptr && state.readerSet.load() != set))
            throw QUARN_ExReaderSetChanged();
        LeaveParentObjects(state);
        return work();
    });
}

// The reader set's own operations, each one step.
template <class Work>
auto SetFrame(const QUARN_ReaderSet* set, Work&& work) -> decltype(work()) {
    return SetStep(set, SdkState().ends.load(), std::forward<Work>(work));
}

}  // namespace

namespace sdk {

uint32_t CurrentEpoch() { return SdkState().epoch.load(); }
void NextEpoch() { SdkState().epoch++; }
bool MadeBeforeAFork(uint32_t epoch) { return epoch != 0 && epoch < SdkState().firstEpoch; }

uint64_t EndsSoFar() { return SdkState().ends.load(); }

namespace {

// A reader object and its record, copied under the SDK's lock, which releaseSDK holds while it
// frees the reader objects: the copy keeps the reader's lock alive, and once that lock is held and
// the generation is still the record's, the object stays until it is let go.
struct tReaderTurn {
    QUARN_SharedContext record;
    QUARN_ReaderContext* object;
};

tReaderTurn ReaderTurn(QUARN_ReaderSet& set, uint64_t endsAtStart, unsigned long index) {
    return SetStep(&set, endsAtStart, [&] {
        QUARN_ReaderContext& object = set.getReaderByNum(index);
        return tReaderTurn{*QUARN_ObjectAccess::context(object), &object};
    });
}

// Runs work on the reader at that index on its turn, once it is picked. The reader's lock is taken
// before its generation is checked: releaseReaders and releaseSDK count the generation on and let
// go of the reader only with that lock taken (in either order), so a reader of the current
// generation stays while it is held.
bool OnTurnIfPicked(QUARN_ReaderSet& set, uint64_t endsAtStart, unsigned long index,
                    const std::function<bool(QUARN_ReaderContext&)>& pick,
                    const std::function<void(QUARN_ReaderContext&)>& work) {
    const tReaderTurn turn = ReaderTurn(set, endsAtStart, index);
    const FrameLock lock(&turn.record);
    if (turn.record.epoch != CurrentEpoch())
        throw QUARN_ExReaderSetChanged();
    if (!pick(*turn.object))
        return false;
    work(*turn.object);
    return true;
}

// Asks each reader in list order, each on its turn as a call on it, whether it is the one (pick),
// and runs work on the first one picked, in the same turn. False when none is; QUARN_ExNoReader
// when there is no reader.
bool OnFirstReaderPicked(QUARN_ReaderSet& set, uint64_t endsAtStart,
                         const std::function<bool(QUARN_ReaderContext&)>& pick,
                         const std::function<void(QUARN_ReaderContext&)>& work) {
    const unsigned long count = SetStep(&set, endsAtStart, [&] { return set.readerCount(false); });
    if (count == 0)
        throw QUARN_ExNoReader();
    for (unsigned long i = 0; i < count; i++) {
        if (OnTurnIfPicked(set, endsAtStart, i, pick, work))
            return true;
    }
    return false;
}

}  // namespace

void OnFirstReaderWithACard(QUARN_ReaderSet& set, uint64_t endsAtStart,
                            const std::function<void(QUARN_ReaderContext&)>& work) {
    const auto holdsACard = [](QUARN_ReaderContext& reader) { return reader.isCardPresent(); };
    const auto anyReader = [](QUARN_ReaderContext&) { return true; };
    if (!OnFirstReaderPicked(set, endsAtStart, holdsACard, work))
        OnTurnIfPicked(set, endsAtStart, 0, anyReader, work);
}

void OnFirstReaderWithACard(const std::function<void(APL_ReaderContext&)>& work, uint64_t endsAtStart) {
    // Under the SDK's lock: work overtaken by an end starts no new reader set.
    QUARN_ReaderSet& set =
        SetStep(nullptr, endsAtStart, []() -> QUARN_ReaderSet& { return QUARN_ReaderSet::instance(); });
    OnFirstReaderWithACard(set, endsAtStart, [&](QUARN_ReaderContext& reader) {
        work(*static_cast<APL_ReaderContext*>(QUARN_ObjectAccess::impl(reader)));
    });
}

}  // namespace sdk

QUARN_ReaderSet& QUARN_ReaderSet::instance() {
    return sdk::WithSdkExceptions([]() -> QUARN_ReaderSet& {
        tSdkState& state = SdkState();
        if (QUARN_ReaderSet* existing = state.readerSet.load())
            return *existing;
        sdk::SdkLockGuard guard(state.mutex.get());
        if (QUARN_ReaderSet* existing = state.readerSet.load())
            return *existing;
        QUARN_ReaderSet* created = new QUARN_ReaderSet();
        state.released = false;
        MWLOG(LEV_INFO, MOD_SDK, "Create ReaderSet Object");
        state.readerSet = created;
        return *created;
    });
}

void QUARN_ReaderSet::initSDK(bool bManagementTimes) {
    sdk::WithSdkExceptions([&] { CAppLayer::init(bManagementTimes); });
}

// First every object of the SDK starts to refuse calls (a new generation) and the card-event
// callbacks end: a callback that still runs, or is about to call the SDK, gets an exception and
// returns, and is waited for before anything goes. Only then does the application layer end, and
// the objects are freed last. No lock is held while waiting for the callbacks: they may need one.
// A release that comes while another runs waits for that one as joinEnd says: a caller that frees
// what its callbacks use once its own release returns finds none of them running.
void QUARN_ReaderSet::releaseSDK() {
    sdk::WithSdkExceptions([] {
        tSdkState& state = SdkState();
        sdk::EventCallbacks& callbacks = sdk::EventCallbacks::instance();
        uint64_t end = 0;  // this release's number among the callbacks' ends; 0: another's runs
        {
            sdk::SdkLockGuard guard(state.mutex.get());
            if (!state.releasing) {
                state.releasing = true;
                state.ends++;
                sdk::NextEpoch();
                end = callbacks.endAll();
            }
        }
        if (end == 0) {
            callbacks.joinEnd();
            return;
        }
        // However the end finishes, the SDK may be used and ended again, under the SDK's lock in
        // the step that freed it: a call that gets the lock next finds it ended, never half-ended.
        // The releases that joined this one return once it is recorded as done, by its number.
        struct tEndFinishes {
            tSdkState& state;
            sdk::EventCallbacks& callbacks;
            uint64_t end;
            bool finished = false;
            void finishUnderLock() {
                state.releasing = false;
                state.ends++;
                finished = true;
            }
            ~tEndFinishes() {
                if (!finished) {
                    sdk::SdkLockGuard guard(state.mutex.get());
                    finishUnderLock();
                }
                sdk::ReleaseFinishingPause();
                callbacks.endDone(end);
            }
        } finishes{state, callbacks, end};
        callbacks.waitForEndedCalls();

        sdk::SdkLockGuard guard(state.mutex.get());
        state.released = true;
        LeaveParentObjects(state);
        // The wrappers free nothing of the application layer: they go once it has ended.
        std::unique_ptr<QUARN_ReaderSet> readerSet(state.readerSet.exchange(nullptr));
        std::vector<std::unique_ptr<sdk::FrameLock>> readers;
        if (readerSet)
            readers = QUARN_ObjectAccess::lockChildren(*readerSet);
        CAppLayer::release();
        readers.clear();
        // Freed at the next end, which frees this one's: a host thread that got an object just
        // before this end and calls it just after finds it refusing (QUARN_ExReaderSetChanged), not
        // freed. No more than one end's objects are kept, besides what releaseReaders(true) let go
        // of since, which goes now.
        state.letGo.clear();
        state.retired = std::move(readerSet);
        // A stop of the service requests (MtlsClient::StopAll) lasts as long as this use of the SDK.
        SSLConnection::allowRequestsAgain();
        finishes.finishUnderLock();
    });
}

QUARN_ReaderSet::QUARN_ReaderSet() : QUARN_Object(nullptr, nullptr) {}

QUARN_ReaderSet::~QUARN_ReaderSet() { MWLOG(LEV_INFO, MOD_SDK, "Delete ReaderSet Object"); }

// The reader objects that bAllReference lets go of are kept, refusing their calls (their byte views
// answering), until the next releaseSDK: a host may still hold them, or read a view of them, as
// after any other end.
void QUARN_ReaderSet::releaseReaders(bool bAllReference) {
    SetFrame(this, [&] {
        {
            const auto readers = QUARN_ObjectAccess::lockChildren(*this);
            sdk::NextEpoch();
            CAppLayer::instance().releaseReaders();
        }
        if (!bAllReference)
            return;
        std::vector<std::unique_ptr<QUARN_Object>>& letGo = SdkState().letGo;
        letGo.reserve(letGo.size() + m_objects.size());
        for (auto& child : QUARN_ObjectAccess::takeChildren(*this))
            letGo.emplace_back(child.second);
    });
}

bool QUARN_ReaderSet::isReadersChanged() const {
    return SetFrame(this, [] { return CAppLayer::instance().isReadersChanged(); });
}

const char* const* QUARN_ReaderSet::readerList(bool bForceRefresh) {
    return SetFrame(this, [&] { return KeptReaderLists().keep(CAppLayer::instance().readerList(bForceRefresh)); });
}

unsigned long QUARN_ReaderSet::readerCount(bool bForceRefresh) {
    return SetFrame(this, [&] { return CAppLayer::instance().readerCount(bForceRefresh); });
}

const char* QUARN_ReaderSet::getReaderName(unsigned long ulIndex) {
    return SetFrame(this, [&] {
        CAppLayer& layer = CAppLayer::instance();
        layer.getReaderName(ulIndex);  // raises for an index past the list
        return KeptReaderLists().keep(layer.readerList(false))[ulIndex];
    });
}

bool QUARN_ReaderSet::flushCache() {
    return SetFrame(this, [] { return CAppLayer::instance().flushCache(); });
}

// Each reader is asked as a call on it: a reader at work for another thread (a PIN entry) is
// waited for, not taken as busy. Every step belongs to the use of the SDK that the call began in.
QUARN_ReaderContext& QUARN_ReaderSet::getReader() {
    QUARN_ReaderContext* found = nullptr;
    sdk::OnFirstReaderWithACard(*this, sdk::EndsSoFar(), [&](QUARN_ReaderContext& reader) { found = &reader; });
    return *found;
}

QUARN_ReaderContext& QUARN_ReaderSet::getReaderByName(const char* readerName) {
    return SetFrame(this, [&]() -> QUARN_ReaderContext& {
        return wrapReader(&CAppLayer::instance().getReader(readerName != nullptr ? readerName : ""));
    });
}

QUARN_ReaderContext& QUARN_ReaderSet::getReaderByNum(unsigned long ulIndex) {
    return SetFrame(this,
                    [&]() -> QUARN_ReaderContext& { return wrapReader(&CAppLayer::instance().getReader(ulIndex)); });
}

// Each reader is asked as a call on it, as getReader asks.
QUARN_ReaderContext& QUARN_ReaderSet::getReaderByCardSerialNumber(const char* cardSerialNumber) {
    const std::string wanted = cardSerialNumber != nullptr ? cardSerialNumber : "";
    const auto holdsTheCard = [&](QUARN_ReaderContext& reader) {
        return QUARN_ObjectAccess::frame(reader, [&] {
            return static_cast<APL_ReaderContext*>(QUARN_ObjectAccess::impl(reader))->holdsCardWithSerialNumber(wanted);
        });
    };
    QUARN_ReaderContext* found = nullptr;
    if (!sdk::OnFirstReaderPicked(*this, sdk::EndsSoFar(), holdsTheCard,
                                  [&](QUARN_ReaderContext& reader) { found = &reader; }))
        throw QUARN_ExParamRange();
    return *found;
}

// Under the SDK's lock, in the same step that found the reader.
QUARN_ReaderContext& QUARN_ReaderSet::wrapReader(void* readerContext) {
    CAppLayer& layer = CAppLayer::instance();
    const uint32_t generation = static_cast<uint32_t>(layer.getContextId(false));
    QUARN_ReaderContext* reused = nullptr;
    for (auto& entry : m_objects) {
        const QUARN_SharedContext& record = *QUARN_ObjectAccess::context(*entry.second);
        if (QUARN_ObjectAccess::impl(*entry.second) == readerContext && record.epoch == sdk::CurrentEpoch() &&
            record.contextId == generation)
            reused = dynamic_cast<QUARN_ReaderContext*>(entry.second);
    }
    if (reused != nullptr && !layer.isReadersChanged())
        return *reused;
    QUARN_SharedContext record;
    record.contextId = generation;
    // Every object of one reader takes the same lock, that of the reader's first object of this
    // generation: one made after a change of the reader list waits for the earlier one's calls.
    for (auto& entry : m_objects) {
        const QUARN_SharedContext& earlier = *QUARN_ObjectAccess::context(*entry.second);
        if (QUARN_ObjectAccess::impl(*entry.second) == readerContext && earlier.epoch == sdk::CurrentEpoch() &&
            earlier.mutex && !record.mutex)
            record.mutex = earlier.mutex;
    }
    if (!record.mutex)
        record.mutex = std::make_shared<CMutex>();
    record.epoch = sdk::CurrentEpoch();
    record.readerName =
        KeptReaderLists().keepName(layer.readerList(false), static_cast<APL_ReaderContext*>(readerContext)->getName());
    std::unique_ptr<QUARN_ReaderContext> wrapper(QUARN_ObjectAccess::make<QUARN_ReaderContext>(&record, readerContext));
    addObject(wrapper.get());
    return *wrapper.release();
}

}  // namespace Velna
