#include "md_fixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace mdrvtest {

namespace fs = std::filesystem;

void MinidriverTest::SetUp() {
    BenchTest::SetUp();
    char pattern[] = "/tmp/jurn-mdrv-case.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const char* sub : {"log", "cache", "data", "config", "tmp"})
        fs::create_directories(dir_ + "/" + sub);
    writeMachineStore("[Software\\JURN\\Logging]\nlog_level=sz:debug\nlog_dirname=sz:" + dir_ + "/log\n");
}

void MinidriverTest::TearDown() {
    if (!dir_.empty())
        fs::remove_all(dir_);
}

std::map<std::string, std::string> MinidriverTest::env() const {
    return {{"JURN_MACHINE_REGISTRY", dir_ + "/machine-registry"},
            {"JURN_USER_REGISTRY", dir_ + "/user-registry"},
            {"XDG_CACHE_HOME", dir_ + "/cache"},
            {"XDG_DATA_HOME", dir_ + "/data"},
            {"XDG_CONFIG_HOME", dir_ + "/config"},
            {"TMPDIR", dir_ + "/tmp"}};
}

void MinidriverTest::writeMachineStore(const std::string& content) const {
    std::ofstream(dir_ + "/machine-registry", std::ios::binary | std::ios::trunc) << content;
}

void MinidriverTest::writeUserStore(const std::string& content) const {
    std::ofstream(dir_ + "/user-registry", std::ios::binary | std::ios::trunc) << content;
}

std::string MinidriverTest::logText() const {
    std::ifstream in(logPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<Harness> MinidriverTest::openCard(const std::string& image) {
    insert(0, cardsim::test::imagePath(image));
    auto harness = start();
    Reply connected = harness->call(std::string("connect ") + kPlainReader);
    EXPECT_TRUE(connected.ok()) << connected.line;
    Reply acquired = harness->call("acquire");
    EXPECT_TRUE(acquired.ok()) << acquired.line;
    control(0).clearLog();
    return harness;
}

void MinidriverTest::ejectCard() {
    std::string status;
    control(0).request("status", &status);
    if (status.find("card=present") == std::string::npos)
        return;
    control(0).remove();
    ASSERT_TRUE(cardsim::test::waitForPresence(context(), pcscName(0), false, std::chrono::seconds(5)));
}

std::vector<std::string> MinidriverTest::cardCommands() {
    std::vector<std::string> out;
    for (const std::string& line : logOf(0, "apdu"))
        out.push_back(line.substr(5));
    control(0).clearLog();
    return out;
}

std::string hexOf(const Bytes& bytes) { return bytes.empty() ? "-" : cardsim::toHex(bytes); }

Bytes serialOf(const std::string& image) {
    Bytes token = cardsim::test::cardFile(image, "3F004F005032");
    return Bytes(token.begin() + 7, token.begin() + 15);
}

}  // namespace mdrvtest
