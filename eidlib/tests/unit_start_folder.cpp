// A program that uses the SDK, started from an empty folder: its log lines, from the SDK's start on,
// go to the log folder, and nothing lands in the folder it was started from. This test program runs
// itself as that program.
#include "common/tests/ChildProcess.h"
#include "common/tests/LogStart.h"
#include "eidlib/eidlib.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velna;

namespace {

// The SDK's start, one line (args: its text) and its end.
int SdkHostRole(const JurnTest::ChildArgs& args) {
    QUARN_ReaderSet::initSDK(false);
    QUARN_LOG(QUARN_LOG_LEVEL_CRITICAL, "sdk_host", "%s", args.at(0).c_str());
    QUARN_ReaderSet::instance().readerCount();
    QUARN_ReaderSet::releaseSDK();
    return 0;
}

JurnTest::ChildRoleRegistration sdkHost("sdk-host", SdkHostRole);

TEST(SdkStartFolder, LogsIntoTheLogFolderOnly) {
    for (const JurnTest::LogStartCase& c : JurnTest::LOG_START_CASES) {
        SCOPED_TRACE(c.name);
        const JurnTest::LogStart start(c.setting);
        ASSERT_EQ(JurnTest::WaitChild(
                      JurnTest::StartChild("sdk-host", {"Host started"}, start.Environment(), start.StartFolder())),
                  0);
        EXPECT_EQ(start.StartFolderEntries(), std::vector<std::string>{});
        const std::string log = start.LogText();
        EXPECT_NE(log.find(" - sdk_host - CRITICAL: Host started\n"), std::string::npos) << log.substr(0, 4000);
    }
}

}  // namespace
