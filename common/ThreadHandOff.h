// Work handed from one thread to another through Qt's queues (posted events, the thread pool).
// Those queues take locks inside Qt, which is not built with ThreadSanitizer, so ThreadSanitizer
// cannot see that what the sender wrote comes before what the receiver reads. The two sides say so
// themselves: the sender once it has written all it hands over and before it posts, the receiver
// before it reads any of it. Without ThreadSanitizer both are nothing.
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
// One mark for every hand-over, as Qt's queues serialise their senders and receivers anyway.
inline char& HandOffMark() {
    static char mark;
    return mark;
}
inline void HandOffSent() { __tsan_release(&HandOffMark()); }
inline void HandOffReceived() { __tsan_acquire(&HandOffMark()); }
#else
inline void HandOffSent() {}
inline void HandOffReceived() {}
#endif

}  // namespace Velna

#endif
