// The reminder logged when the program ends without releasing the SDK: this test program runs itself
// as the program under test (JURN_SDK_UNLOAD_CHILD names what it does) and reads its log and its
// output, on which the SDK writes nothing.
#include "common/tests/LogStart.h"
#include "eidlib/eidlib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>

using namespace Velna;

namespace {

const char* const REMINDER = "please do not forget to call QUARN_ReaderSet::releaseSDK()";

// Runs before main in the child: the scenario, then a normal exit, which unloads the library.
[[maybe_unused]] const bool g_child = [] {
    const char* scenario = std::getenv("JURN_SDK_UNLOAD_CHILD");
    if (scenario == nullptr)
        return false;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (std::strcmp(scenario, "forget") == 0) {
        QUARN_ReaderSet::instance().readerCount();
    } else if (std::strcmp(scenario, "release-and-again") == 0) {
        QUARN_ReaderSet::instance().readerCount();
        QUARN_ReaderSet::releaseSDK();
        QUARN_ReaderSet& again = QUARN_ReaderSet::instance();
        again.readerCount();
        QUARN_ReaderSet::releaseSDK();
    }
    std::exit(0);
}();

struct tRun {
    std::string output;  // standard output and error
    std::string log;
};

tRun RunProgram(const std::string& scenario) {
    const JurnTest::LogStart start(JurnTest::LogFolderSetting::EXISTING);
    std::string command;
    for (const auto& [name, value] : start.Environment())
        command += name + "='" + value + "' ";
    command += "JURN_SDK_UNLOAD_CHILD=" + scenario + " /proc/" + std::to_string(getpid()) + "/exe 2>&1";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        return {"popen failed", ""};
    std::string output;
    char buffer[256];
    for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), child)) > 0;)
        output.append(buffer, read);
    EXPECT_EQ(pclose(child), 0);
    return {output, start.LogText()};
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        count++;
    return count;
}

}  // namespace

TEST(SdkUnload, RemindsOnceWhenNotReleasedAndNeverAfterARelease) {
    const struct {
        const char* scenario;
        size_t reminders;
    } cases[] = {
        {"forget", 1}, {"release-and-again", 0}, {"nothing", 0},  // a program that never used the SDK
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const tRun run = RunProgram(c.scenario);
        EXPECT_EQ(Count(run.log, REMINDER), c.reminders) << run.log;
        EXPECT_EQ(run.output, "") << "nothing on the program's own output";
    }
}
