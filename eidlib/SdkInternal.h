// What the SDK's classes share behind the public header: the context record that every object
// carries, the SDK's process-wide state, the call frame that every public operation runs in, and
// QUARN_ObjectAccess, through which one SDK class makes and reaches the objects of another.
#ifndef JURN_EIDLIB_SDKINTERNAL_H
#define JURN_EIDLIB_SDKINTERNAL_H

#include "eidlib/eidlib.h"
#include "eidlib/SdkTestPauses.h"

#include "common/MWException.h"
#include "common/Mutex.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Velna {

class APL_ReaderContext;

// One copy per object. The lock is shared by every object below one reader context and lives as
// long as the last of them, so that a copy of a view (which keeps the record) never uses a freed
// lock. The reader-set generation (epoch) tells whether the application-layer reader context that
// the record names still exists: releaseReaders and releaseSDK free them all and start a new one.
struct QUARN_SharedContext {
    uint32_t contextId = 0;               // 0: no check at all
    APL_ReaderContext* reader = nullptr;  // null for the reader set and reader context objects
    uint32_t cardId = 0;                  // 0: no card check
    std::shared_ptr<CMutex> mutex;        // may be null: no lock
    uint32_t epoch = 0;
    // The reader objects': their reader's name, kept by the reader set until the program ends. It is
    // what getName hands out, and what the card-event registrations, which belong to the reader and
    // outlive the application-layer reader context, are found by (see StopEventCallback).
    const char* readerName = nullptr;
};

namespace sdk {

// The generation of the application layer's reader contexts, counted up whenever they are freed.
uint32_t CurrentEpoch();
void NextEpoch();
// Whether an object of that generation was made by the process that forked this one.
bool MadeBeforeAFork(uint32_t epoch);
// The SDK's ends so far, each counted as it begins and as it finishes: odd while one runs. A call
// that reads it as it begins and finds it changed once it holds the SDK's lock was overtaken by an
// end: what it began with is gone.
uint64_t EndsSoFar();
// Runs work with the first reader that holds a card, else the first reader (the reader that
// QUARN_ReaderSet::getReader gives), on that reader's turn: each reader is asked, and the work
// runs, under the lock of its reader objects, so the work waits for their calls and they for it.
// Work begun in one use of the SDK (endsAtStart, from EndsSoFar) never starts another: once an end
// has overtaken it, it raises QUARN_ExReaderSetChanged. Raises the SDK's exceptions for the reader
// set and the reader, what work raises unchanged.
void OnFirstReaderWithACard(const std::function<void(APL_ReaderContext&)>& work, uint64_t endsAtStart);

// The call frame: lock, check the context, work, translate, unlock. The lock is let go before an
// exception leaves (the guard lives inside the try block), and only the SDK's own exceptions leave.
class FrameLock {
public:
    explicit FrameLock(const QUARN_SharedContext* context) : m_mutex(context != nullptr ? context->mutex : nullptr) {
        if (m_mutex) {
            const tSdkWait wait;
            m_mutex->Lock();
        }
    }
    ~FrameLock() {
        if (m_mutex)
            m_mutex->Unlock();
    }
    FrameLock(const FrameLock&) = delete;
    FrameLock& operator=(const FrameLock&) = delete;

private:
    std::shared_ptr<CMutex> m_mutex;
};

// Holds the SDK's process-wide lock for the length of a scope (see CMutexGuard).
class SdkLockGuard {
public:
    explicit SdkLockGuard(CMutex* mutex) : m_mutex(mutex) {
        const tSdkWait wait;
        m_mutex->Lock();
    }
    ~SdkLockGuard() { m_mutex->Unlock(); }
    SdkLockGuard(const SdkLockGuard&) = delete;
    SdkLockGuard& operator=(const SdkLockGuard&) = delete;

private:
    CMutex* m_mutex;
};

// Logs the internal error and throws the SDK exception of its code.
[[noreturn]] void ThrowFromInternal(const CMWException& e);
// A failed allocation below becomes a QUARN_Exception with VELNA_ERR_MEMORY.
[[noreturn]] void ThrowFromMemory();
// Any other exception from below becomes QUARN_ExUnknown (logged with its text).
[[noreturn]] void ThrowFromForeign(const char* what);

// Runs work and lets only the SDK's own exceptions leave: the others are logged and become theirs.
template <class Work>
auto WithSdkExceptions(Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (QUARN_Exception&) {
        throw;
    } catch (CMWException& e) {
        ThrowFromInternal(e);
    } catch (std::bad_alloc&) {
        ThrowFromMemory();
    } catch (std::exception& e) {
        ThrowFromForeign(e.what());
    } catch (...) {
        ThrowFromForeign("an exception of unknown type");
    }
}

}  // namespace sdk

// Makes SDK objects and reaches their internals on behalf of other SDK classes.
class QUARN_ObjectAccess {
public:
    template <class T>
    static T* make(const QUARN_SharedContext* context, void* impl) {
        return new T(context, impl);
    }
    static void* impl(const QUARN_Object& object) { return object.m_impl; }
    static const QUARN_SharedContext* context(const QUARN_Object& object) { return object.m_context; }
    static QUARN_SharedContext* context(QUARN_Object& object) { return object.m_context; }
    static bool owned(const QUARN_Object& object) { return object.m_delimpl; }
    static void verify(QUARN_Object& object) { object.verifyContext(); }

    // The standard frame around a public operation of the object. An object of an earlier
    // generation refuses before it takes its lock: in a child made by fork(), a thread of the parent
    // may have held that lock at the fork. It looks again once it holds the lock, before it touches
    // the object: releaseReaders and releaseSDK count the generation on and free the objects once
    // they have let go of the readers' locks, so a call that waited for its lock meanwhile may find
    // its object freed.
    template <class Work>
    static auto frame(const QUARN_Object& object, Work&& work) -> decltype(work()) {
        return sdk::WithSdkExceptions([&]() -> decltype(work()) {
            const uint32_t epoch = object.m_context->epoch;
            if (epoch != 0 && epoch != sdk::CurrentEpoch())
                throw QUARN_ExReaderSetChanged();
            sdk::FrameLock lock(object.m_context);
            if (epoch != 0 && epoch != sdk::CurrentEpoch())
                throw QUARN_ExReaderSetChanged();
            const_cast<QUARN_Object&>(object).verifyContext();
            return work();
        });
    }

    // Fixed-key getter: the child under the key, else a new one over what makeImpl returns.
    template <class T, class MakeImpl>
    static T& fixedChild(QUARN_Object& parent, unsigned long key, MakeImpl&& makeImpl) {
        if (T* existing = dynamic_cast<T*>(parent.getObject(key)))
            return *existing;
        void* implObject = makeImpl();
        if (implObject == nullptr)
            throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
        std::unique_ptr<T> child(make<T>(parent.m_context, implObject));
        parent.setObject(key, child.get());
        return *child.release();
    }

    // By-implementation getter: the counted child of that class over the object, else a new one.
    template <class T>
    static T& byImplChild(QUARN_Object& parent, void* implObject) {
        if (implObject == nullptr)
            throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
        for (auto& entry : parent.m_objects) {
            if (entry.first >= COUNTED_KEYS && entry.second->m_impl == implObject) {
                if (T* existing = dynamic_cast<T*>(entry.second))
                    return *existing;
            }
        }
        std::unique_ptr<T> child(make<T>(parent.m_context, implObject));
        parent.addObject(child.get());
        return *child.release();
    }

    // Takes the lock of every child (the reader contexts of the reader set) and holds them until the
    // result goes: no call on a reader runs while the application layer frees that reader's objects.
    static std::vector<std::unique_ptr<sdk::FrameLock>> lockChildren(QUARN_Object& parent) {
        std::vector<std::unique_ptr<sdk::FrameLock>> locks;
        for (auto& entry : parent.m_objects)
            locks.push_back(std::make_unique<sdk::FrameLock>(entry.second->m_context));
        return locks;
    }

    // Takes the children away from the parent without freeing them.
    static std::map<unsigned long, QUARN_Object*> takeChildren(QUARN_Object& parent) {
        std::map<unsigned long, QUARN_Object*> children;
        children.swap(parent.m_objects);
        return children;
    }

    static void deleteObject(QUARN_Object& parent, unsigned long key) { parent.deleteObject(key); }
    static void setObject(QUARN_Object& parent, unsigned long key, QUARN_Object* child) {
        parent.setObject(key, child);
    }
    static QUARN_Object* getObject(QUARN_Object& parent, unsigned long key) { return parent.getObject(key); }

    static const unsigned long COUNTED_KEYS = 1000000;
};

}  // namespace Velna

#endif
