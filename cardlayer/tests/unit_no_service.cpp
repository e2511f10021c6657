// The card layer when no PC/SC service runs: clear errors, no context kept, event threads that say
// so once and wait for the service.
#include "cardlayer/CardFactory.h"
#include "cardlayer/Context.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace Velna;
using namespace cardlayer_test;

namespace {

class NoService : public ::testing::Test {
protected:
    // The PC/SC client library looks for the service at this socket (read once per process).
    void SetUp() override { setenv("PCSCLITE_CSOCK_NAME", "/nonexistent/jurn-test/pcscd.comm", 1); }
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
// and the thread goes on asking for it until it is stopped.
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
    EXPECT_FALSE(context.m_oThreadPool.HasThreadStopped(ulHandle)) << "it ended by itself";
    context.m_oThreadPool.JoinThread(ulHandle);
    EXPECT_EQ(context.m_oThreadPool.ThreadCount(), 0u);
    std::lock_guard<std::mutex> lock(calls.mutex);
    EXPECT_EQ(calls.calls.size(), 1u) << "the loss is told once";
}
