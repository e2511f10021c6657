/*
 * Gives a test case its own temporary folder, settings stores and harness environment, and drives
 * the card readers for it. SetUp makes the folders and a debug-level log setting, env() turns the
 * paths into variables, and openCard starts a harness with them once the card is in, then connects
 * and acquires. Tests read results back from the log file or from the reader's own log, which
 * openCard and cardCommands clear so that the next look shows new commands.
 */
#include "md_fixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace mdrvtest {

namespace fs = std::filesystem;

void MinidriverTest::SetUp() {
    BenchTest::SetUp();
    // A writable array, because mkdtemp replaces the X's in place; dir_ then takes the finished
    // name.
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
            {"TMPDIR", dir_ + "/tmp"},
            {"QT_QPA_PLATFORM", "offscreen"}};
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

std::unique_ptr<Harness> MinidriverTest::openCard(const std::string& image, std::size_t reader) {
    insert(reader, cardsim::test::imagePath(image));
    auto harness = start();
    Reply connected = harness->call("connect " + bench().readers().at(reader).name);
    EXPECT_TRUE(connected.ok()) << connected.line;
    Reply acquired = harness->call("acquire");
    EXPECT_TRUE(acquired.ok()) << acquired.line;
    // Drops the commands that connect and acquire caused, so a test's first cardCommands() starts
    // with its own requests.
    control(reader).clearLog();
    return harness;
}

void MinidriverTest::ejectCard(std::size_t reader) {
    std::string status;
    control(reader).request("status", &status);
    if (status.find("card=present") == std::string::npos)
        return;
    control(reader).remove();
    ASSERT_TRUE(cardsim::test::waitForPresence(context(), pcscName(reader), false, std::chrono::seconds(5)));
}

std::vector<std::string> MinidriverTest::cardCommands(std::size_t reader) {
    std::vector<std::string> out;
    // Cuts the first five characters of the log line, leaving text such as
    // "002000810831323334FFFFFFFF 9000".
    for (const std::string& line : logOf(reader, "apdu"))
        out.push_back(line.substr(5));
    control(reader).clearLog();
    return out;
}

std::string hexOf(const Bytes& bytes) { return bytes.empty() ? "-" : cardsim::toHex(bytes); }

Bytes serialOf(const std::string& image) {
    Bytes token = cardsim::test::cardFile(image, "3F004F005032");
    // The end iterator is exclusive: 7 up to 15 gives eight bytes, and the file must hold at least
    // 15.
    return Bytes(token.begin() + 7, token.begin() + 15);
}

}  // namespace mdrvtest
