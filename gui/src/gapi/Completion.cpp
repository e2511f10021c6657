#include "gapi/Completion.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

bool OnGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void Completion::set() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
        m_changed.notify_all();
    }
    // Wakes the GUI thread's wait for events (nothing is posted that the GUI thread would read).
    if (QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher())
        dispatcher->wakeUp();
}

bool Completion::isSet() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

void Completion::wait() {
    if (!OnGuiThread()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_set; });
        return;
    }
    // Not a QEventLoop: after the application was told to quit, a new one would return at once.
    while (!isSet())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents();
}
