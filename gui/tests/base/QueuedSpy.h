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
class QueuedSpy {
public:
    template <typename Sender, typename... Args>
    QueuedSpy(Sender* sender, void (Sender::*signal)(Args...)) {
        QObject::connect(sender, signal, &m_receiver, [this](Args... args) {
            m_calls.append(QVariantList{QVariant::fromValue(std::decay_t<Args>(args))...});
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
    QObject m_receiver;  // of the GUI thread
    QList<QVariantList> m_calls;
};

}  // namespace guitest

#endif
