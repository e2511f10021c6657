// The card layer when no PC/SC service runs: clear errors, no context kept, event threads that say
// so once and wait for the service.
#include "cardlayer/CardFactory.h"
#include "cardlayer/Context.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Velna;
using namespace cardlayer_test;

namespace {

// The PC/SC client library looks for the service at this socket, read once per process: one path
// for every case of the process, in a folder that exists only while a case puts a stand-in there.
const std::string& ServiceFolder() {
    static const std::string folder = "/tmp/jurn-no-service." + std::to_string(getpid());
    return folder;
}
std::string ServiceSocket() { return ServiceFolder() + "/pcscd.comm"; }

class NoService : public ::testing::Test {
protected:
    void SetUp() override { setenv("PCSCLITE_CSOCK_NAME", ServiceSocket().c_str(), 1); }
};

// A stand-in at the service's socket that hangs up on every client after its first request, and
// counts them. The card service is still missing for the client (it cannot make a context), but
// every attempt to reach it is seen: an event thread's passes, one by one.
class HangingUpService {
public:
    HangingUpService() {
        if (mkdir(ServiceFolder().c_str(), 0700) != 0)
            throw std::runtime_error("cannot make " + ServiceFolder() + ": " + std::strerror(errno));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, ServiceSocket().c_str(), sizeof(address.sun_path) - 1);
        m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_listener, 16) != 0)
            throw std::runtime_error(std::string("cannot listen at the service's socket: ") + std::strerror(errno));
        m_thread = std::thread([this] { Serve(); });
    }
    ~HangingUpService() {
        shutdown(m_listener, SHUT_RDWR);  // ends the accept() that the thread waits in
        m_thread.join();
        close(m_listener);
        unlink(ServiceSocket().c_str());
        rmdir(ServiceFolder().c_str());
    }
    HangingUpService(const HangingUpService&) = delete;
    HangingUpService& operator=(const HangingUpService&) = delete;

    // True once n clients came, false when they did not within the bound of a loaded machine.
    bool WaitForClients(size_t n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_came.wait_for(lock, std::chrono::minutes(1), [&] { return m_clients >= n; });
    }

private:
    void Serve() {
        for (;;) {
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Its first request is read before hanging up, so that the client meets the closed
            // connection in its wait for the answer, not in a write.
            pollfd request{client, POLLIN, 0};
            char bytes[256];
            if (poll(&request, 1, 5000) > 0)
                (void)!read(client, bytes, sizeof(bytes));
            close(client);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_clients++;
            }
            m_came.notify_all();
        }
    }

    int m_listener = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_came;
    size_t m_clients = 0;
};

void NoReader(const std::function<void()>& f, const char* what) { ExpectError(VELNA_ERR_NO_READER, f, what); }

}  // namespace

TEST_F(NoService, EveryEntryRaisesNoReader) {
    CContext context;
    NoReader([&] { context.m_oPCSC.ListReaders(); }, "ListReaders");
    EXPECT_EQ(context.m_oPCSC.GetContext(), 0u) << "nothing kept after a failed listing";
    NoReader([&] { context.m_oPCSC.ListReaders(); }, "ListReaders again");
    NoReader([&] { context.m_oPCSC.EstablishContext(); }, "EstablishContext");
    NoReader([&] { context.m_oPCSC.Status("Any Reader 00 00"); }, "Status");
    tReaderInfo info;
    info.csReader = "Any Reader 00 00";
    NoReader([&] { context.m_oPCSC.GetStatusChange(100, &info, 1); }, "GetStatusChange (own context)");
    NoReader([&] { CardFactoryConnect("Any Reader 00 00", &context); }, "CardFactoryConnect");
}

// A registration lives on without the service: the callback hears once that the service is missing,
// and the thread goes on asking for it until it is stopped. Its passes after the report are seen at
// a stand-in put at the service's socket: two of them mean that the pass after the report has ended,
// with whatever it would have told the callback.
TEST_F(NoService, EventThreadReportsTheMissingServiceOnceAndWaitsForIt) {
    CContext context;
    struct tCalls {
        std::mutex mutex;
        std::condition_variable came;
        std::vector<std::pair<long, unsigned long>> calls;
    } calls;
    unsigned long ulHandle = 0;
    auto callback = [](long lRet, unsigned long ulState, void* pvRef) {
        auto& record = *static_cast<tCalls*>(pvRef);
        std::lock_guard<std::mutex> lock(record.mutex);
        record.calls.emplace_back(lRet, ulState);
        record.came.notify_all();
    };
    ASSERT_EQ(context.m_oThreadPool.NewThread("Any Reader 00 00", callback, ulHandle, &calls).Start(), 0);
    {
        std::unique_lock<std::mutex> lock(calls.mutex);
        ASSERT_TRUE(calls.came.wait_for(lock, std::chrono::minutes(1), [&] { return !calls.calls.empty(); }));
        EXPECT_EQ(calls.calls[0].first, static_cast<long>(VELNA_ERR_NO_READER));
        EXPECT_EQ(calls.calls[0].second, 0u);
    }
    HangingUpService service;
    EXPECT_TRUE(service.WaitForClients(2)) << "the thread stopped asking for the service";
    EXPECT_FALSE(context.m_oThreadPool.HasThreadStopped(ulHandle)) << "it ended by itself";
    context.m_oThreadPool.JoinThread(ulHandle);
    EXPECT_EQ(context.m_oThreadPool.ThreadCount(), 0u);
    std::lock_guard<std::mutex> lock(calls.mutex);
    EXPECT_EQ(calls.calls.size(), 1u) << "the loss is told once";
}
