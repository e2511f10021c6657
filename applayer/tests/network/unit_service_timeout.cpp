// The attribute and activation services' time-out as the settings give it: a number of seconds
// within its bound, else the default or the bound; never a text's bytes taken for a number.
#include "applayer/network/SSLConnection.h"

#include "common/tests/SettingsSandbox.h"

#include <gtest/gtest.h>

using namespace Velna;

namespace {

TEST(ServiceTimeOut, TheSettingIsASecondCountWithinItsBound) {
    JurnTest::SettingsSandbox sandbox;
    const struct {
        const char* stored;  // the value line's right side; empty: no value
        long expectedMs;
    } cases[] = {
        {"", 30000},
        {"dword:5", 5000},
        {"dword:30", 30000},
        {"dword:600", 600000},
        {"dword:601", 600000},
        {"dword:99999999", 600000},
        {"dword:4294967295", 600000},  // unsigned, as in the registry: not -1
        {"dword:-1", 600000},          // the same 32 bits
        {"dword:0", 30000},
        {"sz:5", 30000},   // once 53 s: the bytes of "5"
        {"sz:30", 30000},  // a text is no number, whatever it says
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string value = *c.stored ? std::string("service_timeout=") + c.stored + "\n" : "";
        sandbox.WriteUserStore("[Software\\JURN\\general]\n" + value);
        EXPECT_EQ(SSLConnection::SettingTimeoutMs(), c.expectedMs);
    }
}

}  // namespace
