#include "applayer/revocation/CertStatusCache.h"

#include "common/Config.h"
#include "common/MWException.h"
#include "common/Util.h"
#include "support/ProxySandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Velna;

namespace {

struct Line {
    unsigned long id;
    unsigned long kind;
    int code;
    std::string end;
};

// The lines of a cache file; fails the test when one does not read as this system writes it.
std::vector<Line> ReadLines(const std::string& path) {
    std::vector<Line> lines;
    std::istringstream in(JurnTest::ReadFileText(path));
    std::string text;
    while (std::getline(in, text)) {
        Line line{};
        char end[32] = {0};
        EXPECT_EQ(std::sscanf(text.c_str(), "%lu|%lu|%d|%31s", &line.id, &line.kind, &line.code, end), 4) << text;
        line.end = end;
        EXPECT_EQ(line.end.size(), 15u) << text;
        lines.push_back(line);
    }
    return lines;
}

class StatusCacheTest : public ::testing::Test {
protected:
    StatusCacheTest() {
        Set(CConfig::VELNA_CONFIG_PARAM_CERTCACHE_CACHEFILE, file);
        Set(CConfig::VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY, 300);
        Set(CConfig::VELNA_CONFIG_PARAM_CERTCACHE_WAITDELAY, 300);
    }
    static void Set(const CConfig::Param_Str& param, const std::string& value) {
        CConfig::SetString(CConfig::USER, param, utilStringWiden(value));
    }
    static void Set(const CConfig::Param_Num& param, long value) { CConfig::SetLong(CConfig::USER, param, value); }

    // A validation that answers code and counts its runs.
    std::function<int()> Validation(int code) {
        return [this, code] {
            ++validations;
            return code;
        };
    }

    JurnTest::ProxySandbox sandbox;
    const std::string folder = sandbox.dir / "cache/sub";
    const std::string file = folder + "/.cache.csc";
    std::atomic<int> validations{0};
};

TEST_F(StatusCacheTest, KeepsResultsForTheirValidity) {
    APL_CertStatusCache cache(nullptr);
    EXPECT_EQ(cache.getCertStatus(0x11, Validation(CSC_STATUS_VALID)), CSC_STATUS_VALID);
    EXPECT_EQ(validations, 1);
    // Folder and file made private to the user.
    EXPECT_EQ(JurnTest::FileMode(folder), 0700);
    EXPECT_EQ(JurnTest::FileMode(file), 0600);
    std::vector<Line> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].id, 0x11u);
    EXPECT_EQ(lines[0].kind, 2u);
    EXPECT_EQ(lines[0].code, CSC_STATUS_VALID);
    // In UTC: about validity seconds from now.
    EXPECT_GE(lines[0].end, APL_CertStatusCache::utcTimeAfter(290));
    EXPECT_LE(lines[0].end, APL_CertStatusCache::utcTimeAfter(310));

    // Served from the file: no validation, also for another process's object.
    APL_CertStatusCache other(nullptr);
    EXPECT_EQ(other.getCertStatus(0x11, Validation(CSC_STATUS_REVOKED)), CSC_STATUS_VALID);
    EXPECT_EQ(validations, 1);

    // Connection problems and missing issuers are never served: validated again each time.
    for (int code : {CSC_STATUS_CONNECT, CSC_STATUS_ISSUER}) {
        const int before = validations;
        EXPECT_EQ(cache.getCertStatus(0x20 + code, Validation(code)), code);
        EXPECT_EQ(cache.getCertStatus(0x20 + code, Validation(CSC_STATUS_VALID)), CSC_STATUS_VALID);
        EXPECT_EQ(validations, before + 2);
    }
    EXPECT_EQ(ReadLines(file).size(), 3u);

    // Without validity a result is not kept.
    Set(CConfig::VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY, 0);
    APL_CertStatusCache noValidity(nullptr);
    EXPECT_EQ(noValidity.getCertStatus(0x30, Validation(CSC_STATUS_REVOKED)), CSC_STATUS_REVOKED);
    EXPECT_EQ(noValidity.getCertStatus(0x30, Validation(CSC_STATUS_VALID)), CSC_STATUS_VALID);
}

TEST_F(StatusCacheTest, KeepsTheLatestLinesWithinTheLimit) {
    Set(CConfig::VELNA_CONFIG_PARAM_CERTCACHE_LINENUMB, 2);
    APL_CertStatusCache cache(nullptr);
    // Validity ends one second apart each: the third certificate pushes out the first.
    for (unsigned long id : {1ul, 2ul, 3ul}) {
        Set(CConfig::VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY, 100 + static_cast<long>(id));
        APL_CertStatusCache later(nullptr);
        later.getCertStatus(id, Validation(CSC_STATUS_VALID));
    }
    std::vector<Line> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].id, 2u);
    EXPECT_EQ(lines[1].id, 3u);
}

// A file that this system did not write as it stands is not trusted: the certificate is
// validated, and the file is written anew.
TEST_F(StatusCacheTest, ADamagedFileIsRebuilt) {
    const std::string good = "17|2|8|" + APL_CertStatusCache::utcTimeAfter(200) + "\n";
    const std::string future = "17|2|2|" + APL_CertStatusCache::utcTimeAfter(100 * 24 * 3600) + "\n";
    struct Row {
        const char* what;
        std::string content;
    };
    const Row rows[] = {
        {"three fields", "17|2|8\n"},
        {"garbage", "\x01\x02 not a cache file \xff\n"},
        {"a good line after a bad one", "x|y|z|w\n" + good},
        {"a line cut off", good.substr(0, good.size() - 4)},
        {"a NUL byte", std::string("17|2|8|\0", 8) + "20991231T235959\n"},
        {"an unknown code", "17|2|42|" + APL_CertStatusCache::utcTimeAfter(200) + "\n"},
        {"a validity end far ahead (a clock set back)", future},
        {"too long to be a cache file", std::string(100 * 1024, '1') + "\n"},
    };
    mkdir((sandbox.dir / "cache").c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    for (const Row& row : rows) {
        JurnTest::WriteFileText(file, row.content);
        APL_CertStatusCache cache(nullptr);
        validations = 0;
        EXPECT_EQ(cache.getCertStatus(17, Validation(CSC_STATUS_VALID)), CSC_STATUS_VALID) << row.what;
        EXPECT_EQ(validations, 1) << row.what;
        const std::vector<Line> lines = ReadLines(file);
        ASSERT_EQ(lines.size(), 1u) << row.what;
        EXPECT_EQ(lines[0].code, CSC_STATUS_VALID) << row.what;
    }
    // The same line as it should be is served.
    JurnTest::WriteFileText(file, good);
    APL_CertStatusCache cache(nullptr);
    EXPECT_EQ(cache.getCertStatus(17, Validation(CSC_STATUS_VALID)), CSC_STATUS_REVOKED);

    // A link in place of the file is not followed, nor written through.
    const std::string target = sandbox.dir / "elsewhere";
    JurnTest::WriteFileText(target, good);
    unlink(file.c_str());
    ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
    validations = 0;
    EXPECT_EQ(cache.getCertStatus(17, Validation(CSC_STATUS_VALID)), CSC_STATUS_VALID);
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(JurnTest::ReadFileText(target), good);
    struct stat info {};
    ASSERT_EQ(lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(StatusCacheTest, AFolderThatCannotBeMadeGivesTheCacheError) {
    JurnTest::WriteFileText(sandbox.dir / "cache", "a file where the folder should be");
    APL_CertStatusCache cache(nullptr);
    EXPECT_EQ(cache.getCertStatus(5, Validation(CSC_STATUS_VALID)), CSC_STATUS_CACHE_ERROR);
    EXPECT_EQ(validations, 0);
}

// Threads asking for one certificate at once: one validates, the others wait for its result. A
// validation that fails leaves no mark behind that would keep the others waiting.
TEST_F(StatusCacheTest, OneValidationForThreadsThatAskAtOnce) {
    APL_CertStatusCache cache(nullptr);
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    bool validating = false;
    auto slowValidation = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        ++validations;
        validating = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        return CSC_STATUS_SUSPENDED;
    };
    std::vector<int> results(6, -1);
    std::vector<std::thread> threads;
    threads.emplace_back([&] { results[0] = cache.getCertStatus(42, slowValidation); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return validating; });
    }
    for (size_t i = 1; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = cache.getCertStatus(42, slowValidation); });
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        changed.notify_all();
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(validations, 1);
    for (int result : results)
        EXPECT_EQ(result, CSC_STATUS_SUSPENDED);

    EXPECT_THROW(cache.getCertStatus(43, []() -> int { throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__); }),
                 CMWException);
    EXPECT_TRUE(ReadLines(file).size() == 1u);
    EXPECT_EQ(cache.getCertStatus(43, Validation(CSC_STATUS_VALID)), CSC_STATUS_VALID);
}

}  // namespace
