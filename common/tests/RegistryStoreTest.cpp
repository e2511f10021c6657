/*
 * Tests a settings store kept as a text file, on two levels. The RegistryFile tests stay in
 * memory: text is parsed, looked up, changed and serialized, and the result compared with exact
 * text. The RegistryStore tests use real files, mostly in a temporary folder: a change goes to
 * Update as a callback, and then the status, content, mode and links on disk are checked. Where a
 * test needs another user or several processes, child processes do the work and hand their verdict
 * back as an exit code, since a gtest failure recorded in a child would not reach the parent.
 */
#include "common/RegistryStore.h"

#include "common/tests/ChildProcess.h"
#include "common/tests/SettingsSandbox.h"
#include "common/tests/SyncLog.h"
#include "common/tests/TempFolder.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace Velna;
using JurnTest::TempFolder;

namespace {

// In the file itself the text value reads C:\\logs\x0Anext: the doubled backslash stands for one
// and \x0A for a line feed, so the value is C:\logs, a line feed, then next.
const char kSample[] =
    "# kept comment\n"
    "[Software\\JURN\\general]\n"
    "language=sz:en\n"
    "use_pinpad=dword:1\n"
    "\n"
    "# about logging\n"
    "[Software\\JURN\\Logging]\n"
    "log_dirname=sz:C:\\\\logs\\x0Anext\n"
    "log_filesize=dword:-1\n";

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// parse the test is marked failed with the parser's message, but the caller still gets the file
// and goes on.
RegistryFile Parsed(const std::string& content) {
    RegistryFile file;
    std::string error;
    EXPECT_TRUE(file.Parse(content, error)) << error;
    return file;
}

// An update of a store that must not be written: its status, and OK changed to a failure when the
// change was run at all.
tStoreStatus RefusedUpdate(const RegistryStore& store) {
    bool changeRan = false;
    const tStoreStatus status = store.Update([&](RegistryFile& f) {
        changeRan = true;
        f.Set("a", "b", RegistryValue::Number(1));
        return tStoreStatus::OK;
    });
    // WRITE_FAILED is a status that none of the callers expects (they want CORRUPT or IO_ERROR),
    // so a change that was run makes their comparison fail even if Update then returned the right
    // status.
    return changeRan ? tStoreStatus::WRITE_FAILED : status;
}

}  // namespace

TEST(RegistryFile, ReadsTextAndNumbersWithEscapesAndIgnoresCase) {
    RegistryFile file = Parsed(kSample);
    // Key and value name are both spelled in another case than in the sample. Find gives nullptr
    // for what is missing, so this stops the test before the lines below dereference the result.
    ASSERT_NE(file.Find("software\\jurn\\logging", "LOG_DIRNAME"), nullptr);
    EXPECT_EQ(file.Find("Software\\JURN\\logging", "log_dirname")->text, "C:\\logs\nnext");
    // A number is 32 bits without a sign of its own: the file's -1 and 0xFFFFFFFF are the same
    // value.
    EXPECT_EQ(file.Find("Software\\JURN\\logging", "log_filesize")->number, 0xFFFFFFFFu);
    EXPECT_EQ(file.Find("Software\\JURN\\general", "use_pinpad")->type, tRegType::NUMBER);
    EXPECT_EQ(file.Find("Software\\JURN\\general", "missing"), nullptr);
    // No line of the sample names this key. It exists because deeper keys lie under it, and so
    // does its own parent.
    EXPECT_TRUE(file.HasKey("Software\\JURN"));
    EXPECT_TRUE(file.HasKey("software"));
    // Only whole parts of a path count: these characters do begin Software\JURN, but no key has a
    // part called JU.
    EXPECT_FALSE(file.HasKey("Software\\JU"));
    EXPECT_EQ(file.Serialize(), kSample);
}

TEST(RegistryFile, ChangesKeepCommentsAndOrder) {
    RegistryFile file = Parsed(kSample);
    // The spelling given here differs in case from the file's. The expected text keeps the file's
    // spelling of key and name and changes only the value.
    file.Set("SOFTWARE\\jurn\\GENERAL", "Language", RegistryValue::Text("fr"));
    // A new value goes after the last value of its key, before the blank line and the comment that
    // lead to the next key. Numbers are written signed, so 0x80000000 comes out as -2147483648.
    file.Set("Software\\JURN\\general", "new_value", RegistryValue::Number(0x80000000u));
    // A key that is not there yet is added at the end of the file.
    file.Set("Software\\JURN\\xsign", "timeout", RegistryValue::Number(45));
    EXPECT_TRUE(file.Remove("Software\\JURN\\Logging", "log_filesize"));
    // The first removal took the value away, so the second reports that there was nothing to
    // remove.
    EXPECT_FALSE(file.Remove("Software\\JURN\\Logging", "log_filesize"));
    file.CreateKey("Software\\JURN\\empty");
    EXPECT_EQ(file.Serialize(),
              "# kept comment\n"
              "[Software\\JURN\\general]\n"
              "language=sz:fr\n"
              "use_pinpad=dword:1\n"
              "new_value=dword:-2147483648\n"
              "\n"
              "# about logging\n"
              "[Software\\JURN\\Logging]\n"
              "log_dirname=sz:C:\\\\logs\\x0Anext\n"
              "[Software\\JURN\\xsign]\n"
              "timeout=dword:45\n"
              "[Software\\JURN\\empty]\n");
    // Reading the output back shows that the negative number returns to 0x80000000 and that a key
    // with no values is still a key.
    RegistryFile again = Parsed(file.Serialize());
    EXPECT_EQ(again.Find("Software\\JURN\\general", "new_value")->number, 0x80000000u);
    EXPECT_TRUE(again.HasKey("Software\\JURN\\empty"));
}

TEST(RegistryFile, TextRoundTripsEveryByte) {
    std::string every;
    // Runs from 1 to 255, so the text holds line feeds, carriage returns, backslashes and bytes
    // above 127; those that would break a line or start an escape must come back unchanged.
    for (int c = 1; c < 256; ++c)
        every += static_cast<char>(c);
    RegistryFile file;
    file.Set("k", "v", RegistryValue::Text(every));
    // An empty name and an empty text are both valid, and such a value must be told apart from one
    // that is missing.
    file.Set("k", "", RegistryValue::Text(""));
    std::string serialized = file.Serialize();
    RegistryFile again = Parsed(serialized);
    EXPECT_EQ(again.Find("k", "v")->text, every);
    EXPECT_EQ(again.Find("k", "")->text, "");
    // One value per line, whatever the text holds.
    EXPECT_EQ(std::count(serialized.begin(), serialized.end(), '\n'), 4);
}

TEST(RegistryFile, AcceptsWindowsLineEndsAndUnsignedNumbers) {
    // The carriage return must be dropped before the number is read, or it would count as a stray
    // character and make the number invalid. The two numbers are the ends of the accepted range,
    // from -2147483648 to 4294967295.
    RegistryFile file = Parsed("[a]\r\nn=dword:4294967295\r\nm=dword:-2147483648\r\n");
    EXPECT_EQ(file.Find("a", "n")->number, 0xFFFFFFFFu);
    EXPECT_EQ(file.Find("a", "m")->number, 0x80000000u);
}

TEST(RegistryFile, AcceptsAByteOrderMarkAndIndentedLines) {
    // As an editor may leave a hand-edited file: a UTF-8 byte-order mark, lines indented with
    // blanks and tabs. Lines that no change touches are written back as they were.
    const std::string edited =
        "\xEF\xBB\xBF# settings\n"
        "  [Software\\JURN\\general]\n"
        "\tlanguage=sz:fr\n"
        "    use_pinpad=dword:0\n"
        " \t# indented comment\n"
        "\t\n"
        "[Software\\JURN\\logging]\n"
        "  log_level=sz: debug\n";
    RegistryFile file = Parsed(edited);
    EXPECT_EQ(file.Find("Software\\JURN\\general", "language")->text, "fr");
    EXPECT_EQ(file.Find("Software\\JURN\\general", "use_pinpad")->number, 0u);
    EXPECT_EQ(file.Find("Software\\JURN\\logging", "log_level")->text, " debug");  // the value keeps its blank
    // Compared before any change, so the mark, the indentation and the line holding only a tab
    // must all be kept in memory and not just skipped.
    EXPECT_EQ(file.Serialize(), edited);
    file.Set("Software\\JURN\\general", "language", RegistryValue::Text("pt"));
    EXPECT_EQ(Parsed(file.Serialize()).Find("Software\\JURN\\general", "language")->text, "pt");
    // The mark takes 3 bytes and the comment with its line end 11, which makes 14: changing a
    // later line must not lose the mark at the start.
    EXPECT_EQ(file.Serialize().substr(0, 14), "\xEF\xBB\xBF# settings\n");
    // A mark alone on the first line is an empty line.
    EXPECT_EQ(Parsed("\xEF\xBB\xBF\n[a]\nx=dword:1\n").Find("a", "x")->number, 1u);
}

TEST(RegistryFile, ReportsEveryKindOfDamageWithItsLine) {
    const struct {
        const char* content;
        const char* error;
    } cases[] = {
        {"x=sz:1\n", "line 1: a value before the first key"},
        {"[a]\nplain text\n", "line 2: neither a key, a value nor a comment"},
        {"[a\n", "line 1: a key line does not end with ']'"},
        {"[]\n", "line 1: invalid key path"},
        {"[a\\\\b]\n", "line 1: invalid key path"},
        {"[a]\n[A]\n", "line 2: the key appears twice"},
        {"[a]\nx=sz:1\nX=dword:2\n", "line 3: the value appears twice in its key"},
        {"[a]\nx=text\n", "line 2: unknown value type (expected sz: or dword:)"},
        {"[a]\nx=sz:\\q\n", "line 2: invalid escape or control character in a text value"},
        {"[a]\nx=sz:\\x4\n", "line 2: invalid escape or control character in a text value"},
        {"[a]\nx=sz:a\tb\n", "line 2: invalid escape or control character in a text value"},
        {"[a]\nx=dword:\n", "line 2: invalid number"},
        {"[a]\nx=dword:4294967296\n", "line 2: invalid number"},
        {"[a]\nx=dword:-2147483649\n", "line 2: invalid number"},
        {"[a]\nx=dword:12a\n", "line 2: invalid number"},
        {"\xEF\xBB\xBF[a]\nx=sz:1\n\xEF\xBB\xBF[b]\n", "line 3: neither a key, a value nor a comment"},
    };
    for (const auto& c : cases) {
        RegistryFile file;
        std::string error;
        EXPECT_FALSE(file.Parse(c.content, error)) << c.content;
        EXPECT_EQ(error, c.error) << c.content;
        // The other overload gives the fault as a structure. Its Describe() must yield the same
        // words as the text overload, so the two cannot drift apart.
        RegistryParseError damage;
        EXPECT_FALSE(file.Parse(c.content, damage)) << c.content;
        EXPECT_EQ(damage.Describe(), c.error) << c.content;
    }
}

// The stores that do not parse, the user's first, with the line and the fault of each.
TEST(RegistryStore, DamagedStoresAreNamedWithTheirLineAndFault) {
    JurnTest::SettingsSandbox sandbox;
    EXPECT_TRUE(FaultyStores().empty()) << "no store file yet";
    sandbox.WriteUserStore("[Software\\JURN\\general]\nlanguage=sz:en\n\n[Software\\JURN\\general]\n");
    sandbox.WriteMachineStore("[Software\\JURN\\general]\nlanguage=sz:fr\n");
    std::vector<StoreFault> faulty = FaultyStores();
    ASSERT_EQ(faulty.size(), 1u);
    EXPECT_EQ(faulty[0].path, sandbox.UserStore());
    EXPECT_FALSE(faulty[0].Unreadable());
    EXPECT_EQ(faulty[0].damage.line, 4u);
    EXPECT_EQ(faulty[0].damage.fault, RegistryParseError::KEY_TWICE);
    EXPECT_EQ(faulty[0].Describe(), "line 4: the key appears twice");

    // The user's store is still damaged from before, so there are now two faults and the machine's
    // comes second.
    sandbox.WriteMachineStore("[Software\\JURN\\general]\nuse_pinpad=dword:one\n");
    faulty = FaultyStores();
    ASSERT_EQ(faulty.size(), 2u);
    EXPECT_EQ(faulty[1].path, sandbox.MachineStore());
    EXPECT_EQ(faulty[1].damage.line, 2u);
    EXPECT_EQ(faulty[1].damage.fault, RegistryParseError::INVALID_NUMBER);
}

TEST(RegistryFile, RefusesNamesTheFormatCannotHold) {
    // A path may have no empty part, whether at its start, at its end or between two backslashes,
    // and no control character, since a line feed would split the key line.
    for (const char* bad : {"", "\\a", "a\\", "a\\\\b", "a\nb"})
        EXPECT_FALSE(RegistryFile::IsValidKeyPath(bad)) << bad;
    EXPECT_TRUE(RegistryFile::IsValidKeyPath("Software\\JURN\\general"));
    // Each of these would be read back as something else: '=' ends a name, '#' starts a comment,
    // '[' starts a key line, and a leading blank is taken for indentation.
    for (const char* bad : {"a=b", "#a", "[a", " a", "a\tb"})
        EXPECT_FALSE(RegistryFile::IsValidName(bad)) << bad;
    // A ']' matters only in a key line, and blanks inside a name are kept, so these can be written
    // and read back.
    for (const char* good : {"", "log_level", "a b", "a]"})
        EXPECT_TRUE(RegistryFile::IsValidName(good)) << good;
}

TEST(RegistryStore, MissingFileIsAnEmptyStore) {
    TempFolder dir;
    RegistryFile file;
    // A store that was never written reads as OK with no keys, so the status alone does not tell a
    // missing file from an empty one.
    EXPECT_EQ(RegistryStore(dir / "none", RegistryStore::tScope::USER).Read(file), tStoreStatus::OK);
    EXPECT_FALSE(file.HasKey("Software"));
}

TEST(RegistryStore, WritesCreateFolderAndFileWithTheScopesMode) {
    TempFolder dir;
    // A user's store may hold a password, as the value written below does, so its file and folder
    // are open to the owner alone. The machine's store can be read by everybody.
    const struct {
        RegistryStore::tScope scope;
        int fileMode;
        int folderMode;
    } cases[] = {{RegistryStore::tScope::USER, 0600, 0700}, {RegistryStore::tScope::MACHINE, 0644, 0755}};
    int n = 0;
    for (const auto& c : cases) {
        // Neither the numbered folder nor jurn inside it exists, so Update has to create both
        // levels before the file. The number keeps the second case from finding the first one's
        // folder.
        std::string folder = dir / ("scope" + std::to_string(n++) + "/jurn");
        RegistryStore store(folder + "/registry", c.scope);
        ASSERT_EQ(store.Update([](RegistryFile& f) {
            f.Set("Software\\JURN\\proxy", "proxy_password", RegistryValue::Text("s3cret"));
            return tStoreStatus::OK;
        }),
                  tStoreStatus::OK);
        EXPECT_EQ(JurnTest::FileMode(store.Path()), c.fileMode);
        EXPECT_EQ(JurnTest::FileMode(folder), c.folderMode);
        RegistryFile file;
        ASSERT_EQ(store.Read(file), tStoreStatus::OK);
        EXPECT_EQ(file.Find("Software\\JURN\\proxy", "proxy_password")->text, "s3cret");
    }
}

// A write replaces the content and nothing else: the user's store becomes the user's alone whatever
// mode it had (a person may have made it with their umask's 0644), the machine's keeps the mode it
// was given, a store that is a symbolic link stays one and the file it leads to changes, and the
// rename is synced.
TEST(RegistryStore, WriteSetsTheModeKeepsLinksAndSyncsTheFolder) {
    const struct {
        const char* name;
        RegistryStore::tScope scope;
        std::vector<std::pair<std::string, std::string>> links;  // link -> what it holds ("@" is the folder)
        std::string file;                                        // the file that changes
        int existingMode;                                        // -1: no file there yet
        int expectedMode;
    } cases[] = {
        {"user store made by hand (0644)", RegistryStore::tScope::USER, {}, "registry", 0644, 0600},
        {"user store given 0640", RegistryStore::tScope::USER, {}, "registry", 0640, 0600},
        {"machine store given 0600", RegistryStore::tScope::MACHINE, {}, "registry", 0600, 0600},
        {"machine store given 0640", RegistryStore::tScope::MACHINE, {}, "registry", 0640, 0640},
        {"relative link",
         RegistryStore::tScope::USER,
         {{"registry", "dotfiles/registry"}},
         "dotfiles/registry",
         0600,
         0600},
        {"chain of links",
         RegistryStore::tScope::USER,
         {{"hop", "dotfiles/registry"}, {"registry", "@/hop"}},
         "dotfiles/registry",
         0644,
         0600},
        {"link to nothing yet", RegistryStore::tScope::USER, {{"registry", "dotfiles/new"}}, "dotfiles/new", -1, 0600},
    };
    // Each case gets a fresh folder, sets up the file and links, changes one value through the
    // path of the store and then looks at the file the links lead to.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        // Made in every case, because a link to a file that does not exist yet still needs the
        // folder that the file is to go into.
        ASSERT_EQ(mkdir((dir / "dotfiles").c_str(), 0700), 0);
        const std::string file = dir / c.file;
        if (c.existingMode >= 0) {
            JurnTest::WriteFileText(file, "[Software\\JURN\\general]\nlanguage=sz:en\n");
            // The mode is set explicitly, as the mode a new file gets depends on the umask of
            // whoever runs the test.
            ASSERT_EQ(chmod(file.c_str(), static_cast<mode_t>(c.existingMode)), 0);
        }
        for (const auto& [link, text] : c.links) {
            // A leading '@' becomes the temporary folder's path, which makes an absolute link;
            // other texts stay relative to the folder of the link. In the chain, registry leads by
            // an absolute path to hop, and hop by a relative one to dotfiles/registry.
            const std::string held = text[0] == '@' ? dir.Path() + text.substr(1) : text;
            ASSERT_EQ(symlink(held.c_str(), (dir / link).c_str()), 0);
        }

        // Has to exist before the update whose rename and folder sync it is asked about below.
        JurnTest::SyncLog log;
        RegistryStore store(dir / "registry", c.scope);
        ASSERT_EQ(store.Update([](RegistryFile& f) {
            f.Set("Software\\JURN\\general", "language", RegistryValue::Text("fr"));
            return tStoreStatus::OK;
        }),
                  tStoreStatus::OK);

        // Reads the target by its own path and not through the link: had the write replaced the
        // link by a file, the target would still say en.
        RegistryFile written = Parsed(JurnTest::ReadFileText(file));
        ASSERT_NE(written.Find("Software\\JURN\\general", "language"), nullptr);
        EXPECT_EQ(written.Find("Software\\JURN\\general", "language")->text, "fr");
        EXPECT_EQ(JurnTest::FileMode(file), c.expectedMode);
        for (const auto& link : c.links) {
            struct stat st {};
            // lstat describes the link itself, while stat would follow it and report the regular
            // file behind it.
            ASSERT_EQ(lstat((dir / link.first).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << link.first << " is no longer a link";
        }
        // The path is resolved first, since the temporary folder may itself be reached through a
        // link. With a null buffer realpath allocates the result, which is copied and then freed.
        char* realFile = realpath(file.c_str(), nullptr);
        ASSERT_NE(realFile, nullptr);
        const std::string resolved = realFile;
        free(realFile);
        // The folder to be synced is the one that really holds the file, found by cutting the
        // resolved path at its last slash. For a linked store that is dotfiles, not the folder of
        // the link.
        EXPECT_TRUE(log.FolderSyncedAfterRename(resolved, resolved.substr(0, resolved.rfind('/'))));
    }
}

// A link that someone else put into a shared folder such as /tmp is not followed.
TEST(RegistryStore, LinkPlantedInASharedFolderIsNotFollowed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a link that belongs to another user";
    TempFolder dir;
    // The mode of /tmp: everybody may create entries, and the sticky bit keeps others from
    // removing them.
    ASSERT_EQ(chmod(dir.Path().c_str(), 01777), 0);
    const std::string victim = dir / "victim";
    JurnTest::WriteFileText(victim, "[a]\n");
    RegistryStore store(dir / "registry", RegistryStore::tScope::USER);
    ASSERT_EQ(symlink(victim.c_str(), store.Path().c_str()), 0);
    // lchown changes the owner of the link itself; chown would follow it and give away the victim
    // file instead.
    ASSERT_EQ(lchown(store.Path().c_str(), 65534, 65534), 0);

    EXPECT_EQ(store.Update([](RegistryFile& f) {
        f.Set("a", "b", RegistryValue::Number(1));
        return tStoreStatus::OK;
    }),
              tStoreStatus::WRITE_FAILED);
    EXPECT_EQ(JurnTest::ReadFileText(victim), "[a]\n");
    struct stat st {};
    // Besides leaving the victim alone, the refused write must not replace the link by a file of
    // its own.
    ASSERT_EQ(lstat(store.Path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(RegistryStore, RefusedChangeWritesNothing) {
    TempFolder dir;
    RegistryStore store(dir / "registry", RegistryStore::tScope::USER);
    // The callback has already changed the file in memory when it refuses. Its status becomes the
    // result of Update, and the change is dropped.
    EXPECT_EQ(store.Update([](RegistryFile& f) {
        f.Set("a", "b", RegistryValue::Number(1));
        return tStoreStatus::KEY_NOT_FOUND;
    }),
              tStoreStatus::KEY_NOT_FOUND);
    EXPECT_FALSE(JurnTest::FileExists(store.Path()));
}

TEST(RegistryStore, CorruptFileIsReportedAndNeverOverwritten) {
    TempFolder dir;
    RegistryStore store(dir / "registry", RegistryStore::tScope::USER);
    const std::string damaged = "[Software\\JURN\\general]\nlanguage=sz:en\nhalf-writ";
    JurnTest::WriteFileText(store.Path(), damaged);
    RegistryFile file;
    std::string error;
    EXPECT_EQ(store.Read(file, &error), tStoreStatus::CORRUPT);
    EXPECT_EQ(error, store.Path() + ": line 3: neither a key, a value nor a comment");
    // Update must stop before the callback: writing back a store that was only partly understood
    // would lose the rest of it.
    EXPECT_EQ(RefusedUpdate(store), tStoreStatus::CORRUPT);
    EXPECT_EQ(JurnTest::ReadFileText(store.Path()), damaged);
}

// A store file that cannot be read is named with the cause, and a write neither runs its change
// nor touches what is there.
TEST(RegistryStore, UnreadableStoreIsNamedWithItsCauseAndNeverWritten) {
    // In the first case registry is itself a folder, with a file in it, so reading it gives
    // EISDIR. In the second jurn is a plain file, so the path jurn/registry leads through
    // something that is no folder and gives ENOTDIR.
    const struct {
        const char* name;
        const char* store;   // within the test's folder
        const char* folder;  // made first, "" for none
        const char* file;    // put there then, with a line
        int error;
    } cases[] = {
        {"a folder in the file's place", "registry", "registry", "registry/kept", EISDIR},
        {"a file in a folder's place", "jurn/registry", "", "jurn", ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        if (c.folder[0] != '\0') {
            ASSERT_EQ(mkdir((dir / c.folder).c_str(), 0700), 0);
        }
        JurnTest::WriteFileText(dir / c.file, "[a]\n");
        RegistryStore store(dir / c.store, RegistryStore::tScope::USER);

        RegistryFile file;
        std::string error;
        EXPECT_EQ(store.Read(file, &error), tStoreStatus::IO_ERROR);
        // The message is the path followed by the system's own words for the errno; Fault() below
        // gives the same two facts as separate fields.
        EXPECT_EQ(error, store.Path() + ": " + std::strerror(c.error));
        StoreFault fault;
        ASSERT_TRUE(store.Fault(fault));
        EXPECT_EQ(fault.path, store.Path());
        EXPECT_TRUE(fault.Unreadable());
        EXPECT_EQ(fault.error, c.error);

        EXPECT_EQ(RefusedUpdate(store), tStoreStatus::IO_ERROR);
        EXPECT_EQ(JurnTest::ReadFileText(dir / c.file), "[a]\n");
    }
}

// Something other than a file in the store's place: a pipe would hold every reader until a writer
// came, and a link to a device would read as an empty store that a write then replaces (as root,
// /dev/null itself). Both are named, and neither is read nor written.
TEST(RegistryStore, WhatIsNoFileIsNamedAndNeverWritten) {
    const struct {
        const char* name;
        std::function<int(const std::string&)> make;
        mode_t kind;
        const char* target;
    } cases[] = {
        {"a named pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0600); }, S_IFIFO, nullptr},
        {"a link to a device", [](const std::string& path) { return symlink("/dev/null", path.c_str()); }, S_IFCHR,
         "/dev/null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        RegistryStore store(dir / "registry", RegistryStore::tScope::USER);
        // The pipe or link is put exactly where the store expects its file. No writer ever opens
        // the pipe, so an ordinary blocking open for reading would hang the test here.
        ASSERT_EQ(c.make(store.Path()), 0);

        RegistryFile file;
        std::string error;
        EXPECT_EQ(store.Read(file, &error), tStoreStatus::IO_ERROR);
        EXPECT_EQ(error, store.Path() + ": not a regular file (a device, a pipe or a socket)");
        StoreFault fault;
        ASSERT_TRUE(store.Fault(fault));
        // There is no errno for this case, so a constant of StoreFault takes its place in the
        // field.
        EXPECT_EQ(fault.error, StoreFault::kNotAFile);

        EXPECT_EQ(RefusedUpdate(store), tStoreStatus::IO_ERROR);
        struct stat info {};
        // For the link this looks at /dev/null itself, which must still be a character device. For
        // the pipe it looks at the store's path, which would show a regular file if a write had
        // replaced it.
        ASSERT_EQ(stat(c.target != nullptr ? c.target : store.Path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, c.kind);
    }
}

// A file its owner may not read (mode 000): root reads any file, so the reading process becomes
// another user first.
TEST(RegistryStore, FileWithoutReadPermissionIsNamedAndNeverWritten) {
    // Any id but root's will do; the kernel needs no account for it.
    const uid_t stranger = 54321;
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to play another user";
    TempFolder dir;
    const std::string folder = dir / "jurn";
    const std::string content = "[Software\\JURN\\general]\nlanguage=sz:en\n";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    JurnTest::WriteFileText(folder + "/registry", content);
    // Lets the other user pass through the temporary folder; without this the child could fail
    // with EACCES before it reached the file whose mode is being tested.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(chown(folder.c_str(), stranger, stranger), 0);
    ASSERT_EQ(chown((folder + "/registry").c_str(), stranger, stranger), 0);
    ASSERT_EQ(chmod((folder + "/registry").c_str(), 0), 0);

    // A process that has given up root for good cannot take it back, so a child does that and the
    // parent stays root for its own checks and the tests after this one.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group goes first: once the user id is no longer root's, the process may not change
        // its groups any more.
        if (setresgid(stranger, stranger, stranger) != 0 || setresuid(stranger, stranger, stranger) != 0)
            _exit(2);
        RegistryStore store(folder + "/registry", RegistryStore::tScope::USER);
        StoreFault fault;
        // _exit ends the child at once, without destructors or exit handlers, so the child's copy
        // of dir does not clean up a folder the parent still uses.
        if (!store.Fault(fault) || fault.error != EACCES)
            _exit(3);
        _exit(RefusedUpdate(store) == tStoreStatus::IO_ERROR ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not change user; 3: not named as unreadable; 4: written";
    // The parent is still root and can read the file in spite of its mode 000.
    EXPECT_EQ(JurnTest::ReadFileText(folder + "/registry"), content);
    EXPECT_EQ(JurnTest::FileMode(folder + "/registry"), 0);
}

// A change that cannot be written into a folder that its owner may not write in (0500): the store
// tells the thread that asked which file and why, and that thread alone; two threads that change
// stores at once, one failing and one not, each find their own answer, and a change written
// clears it.
TEST(RegistryStore, AChangeNotWrittenLeavesItsFileAndCauseToItsThread) {
    const uid_t stranger = 54321;
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to play another user";
    // The lock file decides which step fails. If it is already there, Update gets as far as making
    // the new file and gives WRITE_FAILED; if not, it fails earlier, on the lock, and gives
    // IO_ERROR. Both leave EACCES as the cause.
    const struct {
        const char* name;
        bool lockThere;
        tStoreStatus status;
    } cases[] = {
        {"the new file cannot be made beside the old one", true, tStoreStatus::WRITE_FAILED},
        {"the lock file cannot be made", false, tStoreStatus::IO_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string content = "[Software\\JURN\\general]\nlanguage=sz:en\n";
        std::vector<std::string> owned;
        for (const char* folder : {"/closed", "/open"}) {
            ASSERT_EQ(mkdir((dir.Path() + folder).c_str(), 0700), 0);
            JurnTest::WriteFileText(dir.Path() + folder + "/registry", content);
            owned.insert(owned.end(), {dir.Path() + folder, dir.Path() + folder + "/registry"});
            if (c.lockThere) {
                JurnTest::WriteFileText(dir.Path() + folder + "/registry.lock", "");
                owned.push_back(dir.Path() + folder + "/registry.lock");
            }
        }
        ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
        for (const std::string& path : owned)
            ASSERT_EQ(chown(path.c_str(), stranger, stranger), 0);
        // The owner may still list and enter the folder and read its files, so the store itself
        // can be read; only creating an entry fails.
        ASSERT_EQ(chmod((dir / "closed").c_str(), 0500), 0);

        // Forked before any thread is started, because a child process gets only the thread that
        // called fork.
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            if (setresgid(stranger, stranger, stranger) != 0 || setresuid(stranger, stranger, stranger) != 0)
                _exit(2);
            const RegistryStore closed(dir / "closed/registry", RegistryStore::tScope::USER);
            const RegistryStore open(dir / "open/registry", RegistryStore::tScope::USER);
            // Each thread's answers, after each of its changes: 0 when the file and cause are as
            // they should be.
            const auto changes = [](const RegistryStore& store, tStoreStatus expected, int expectedError) {
                // Many rounds give the two threads time to overlap, so that a fault shared between
                // them would show up in the wrong one.
                for (int i = 0; i < 200; ++i) {
                    const tStoreStatus status = store.Update([i](RegistryFile& f) {
                        f.Set("Software\\JURN\\general", "count", RegistryValue::Number(static_cast<uint32_t>(i)));
                        return tStoreStatus::OK;
                    });
                    // Asked on the same thread straight after its update, since the next update on
                    // this thread replaces the answer.
                    const StoreWriteFault fault = RegistryStore::LastWriteFault();
                    if (status != expected)
                        return 3;
                    // An error of 0 means that the last change was written; the path is compared
                    // only when a failure is expected.
                    if (fault.error != expectedError || (expectedError != 0 && fault.path != store.Path()))
                        return 4;
                    if (expectedError != 0 && fault.Describe() != "Permission denied")
                        return 5;
                }
                return 0;
            };
            // Each variable is written by one thread and read only after both joins, so neither
            // needs a lock. The start value -1 is no result of changes().
            int failing = -1;
            int writing = -1;
            std::thread first([&] { failing = changes(closed, c.status, EACCES); });
            std::thread second([&] { writing = changes(open, tStoreStatus::OK, 0); });
            first.join();
            second.join();
            if (failing != 0)
                _exit(failing);
            // Adding 10 keeps the threads apart in one exit code: 4 is a wrong file or errno in
            // the failing thread, 14 the same in the writing one.
            if (writing != 0)
                _exit(writing + 10);
            // Once the folder may be written in again, the change is written and its cause gone.
            if (chmod((dir / "closed").c_str(), 0700) != 0)
                _exit(20);
            _exit(changes(closed, tStoreStatus::OK, 0) == 0 ? 0 : 21);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not change user; 3: the status of a failing change; 4: its "
                                             "file or errno; 5: its cause's words; 1x: the same for the change "
                                             "written beside it; 2x: a change written once the folder is open";
        // The rounds count from 0 to 199, so 199 is the last value. It can only come from the run
        // after the folder was opened, as every earlier change to this store had to fail.
        EXPECT_NE(JurnTest::ReadFileText(dir / "closed/registry").find("count=dword:199"), std::string::npos);
    }
}

// --- several processes at once ------------------------------------------------------------

namespace {

const char kSharedKey[] = "Software\\JURN\\shared";

// args: store path, writer id, number of values to write.
int WriterRole(const JurnTest::ChildArgs& args) {
    RegistryStore store(args.at(0), RegistryStore::tScope::USER);
    int count = std::stoi(args.at(2));
    for (int i = 0; i < count; ++i) {
        std::string name = "writer" + args.at(1) + "_" + std::to_string(i);
        tStoreStatus status = store.Update([&](RegistryFile& f) {
            f.Set(kSharedKey, name, RegistryValue::Number(static_cast<uint32_t>(i)));
            // Every writer also bumps one shared counter: a lost update would show there.
            const RegistryValue* counter = f.Find(kSharedKey, "counter");
            // The first writer finds no counter and sets 1. Reading and raising it happen in one
            // callback, so the total is right only if no other process can write between Update's
            // reading of the file and its writing.
            f.Set(kSharedKey, "counter", RegistryValue::Number(counter ? counter->number + 1 : 1));
            return tStoreStatus::OK;
        });
        if (status != tStoreStatus::OK)
            return 1;
    }
    return 0;
}

// args: store path, file whose appearance ends the reading. Fails on any read that is not whole.
int ReaderRole(const JurnTest::ChildArgs& args) {
    RegistryStore store(args.at(0), RegistryStore::tScope::USER);
    int reads = 0;
    // Asks for at least one read, so the test cannot pass without reading when the end file is
    // there before this process gets going.
    while (!JurnTest::FileExists(args.at(1)) || reads == 0) {
        RegistryFile file;
        // A store that does not exist yet reads as OK, so the reader may start before the first
        // write; a half-written one would give another status.
        if (store.Read(file) != tStoreStatus::OK)
            return 1;
        ++reads;
    }
    return 0;
}

// Objects at namespace scope, so both roles are registered as the program starts. The names must
// match those the test below passes to StartChild and RunChildren.
JurnTest::ChildRoleRegistration writer("registry-writer", WriterRole);
JurnTest::ChildRoleRegistration reader("registry-reader", ReaderRole);

}  // namespace

TEST(RegistryStore, ConcurrentWritersLoseNoUpdateAndReadersNeverSeeAHalfFile) {
    TempFolder dir;
    const std::string path = dir / "jurn/registry";
    const std::string done = dir / "done";
    const int writers = 4;
    const int perWriter = 25;

    // Started before the writers, so that its reads begin while the store and its folder may still
    // be missing and go on through all the writes.
    pid_t readerPid = JurnTest::StartChild("registry-reader", {path, done});
    std::vector<JurnTest::ChildArgs> writerArgs;
    for (int w = 0; w < writers; ++w)
        writerArgs.push_back({path, std::to_string(w), std::to_string(perWriter)});
    // EXPECT and not ASSERT: the test has to go on after a failed writer, because the reader ends
    // only once the file below appears.
    EXPECT_EQ(JurnTest::RunChildren("registry-writer", writerArgs), 0);
    JurnTest::WriteFileText(done, "");
    EXPECT_EQ(JurnTest::WaitChild(readerPid), 0) << "a reader saw a store that was not whole";

    RegistryFile file;
    ASSERT_EQ(RegistryStore(path, RegistryStore::tScope::USER).Read(file), tStoreStatus::OK);
    // Every writer uses names of its own, so all 4 x 25 = 100 values must be there, whatever the
    // order of the writes.
    for (int w = 0; w < writers; ++w)
        for (int i = 0; i < perWriter; ++i)
            EXPECT_NE(file.Find(kSharedKey, "writer" + std::to_string(w) + "_" + std::to_string(i)), nullptr);
    ASSERT_NE(file.Find(kSharedKey, "counter"), nullptr);
    // 4 writers with 25 updates each make 100; two updates that started from the same count would
    // leave it lower.
    EXPECT_EQ(file.Find(kSharedKey, "counter")->number, static_cast<uint32_t>(writers * perWriter));

    // Only the store and its lock file remain: no temporary file is left behind.
    std::set<std::string> names;
    DIR* folder = opendir((dir / "jurn").c_str());
    ASSERT_NE(folder, nullptr);
    // readdir also lists the folder itself and its parent, as "." and "..", which the test on the
    // first character leaves out.
    while (dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.')
            names.insert(entry->d_name);
    closedir(folder);
    EXPECT_EQ(names, (std::set<std::string>{"registry", "registry.lock"}));
}
