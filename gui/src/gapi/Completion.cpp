#include "gapi/Completion.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

void Completion::set() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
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
    // Not a QEventLoop: after the application was told to quit, a new one would return at once.
    while (!isSet())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents();
}
