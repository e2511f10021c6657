// What a child made by fork() (without exec) inherits and must not use: threads that exist only in
// the parent, PC/SC handles whose client state belongs to the parent's connections to the service,
// and locks that another thread of the parent held at the fork (held for ever in the child).
// ForkGeneration tells a child from its parent; CPerProcess keeps a state per process, made anew on
// its first use in a child.
#ifndef JURN_COMMON_PROCESSFORK_H
#define JURN_COMMON_PROCESSFORK_H

#include <atomic>
#include <memory>

namespace Velna {

// 0 in the process that loaded the library, one more in each child made by fork() since. An atfork
// handler counts it and does nothing else: in the child of a process with several threads only
// async-signal-safe work is sound there.
unsigned long ForkGeneration();

// One T per process. The child's is built as T(parent), parent being the state the forking process
// had (null for the first one): T may read it, never change or free it. The parent's state is
// abandoned in the child, never destroyed, because its destructors would join threads that are not
// there, release the parent's handles in the card service or wait on locks held by the parent's
// threads; it stays reachable through the child's, so it is no leak.
template <class T>
class CPerProcess {
public:
    constexpr CPerProcess() = default;
    CPerProcess(const CPerProcess&) = delete;
    CPerProcess& operator=(const CPerProcess&) = delete;

    // This process's state, made on first use; never freed.
    T& Get() {
        const unsigned long generation = ForkGeneration();
        tNode* current = m_current.load(std::memory_order_acquire);
        while (current == nullptr || current->generation != generation) {
            // Threads of a child that start at once: the first state made is everyone's.
            std::unique_ptr<tNode> fresh(new tNode(generation, current));
            if (m_current.compare_exchange_strong(current, fresh.get(), std::memory_order_acq_rel,
                                                  std::memory_order_acquire))
                return fresh.release()->value;
        }
        return current->value;
    }

    // The state made last, in this process or in the one it was forked from; null before the first
    // Get. Makes nothing (for checks at unload).
    const T* Peek() const {
        const tNode* current = m_current.load(std::memory_order_acquire);
        return current != nullptr ? &current->value : nullptr;
    }

private:
    struct tNode {
        tNode(unsigned long ulGeneration, tNode* poParent)
            : generation(ulGeneration), parent(poParent), value(poParent != nullptr ? &poParent->value : nullptr) {}
        unsigned long generation;
        tNode* parent;
        T value;
    };
    std::atomic<tNode*> m_current{nullptr};
};

}  // namespace Velna

#endif
