// The card-file cache without a card: its folder, its disk format and what it refuses to trust.
#include "cardlayer/Cache.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Velna;
using namespace cardlayer_test;

namespace {

// Equals what GetSimpleName builds from serial 0123456789ABCDEF and path 3F005F00EF02, so a change
// of the naming rule must be made here too.
const std::string NAME = "0123456789ABCDEF_3F005F00EF02.bin";

// Builds a cache file byte by byte: the format byte, the checksum of the content with its high
// byte first, zeros up to 18 bytes, then the content. For "abc" and format 0x10 that is 10 35 24
// 41 C2, thirteen zeros and 61 62 63, 21 bytes in all. The checksum covers the content alone, so a
// case can vary the format byte and still have a matching checksum.
std::vector<unsigned char> DiskFile(unsigned char format, const std::vector<unsigned char>& content) {
    uint32_t crc = CCache::Checksum(content.data(), content.size());
    std::vector<unsigned char> file = {format, static_cast<unsigned char>(crc >> 24),
                                       static_cast<unsigned char>(crc >> 16), static_cast<unsigned char>(crc >> 8),
                                       static_cast<unsigned char>(crc)};
    file.resize(18, 0);
    file.insert(file.end(), content.begin(), content.end());
    return file;
}

// Byte i holds i + 1, so a slice shows where it was cut: the byte at offset 40 is 41. The value
// wraps to 0 at index 255.
std::vector<unsigned char> Counting(size_t n) {
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = static_cast<unsigned char>(i + 1);
    return v;
}

mode_t ModeOf(const std::string& path) {
    // lstat describes a link itself, where stat would describe the file it points to.
    struct stat st;
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    // Drops the file type and keeps the permission, set-id and sticky bits, so the result compares
    // directly with values such as 0700.
    return st.st_mode & 07777;
}

// What a fresh cache (a new card object) finds for the name: {found, from disk, content}.
struct Lookup {
    bool found = false;
    bool fromDisk = false;
    CByteArray content;
};

// Asks through a new CCache, which holds nothing in memory yet, so a hit must come from disk,
// whatever other cache objects of the test still hold.
Lookup LookUp(const std::string& name) {
    CCache cache(nullptr);
    Lookup r;
    // GetFile both reads and writes this flag. Going in, true asks for a disk hit to be copied
    // into memory; coming back, it tells whether the content came from disk.
    r.fromDisk = true;
    r.content = cache.GetFile(name, r.found, r.fromDisk);
    return r;
}

}  // namespace

TEST(Crc32, KnownValues) {
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(CCache::Checksum(abc, 3), 0x352441C2u);
    const std::string check = "123456789";
    // 0xCBF43926 is the well-known CRC-32 check value for these nine digits, so the checksum is
    // pinned independently of DiskFile, which calls the same function.
    EXPECT_EQ(CCache::Checksum(reinterpret_cast<const unsigned char*>(check.data()), check.size()), 0xCBF43926u);
    EXPECT_EQ(CCache::Checksum(nullptr, 0), 0u);
}

TEST(CacheFolder, CreatedPrivateUnderTheDataHome) {
    TempDataHome home;  // the data home itself does not exist yet
    // The argument decides whether the path ends in a slash. The call also creates the missing
    // folders, so it has to come before the modes are read.
    EXPECT_EQ(CCache::GetCacheDir(true), home.CacheDir() + "/");
    EXPECT_EQ(CCache::GetCacheDir(false), home.CacheDir());
    EXPECT_EQ(ModeOf(home.CacheDir()), 0700u);
    EXPECT_EQ(ModeOf(home.DataHome()), 0700u);
}

TEST(CacheFolder, ExistingFolderIsMadePrivate) {
    TempDataHome home;
    ASSERT_EQ(mkdir(home.DataHome().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(home.CacheDir().c_str(), 0755), 0);
    // The umask can take bits away from the mode given to mkdir. Without this chmod the folder
    // might already be private and the case would prove nothing.
    ASSERT_EQ(chmod(home.CacheDir().c_str(), 0755), 0);
    EXPECT_EQ(CCache::GetCacheDir(false), home.CacheDir());
    EXPECT_EQ(ModeOf(home.CacheDir()), 0700u);
}

TEST(CacheFolder, LinkedFolderTurnsTheDiskCacheOff) {
    TempDataHome home;
    std::string elsewhere = home.Root() + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(home.DataHome().c_str(), 0700), 0);
    // The link leads to an existing folder with mode 0700, so the link itself is the one reason
    // left to refuse it.
    ASSERT_EQ(symlink(elsewhere.c_str(), home.CacheDir().c_str()), 0);
    EXPECT_EQ(CCache::GetCacheDir(true), "");

    CCache cache(nullptr);
    cache.StoreFile(NAME, Bytes(Counting(40)));
    EXPECT_EQ(access((elsewhere + "/" + NAME).c_str(), F_OK), -1) << "nothing written through the link";
    EXPECT_FALSE(LookUp(NAME).found);
}

TEST(CacheFolder, RelativeDataHomeFallsBackToTheHomeFolder) {
    TempDataHome home;
    // A relative value counts as unset, and the data home then becomes .local/share under HOME.
    setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
    setenv("HOME", home.Root().c_str(), 1);
    EXPECT_EQ(CCache::GetCacheDir(false), home.Root() + "/.local/share/.jurn-ng");
}

TEST(CacheFolder, NoHomeAtAllTurnsTheDiskCacheOff) {
    // No usable variable and a user the password database does not know: only root can become one.
    const uid_t stranger = 54321;
    if (geteuid() != 0 || getpwuid(stranger) != nullptr)
        GTEST_SKIP() << "needs root and a user id without a password entry";
    TempDataHome home;
    // The change of user cannot be undone, so it happens in a child process and the test program
    // keeps its own rights.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
        setenv("HOME", "", 1);
        // Sets the real, effective and saved ids together, so nothing of root is left when the
        // folder is looked up.
        if (setresuid(stranger, stranger, stranger) != 0)
            _exit(2);
        // The exit status carries the result, because an assertion failing in the child would not
        // reach the parent. _exit also skips the exit handlers and buffered output copied from the
        // parent.
        _exit(CCache::GetCacheDir(false).empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal must stop
    // the case here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a cache folder was found; 2: could not change user";
}

TEST(CacheName, SerialUnderscorePathBin) {
    EXPECT_EQ(CCache::GetSimpleName("0123456789ABCDEF", "3F005F00EF02"), NAME);
    EXPECT_EQ(CCache::GetSimpleName("", "3F00"), "_3F00.bin");
}

TEST(CacheDisk, StoredFileHasTheHeaderAndIsPrivate) {
    TempDataHome home;
    const unsigned char abc[] = {'a', 'b', 'c'};
    {
        CCache cache(nullptr);
        cache.StoreFile(NAME, CByteArray(abc, 3));
    }
    std::string path = home.CacheDir() + "/" + NAME;
    // The header is spelled out here instead of taken from DiskFile, which pins the byte order:
    // checksum 0x352441C2 is stored as 35 24 41 C2.
    std::vector<unsigned char> expected = {0x10, 0x35, 0x24, 0x41, 0xC2};
    expected.resize(18, 0);
    expected.insert(expected.end(), abc, abc + 3);
    EXPECT_EQ(ReadRaw(path), expected);
    EXPECT_EQ(ModeOf(path), 0600u);

    Lookup r = LookUp(NAME);
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.fromDisk);
    EXPECT_TRUE(r.content.Equals(CByteArray(abc, 3)));
}

TEST(CacheDisk, StoreWithoutTheFlagStoresNothing) {
    TempDataHome home;
    CCache cache(nullptr);
    cache.StoreFile(NAME, Bytes(Counting(10)), false);
    // Starts as true, so the false expected below must have been written by GetFile. The same
    // cache object is asked, which covers its memory as well as the disk.
    bool found = true, fromDisk = false;
    cache.GetFile(NAME, found, fromDisk);
    EXPECT_FALSE(found);
}

TEST(CacheDisk, FilesThatAreNotTrusted) {
    const std::vector<unsigned char> content = Counting(50);
    std::vector<unsigned char> flipped = DiskFile(0x10, content);
    // Index 30 is content byte 12, after the 18 header bytes. The stored checksum stays that of
    // the unchanged content.
    flipped[30] ^= 0x01;
    std::vector<unsigned char> truncated = DiskFile(0x10, content);
    // Leaves 61 of 68 bytes: the header is whole, but its checksum was made over 50 content bytes
    // and 43 remain.
    truncated.resize(truncated.size() - 7);
    std::vector<unsigned char> badCrc = DiskFile(0x10, content);
    badCrc[4] ^= 0x80;
    std::vector<unsigned char> shortHeader = DiskFile(0x10, content);
    shortHeader.resize(17);
    // Formats 0x10 and 0x1F pass while 0x00 and 0x20 fail. The size limit counts the header: 64982
    // content bytes plus 18 make 65000, which is MAX_DISK_FILE, and one more byte is refused.
    const struct {
        const char* what;
        std::vector<unsigned char> file;
        bool accepted;
    } cases[] = {
        {"well-formed", DiskFile(0x10, content), true},
        {"format byte 0x1F", DiskFile(0x1F, content), true},
        {"format byte 0x20", DiskFile(0x20, content), false},
        {"format byte 0x00", DiskFile(0x00, content), false},
        {"one flipped content byte", flipped, false},
        {"truncated content", truncated, false},
        {"wrong checksum", badCrc, false},
        {"header only (empty content)", DiskFile(0x10, {}), false},
        {"shorter than the header", shortHeader, false},
        {"empty file", {}, false},
        {"largest accepted (64982 bytes)", DiskFile(0x10, Counting(CCache::MAX_DISK_FILE - 18)), true},
        {"one byte too large", DiskFile(0x10, Counting(CCache::MAX_DISK_FILE - 17)), false},
    };
    for (const auto& c : cases) {
        // A new data home for each row, so no file from the row before can answer the lookup.
        TempDataHome home;
        // Asking for the folder also creates it, which must happen before the file is written into
        // it.
        ASSERT_FALSE(CCache::GetCacheDir(false).empty());
        WriteRaw(home.CacheDir() + "/" + NAME, c.file);
        Lookup r = LookUp(NAME);
        EXPECT_EQ(r.found, c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(r.content.Size(), c.file.size() - 18) << c.what;
        }
    }
}

TEST(CacheDisk, RejectedFileIsReplacedByTheNextStore) {
    TempDataHome home;
    CCache::GetCacheDir(false);
    std::string path = home.CacheDir() + "/" + NAME;
    std::vector<unsigned char> broken = DiskFile(0x10, Counting(20));
    // Index 25 is content byte 7, so the header is intact and the checksum no longer matches.
    broken[25] ^= 0xFF;
    WriteRaw(path, broken);
    EXPECT_FALSE(LookUp(NAME).found);

    CCache cache(nullptr);
    cache.StoreFile(NAME, Bytes(Counting(20)));
    EXPECT_EQ(ReadRaw(path), DiskFile(0x10, Counting(20)));
    EXPECT_TRUE(LookUp(NAME).found);
}

TEST(CacheDisk, LinksAndSpecialFilesAreNeverFollowed) {
    TempDataHome home;
    CCache::GetCacheDir(false);
    std::string target = home.Root() + "/target";
    // The target would be accepted under a cache name of its own, so the failed lookup below is
    // due to the link.
    WriteRaw(target, DiskFile(0x10, Counting(30)));

    std::string path = home.CacheDir() + "/" + NAME;
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    EXPECT_FALSE(LookUp(NAME).found) << "a link to a valid file is not read";

    // Storing replaces the link itself; the file it pointed to stays as it was.
    CCache cache(nullptr);
    cache.StoreFile(NAME, Bytes(Counting(5)));
    EXPECT_EQ(ReadRaw(target), DiskFile(0x10, Counting(30)));
    EXPECT_EQ(ModeOf(path) & S_IFMT, 0u) << "mode bits only";
    // ModeOf has cut off the type bits, so the type needs an lstat of its own. A regular file here
    // means that the link was replaced.
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));

    std::string fifoName = "FIFO_3F00.bin";
    // Opening a FIFO for reading normally blocks until a writer comes, and there is none here.
    ASSERT_EQ(mkfifo((home.CacheDir() + "/" + fifoName).c_str(), 0600), 0);
    EXPECT_FALSE(LookUp(fifoName).found) << "a FIFO neither hangs nor counts";
}

TEST(CacheMemory, SlicesOfACachedContent) {
    TempDataHome home;
    CCache cache(nullptr);
    cache.StoreFile(NAME, Bytes(Counting(50)));
    bool found = false, fromDisk = false;
    // Twenty bytes are asked for at offset 40 of 50, and the ten that exist come back without an
    // error.
    CByteArray tail = cache.GetFile(NAME, found, fromDisk, 40, 20);
    EXPECT_TRUE(found);
    EXPECT_TRUE(tail.Equals(Bytes({41, 42, 43, 44, 45, 46, 47, 48, 49, 50})));
    EXPECT_TRUE(cache.GetFile(NAME, found, fromDisk, 10, 3).Equals(Bytes({11, 12, 13})));
    // An offset equal to the size gives an empty slice; 51, one further, is an error.
    EXPECT_EQ(cache.GetFile(NAME, found, fromDisk, 50, 3).Size(), 0u);
    ExpectError(
        VELNA_ERR_PARAM_RANGE, [&] { cache.GetFile(NAME, found, fromDisk, 100, 3); }, "offset beyond");
    ExpectError(
        VELNA_ERR_PARAM_RANGE, [&] { cache.GetFile(NAME, found, fromDisk, 51); }, "offset just beyond");
}

TEST(CacheMemory, DiskHitGoesIntoMemoryOnlyWhenAsked) {
    TempDataHome home;
    {
        CCache writer(nullptr);
        writer.StoreFile(NAME, Bytes(Counting(12)));
    }
    CCache cache(nullptr);
    // False on entry leaves memory untouched. The second lookup proves it, because it is still
    // answered from disk.
    bool found = false, fromDisk = false;
    cache.GetFile(NAME, found, fromDisk);
    EXPECT_TRUE(found);
    EXPECT_TRUE(fromDisk);
    fromDisk = true;  // this time copy it into memory
    cache.GetFile(NAME, found, fromDisk);
    EXPECT_TRUE(fromDisk);
    // With the file gone, the memory copy is the only source left for the last lookup.
    ASSERT_EQ(unlink((home.CacheDir() + "/" + NAME).c_str()), 0);
    cache.GetFile(NAME, found, fromDisk);
    EXPECT_TRUE(found);
    EXPECT_FALSE(fromDisk) << "served from memory now";
}

TEST(CacheMemory, StoreToMemKeepsAnExistingCopy) {
    TempDataHome home;
    CCache cache(nullptr);
    cache.StoreFileToMem(NAME, Bytes({1, 2, 3}));
    // The first copy wins: this shorter content is dropped without an error.
    cache.StoreFileToMem(NAME, Bytes({9, 9}));
    bool found = false, fromDisk = false;
    EXPECT_TRUE(cache.GetFile(NAME, found, fromDisk).Equals(Bytes({1, 2, 3})));
    EXPECT_FALSE(LookUp(NAME).found) << "memory only";
}

TEST(CacheMemory, ForgetDropsBothCopies) {
    TempDataHome home;
    CCache cache(nullptr);
    cache.StoreFile(NAME, Bytes({1, 2, 3}));
    cache.Forget(NAME);
    bool found = true, fromDisk = false;
    cache.GetFile(NAME, found, fromDisk);
    EXPECT_FALSE(found);
    cache.Forget(NAME);  // nothing left to drop: no error
    // A name with a slash cannot be a file directly in the cache folder; Forget must take it
    // without raising.
    cache.Forget("bad/name.bin");
}

TEST(CacheDelete, ByCardPrefixAndAll) {
    TempDataHome home;
    CCache cache(nullptr);
    cache.StoreFile("AAAA_3F00.bin", Bytes({1}));
    cache.StoreFile("AAAA_3F002F00.bin", Bytes({2}));
    cache.StoreFile("BBBB_3F00.bin", Bytes({3}));
    // Shares the prefix but not the ending, to show that Delete looks at both.
    WriteRaw(home.CacheDir() + "/AAAA_notes.txt", {1});

    EXPECT_TRUE(CCache::Delete("AAAA"));
    EXPECT_FALSE(LookUp("AAAA_3F00.bin").found);
    EXPECT_FALSE(LookUp("AAAA_3F002F00.bin").found);
    EXPECT_TRUE(LookUp("BBBB_3F00.bin").found);
    EXPECT_EQ(access((home.CacheDir() + "/AAAA_notes.txt").c_str(), F_OK), 0) << "only .bin files";
    EXPECT_FALSE(CCache::Delete("AAAA")) << "nothing left to delete";

    bool found = false, fromDisk = false;
    // Delete is static and works on the folder, so the memory of the cache that stored the file is
    // out of its reach.
    cache.GetFile("AAAA_3F00.bin", found, fromDisk);
    EXPECT_TRUE(found) << "a live card object keeps its memory copy";

    // An empty prefix matches the cache files of every card.
    EXPECT_TRUE(CCache::Delete(""));
    EXPECT_FALSE(LookUp("BBBB_3F00.bin").found);
}

TEST(CacheDelete, UndeletableFileRaises) {
    TempDataHome home;
    CCache::GetCacheDir(false);
    // A folder under a cache file's name cannot be unlinked, whoever runs the test.
    ASSERT_EQ(mkdir((home.CacheDir() + "/CCCC_3F00.bin").c_str(), 0700), 0);
    // The folder's name matches both prefix and ending, so Delete tries to remove it and must
    // report the failure instead of returning false.
    ExpectError(VELNA_ERR_DELETE_CACHE, [] { CCache::Delete("CCCC"); });
}
