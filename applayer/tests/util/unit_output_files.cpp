// Output files (exports here; signed PDFs and containers go the same way) are written beside their
// target, synced and renamed over it only once every byte is on disk: a write that fails leaves the
// earlier file as it was, and no temporary file behind.
#include "applayer/card/XMLDoc.h"
#include "common/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>

#include <set>
#include <string>

using namespace Velna;
using JurnTest::ReadFileText;
using JurnTest::TempFolder;

namespace {

// While it lives, no file of the process grows past the limit: a write beyond fails with EFBIG
// (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_before);
        signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_before{};
    sighandler_t m_handler;
};

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    DIR* dir = opendir(folder.c_str());
    for (struct dirent* entry = dir ? readdir(dir) : nullptr; entry != nullptr; entry = readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.insert(entry->d_name);
    if (dir)
        closedir(dir);
    return names;
}

TEST(OutputFiles, AnExportThatFailsLeavesTheEarlierFile) {
    TempFolder folder;
    const std::string path = folder / "identity.xml";
    ASSERT_TRUE(APL_XMLDoc::writeToFile(CByteArray(std::string("earlier"), false), path.c_str()));
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(APL_XMLDoc::writeToFile(CByteArray(std::string(64 * 1024, 'x'), false), path.c_str()));
    }
    EXPECT_EQ(ReadFileText(path), "earlier");
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"identity.xml"});

    ASSERT_TRUE(APL_XMLDoc::writeToFile(CByteArray(std::string("later"), false), path.c_str()));
    EXPECT_EQ(ReadFileText(path), "later");
    ASSERT_TRUE(APL_XMLDoc::writeToFile(CByteArray(), path.c_str()));
    EXPECT_EQ(ReadFileText(path), "");
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"identity.xml"});
}

}  // namespace
