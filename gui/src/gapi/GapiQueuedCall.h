// A call of one of GAPI's own invokable members, queued to GAPI's thread from any thread.
#ifndef FASKO_GAPI_QUEUEDCALL_H
#define FASKO_GAPI_QUEUEDCALL_H

#include <QMetaObject>

// By name: the call crosses threads with nothing of ours in it. The function-pointer form would
// hand a slot object that our code made on the sending thread to the receiving one through Qt's
// queue, whose locks ThreadSanitizer cannot see. Taking the member's address first makes a
// misspelt or removed member a compile error, not a call that never comes.
#define GAPI_QUEUE_CALL(gapi, member) \
    (static_cast<void>(&GAPI::member), QMetaObject::invokeMethod((gapi), #member, Qt::QueuedConnection))

#endif
