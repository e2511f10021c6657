/*
 * Runs posted jobs one at a time, in order, on a thread that lives as long as the object. Queue
 * and ending flag change under one mutex. Destruction waits for the running job and drops those
 * still queued.
 */
#include "gapi/ReaderWorker.h"

#include <QDebug>

#include <openssl/crypto.h>

#include <exception>

// The thread may enter run at once, so the members run uses must be declared before m_thread.
ReaderWorker::ReaderWorker() : m_thread([this] { run(); }) {}

ReaderWorker::~ReaderWorker() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
        // Swapped out so that the dropped jobs are destroyed after the join, without the mutex
        // held.
        dropped.swap(m_jobs);
        m_changed.notify_all();
    }
    m_thread.join();
}

void ReaderWorker::post(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ending)
        return;
    m_jobs.push_back(std::move(job));
    m_changed.notify_all();
}

void ReaderWorker::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_ending || !m_jobs.empty(); });
        if (m_ending)
            break;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Released so that a job can itself call post without deadlock.
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            qDebug() << "Reader-set job ended with" << e.what();
        } catch (...) {
            qDebug() << "Reader-set job ended with an exception";
        }
        job = nullptr;  // what it holds goes before the next job
        lock.lock();
    }
    lock.unlock();
    // The SDK's work filled OpenSSL's state of this thread (see the card tasks' end, GapiTasks.cpp).
    OPENSSL_thread_stop();
}
