// Waiting for the signals of pool tasks and card-event threads the way the interface receives them.
#ifndef FASKO_GUI_TESTS_BASE_QUEUEDSPY_H
#define FASKO_GUI_TESTS_BASE_QUEUEDSPY_H

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

namespace guitest {

// How long a case waits at most for the signal or state it needs.
constexpr int SIGNAL_WAIT_MS = 30000;

// Runs the Qt event loop until the condition holds (looked at after each event batch), at most
// SIGNAL_WAIT_MS; true when it holds.
inline bool WaitUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > SIGNAL_WAIT_MS)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

// Records a signal as the interface receives it: on the GUI thread, queued there when the signal
// comes from a pool task or a card-event thread. QSignalSpy records on the emitting thread: reading
// it on the GUI thread while another thread appends is a data race, and its wait() waits for a
// signal after the call, so a task's signal that came before it (a busy machine holding the GUI
// thread between the call that starts the task and the wait) is waited for in vain. Use it on the
// GUI thread only.
//
// The arguments are copied on the emitting thread and handed over under a mutex: Qt's event queue
// orders the queued delivery after the emission, but ThreadSanitizer cannot see that order (Qt is
// not instrumented), and would report the GUI thread's reads of what the task wrote (the strings of
// a map the task built) as a race.
class QueuedSpy {
public:
    template <typename Sender, typename... Args>
    QueuedSpy(Sender* sender, void (Sender::*signal)(Args...)) : m_handOver(std::make_shared<HandOver>()) {
        // Connected first, so it has run when the delivery below comes (at once for a signal of
        // the GUI thread, queued for one of another thread).
        QObject::connect(
            sender, signal, &m_receiver,
            [handOver = m_handOver](Args... args) {
                const std::lock_guard<std::mutex> lock(handOver->mutex);
                handOver->arrived.append(QVariantList{QVariant::fromValue(std::decay_t<Args>(args))...});
            },
            Qt::DirectConnection);
        QObject::connect(sender, signal, &m_receiver, [this](Args...) {
            const std::lock_guard<std::mutex> lock(m_handOver->mutex);
            m_calls.append(m_handOver->arrived.takeFirst());
        });
    }
    int count() const { return m_calls.size(); }
    bool isEmpty() const { return m_calls.isEmpty(); }
    const QVariantList& at(int index) const { return m_calls.at(index); }
    const QVariantList& last() const { return m_calls.last(); }
    QVariantList takeFirst() { return m_calls.takeFirst(); }
    // Waits until at least count signals have come.
    bool wait(int count = 1) {
        return WaitUntil([this, count] { return m_calls.size() >= count; });
    }

private:
    struct HandOver {
        std::mutex mutex;
        QList<QVariantList> arrived;
    };
    std::shared_ptr<HandOver> m_handOver;
    QObject m_receiver;  // of the GUI thread
    QList<QVariantList> m_calls;
};

}  // namespace guitest

#endif
