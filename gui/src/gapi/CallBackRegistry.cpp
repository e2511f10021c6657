#include "gapi/CallBackData.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>

#include <openssl/crypto.h>

namespace CallBackRegistry {
namespace {

struct Table {
    std::mutex mutex;
    std::map<uintptr_t, std::shared_ptr<CallBackData>> entries;
    uintptr_t next = 1;
    std::condition_variable noneRunning;
    int running = 0;
    long ended = 0;
    long failed = 0;
};

// Never destroyed: a card-layer thread may still look something up while the process ends.
Table& table() {
    static Table* instance = new Table;
    return *instance;
}

// A count of the table, read under its lock.
template <typename Count>
Count Read(Count Table::*count) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.*count;
}

}  // namespace

void* add(std::shared_ptr<CallBackData> data) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const uintptr_t key = t.next++;
    t.entries[key] = std::move(data);
    return reinterpret_cast<void*>(key);
}

void remove(void* reference) {
    Table& t = table();
    std::shared_ptr<CallBackData> gone;  // freed after the lock
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(reference));
    if (it != t.entries.end()) {
        gone = std::move(it->second);
        t.entries.erase(it);
    }
}

std::shared_ptr<CallBackData> find(void* reference) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(reference));
    return it == t.entries.end() ? nullptr : it->second;
}

int running() { return Read(&Table::running); }

long ended() { return Read(&Table::ended); }

long failed() { return Read(&Table::failed); }

void noteFailed() {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.failed++;
}

bool waitUntilNoneRunning(int milliseconds) {
    Table& t = table();
    std::unique_lock<std::mutex> lock(t.mutex);
    return t.noneRunning.wait_for(lock, std::chrono::milliseconds(milliseconds), [&t] { return t.running == 0; });
}

RunningCallback::RunningCallback() {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.running++;
}

RunningCallback::~RunningCallback() {
    // The card layer lets go of a callback's thread rather than join it when the callback outlasts
    // the SDK's release, or stops its own reader: a detached thread that ends after OpenSSL's
    // clean-up at exit would lose what OpenSSL kept for it (see the card tasks' end, GapiTasks.cpp).
    OPENSSL_thread_stop();
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.ended++;
    if (--t.running == 0)
        t.noneRunning.notify_all();
}

}  // namespace CallBackRegistry
