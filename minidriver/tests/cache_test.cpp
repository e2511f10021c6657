// The certificate cache on disk: a copy that still matches the card spares the card the whole
// read; a copy of another card, a damaged copy or a link in its place is never handed out.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "md_fixture.h"

namespace mdrvtest {
namespace {

namespace fs = std::filesystem;

class MinidriverCache : public MinidriverTest {
protected:
    // The cache file of a card's certificate: serial number, 8 zero bytes, the file identifier.
    std::string cacheFile(const std::string& image, const std::string& fid) const {
        return cacheDir() + "/" + hexOf(serialOf(image)) + "0000000000000000" + fid;
    }
    // The READ BINARY commands among those the card saw.
    std::size_t readsOf(const std::vector<std::string>& commands) const {
        std::size_t n = 0;
        for (const std::string& c : commands)
            if (c.rfind("00B0", 0) == 0 && c.rfind("00B0000708", 0) != 0)
                ++n;
        return n;
    }
    static Bytes fileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void writeBytes(const std::string& path, const Bytes& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Reads a certificate file in a fresh context and returns its bytes; `reads` gets the number
    // of READ BINARY commands of the certificate.
    Bytes readInNewContext(Harness& harness, const std::string& file, std::size_t& reads) {
        EXPECT_TRUE(harness.call("delete").ok());
        EXPECT_TRUE(harness.call("acquire").ok());
        cardCommands();
        Reply r = harness.call("read mscp " + file);
        EXPECT_TRUE(r.ok()) << r.line;
        reads = readsOf(cardCommands());
        return cardsim::fromHex(r["data"]);
    }
};

TEST_P(MinidriverCache, AMatchingCopySparesTheRead) {
    for (const char* image : {"chip0-vob", "chip1-kal"}) {
        SCOPED_TRACE(image);
        ejectCard();
        auto harness = openCard(image);
        const Bytes onCard = cardsim::test::cardFile(image, "3F005F00EF09");
        std::size_t reads = 0;
        EXPECT_EQ(readInNewContext(*harness, "ksc00", reads), onCard);
        EXPECT_GT(reads, 5u);

        const std::string path = cacheFile(image, "09");
        struct stat st {};
        ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(stat(cacheDir().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(fileBytes(path), onCard);

        // A second context reads only the first chunk, to compare it with the copy.
        EXPECT_EQ(readInNewContext(*harness, "ksc00", reads), onCard);
        EXPECT_EQ(reads, 1u);
        // The size alone never touches the card.
        cardCommands();
        EXPECT_EQ(harness->call("fileinfo mscp ksc00")["size"], "3000");
        EXPECT_TRUE(cardCommands().empty());
        EXPECT_TRUE(harness->call("delete").ok());
        EXPECT_EQ(harness->finish(), 0);
    }
}

TEST_P(MinidriverCache, ACopyThatNoLongerMatchesIsReadAgainAndReplaced) {
    // Copies of the first card, put where the second card's copies go; then damaged copies.
    auto first = openCard("chip0-vob");
    ASSERT_TRUE(first->call("read mscp ksc00").ok());
    ASSERT_TRUE(first->call("delete").ok());
    EXPECT_EQ(first->finish(), 0);
    const Bytes otherCard = fileBytes(cacheFile("chip0-vob", "09"));

    ejectCard();
    auto harness = openCard("chip1-vob");
    const Bytes onCard = cardsim::test::cardFile("chip1-vob", "3F005F00EF09");
    const std::string path = cacheFile("chip1-vob", "09");
    fs::create_directories(cacheDir());

    Bytes truncated(onCard.begin(), onCard.begin() + 600);
    Bytes garbageTail = onCard;
    garbageTail.back() = 0x5A;  // the padding after the certificate is no longer zero
    Bytes flipped = onCard;
    flipped[100] ^= 0xFF;  // inside the first chunk
    struct Case {
        const char* name;
        Bytes content;
    };
    for (const Case& c : {Case{"another card's certificate", otherCard}, Case{"cut short", truncated},
                          Case{"garbage after the certificate", garbageTail}, Case{"changed bytes", flipped},
                          Case{"empty", Bytes{}}, Case{"too long", Bytes(4000, 0x30)}}) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.content);
        std::size_t reads = 0;
        EXPECT_EQ(readInNewContext(*harness, "ksc00", reads), onCard);
        EXPECT_EQ(fileBytes(path), onCard) << "the copy is replaced by the card's";
    }

    // A link in the copy's place is not followed, and is replaced by a file of our own.
    const std::string target = dir() + "/elsewhere";
    writeBytes(target, onCard);
    fs::remove(path);
    fs::create_symlink(target, path);
    std::size_t reads = 0;
    EXPECT_EQ(readInNewContext(*harness, "ksc00", reads), onCard);
    EXPECT_GT(reads, 1u);
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_TRUE(harness->call("delete").ok());
    EXPECT_EQ(harness->finish(), 0);
}

TEST_P(MinidriverCache, AnotherCardInTheReaderGetsItsOwnCertificate) {
    // The cache is named by the serial number of the card in hand, even when the certificate is
    // the first thing a context reads.
    auto first = openCard("chip0-kal");
    ASSERT_TRUE(first->call("read mscp ksc01").ok());
    ASSERT_TRUE(first->call("delete").ok());
    EXPECT_EQ(first->finish(), 0);
    ejectCard();
    auto second = openCard("chip0-vob");
    Reply r = second->call("read mscp ksc01");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(cardsim::fromHex(r["data"]), cardsim::test::cardFile("chip0-vob", "3F005F00EF08"));
    EXPECT_TRUE(second->call("delete").ok());
    EXPECT_EQ(second->finish(), 0);
}

// A relative cache folder would be found from the folder the host program was started from: a
// relative XDG_CACHE_HOME (or HOME) counts as unset, as the common library has it.
TEST_P(MinidriverCache, NeverInTheFolderTheHostStartedFrom) {
    const std::string start = dir() + "/start";
    const std::string home = dir() + "/home";
    fs::create_directories(start + "/cache");
    fs::create_directories(home);
    insert(0, cardsim::test::imagePath("chip0-vob"));
    const Bytes onCard = cardsim::test::cardFile("chip0-vob", "3F005F00EF09");
    const std::string copyName = hexOf(serialOf("chip0-vob")) + "0000000000000000" + "09";
    struct {
        const char* name;
        std::string home;
        std::string copyFolder;  // where the copy goes instead; empty: nowhere
    } cases[] = {
        {"a relative cache folder", home, home + "/.cache/jurn-mdrv"},
        {"a relative home too", "home", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> environment = env();
        environment["XDG_CACHE_HOME"] = "cache";
        environment["HOME"] = c.home;
        Harness harness(bits(), environment, start);
        ASSERT_TRUE(harness.call("connect " + bench().readers().at(0).name).ok());
        ASSERT_TRUE(harness.call("acquire").ok());
        Reply r = harness.call("read mscp ksc00");
        ASSERT_TRUE(r.ok()) << r.line;
        EXPECT_EQ(cardsim::fromHex(r["data"]), onCard);
        EXPECT_TRUE(harness.call("delete").ok());
        EXPECT_EQ(harness.finish(), 0);
        EXPECT_TRUE(fs::is_empty(start + "/cache")) << "the copy went under the start folder";
        if (!c.copyFolder.empty()) {
            EXPECT_EQ(fileBytes(c.copyFolder + "/" + copyName), onCard);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, MinidriverCache, ::testing::Values(64, 32),
                         [](const auto& info) { return "bits" + std::to_string(info.param); });

}  // namespace
}  // namespace mdrvtest
