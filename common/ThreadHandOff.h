// Work handed from one thread to another through Qt's queues (posted events, the thread pool).
// Those queues take locks inside Qt, which is not built with ThreadSanitizer, so ThreadSanitizer
// cannot see that what the sender wrote comes before what the receiver reads. The two sides say so
// themselves, each hand-over on an address of its own (the object handed over): the sender once it
// has written all it hands over and before it posts, the receiver before it reads any of it. One
// address shared by every hand-over would order each receiver after everything any sender did
// before it, and hide races between work that nothing orders. Without ThreadSanitizer both are
// nothing.
#ifndef JURN_COMMON_THREADHANDOFF_H
#define JURN_COMMON_THREADHANDOFF_H

#if defined(__SANITIZE_THREAD__)
#define JURN_THREAD_HANDOFF 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define JURN_THREAD_HANDOFF 1
#endif
#endif

#ifdef JURN_THREAD_HANDOFF
#include <sanitizer/tsan_interface.h>
#endif

namespace Velna {

#ifdef JURN_THREAD_HANDOFF
inline void HandOffSent(const void* handedOver) { __tsan_release(const_cast<void*>(handedOver)); }
inline void HandOffReceived(const void* handedOver) { __tsan_acquire(const_cast<void*>(handedOver)); }
#else
inline void HandOffSent(const void*) {}
inline void HandOffReceived(const void*) {}
#endif

}  // namespace Velna

#endif
