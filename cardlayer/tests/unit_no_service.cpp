// The card layer when no PC/SC service runs: clear errors, no context kept, event threads that end.
#include "cardlayer/CardFactory.h"
#include "cardlayer/Context.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

TEST_F(NoService, EventThreadEndsWithoutCallback) {
    CContext context;
    bool bCalled = false;
    unsigned long ulHandle = 0;
    auto callback = [](long, unsigned long, void* pvRef) { *static_cast<bool*>(pvRef) = true; };
    ASSERT_EQ(context.m_oThreadPool.NewThread("Any Reader 00 00", callback, ulHandle, &bCalled).Start(), 0);
    // It ends by itself: nobody asks it to stop.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!context.m_oThreadPool.HasThreadStopped(ulHandle) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(context.m_oThreadPool.HasThreadStopped(ulHandle));
    context.m_oThreadPool.JoinThread(ulHandle);
    EXPECT_EQ(context.m_oThreadPool.ThreadCount(), 0u);
    EXPECT_FALSE(bCalled);
}
