// AppController as the interface calls it (slots by name through the meta-object, as QML does):
// the about page's texts, the settings pages' values stored and read back, the language and its
// translation, the manuals, the cache's size and removal, and Linux's missing Outlook.
#include "app/AppController.h"
#include "settings/GUISettings.h"

#include "QueuedSpy.h"
#include "SettingsFiles.h"

#include "eidlib.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPoint>
#include <QRegularExpression>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <string>

using namespace guitest;
namespace fs = std::filesystem;

namespace {

// The direct connection runs the slot before invokeMethod returns, so the result is filled when it
// is read. Result has to be the slot's own return type, since it is passed by its registered type
// name. A call that cannot be made fails the test with the slot's name and gives an empty Result,
// and the test goes on.
template <typename Result>
Result Call(QObject& object, const char* slot) {
    Result result{};
    EXPECT_TRUE(QMetaObject::invokeMethod(&object, slot, Qt::DirectConnection,
                                          QReturnArgument<Result>(QMetaType::typeName(qMetaTypeId<Result>()), result)))
        << slot;
    return result;
}

// The argument's type name is part of the signature the slot is looked up by, so callers pass the
// parameter's exact type: QString("en") and not a plain literal.
template <typename Argument>
void CallWith(QObject& object, const char* slot, Argument argument) {
    EXPECT_TRUE(QMetaObject::invokeMethod(&object, slot, Qt::DirectConnection,
                                          QArgument<Argument>(QMetaType::typeName(qMetaTypeId<Argument>()), argument)))
        << slot;
}

// Makes the parent folders too, so tests can name nested files directly. The temporary stream
// closes at the end of the statement, so the file has its full size on return.
void WriteBytes(const fs::path& path, size_t count) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(count, 'x');
}

// The member order matters: settings is constructed before the controller that is given it, and
// destroyed after it. Both exist before a test's body runs, so what a test later writes straight
// to a store does not show in settings; tests read it back through a new GUISettings.
class AppControllerTest : public ::testing::Test {
protected:
    void SetUp() override { cacheFolder = fs::path(Env("XDG_DATA_HOME")) / "cache folder"; }
    // Writes the store directly and leaves the copy in settings as it was. That is enough for the
    // cache tasks, which take the folder from the store.
    void UseCacheFolder(const fs::path& folder) {
        Velna::QUARN_Config(Velna::QUARN_PARAM_GENERAL_QUARN_CACHEDIR).setString(folder.string().c_str());
    }

    GUISettings settings;
    AppController controller{settings};
    fs::path cacheFolder;
};

TEST_F(AppControllerTest, WhatTheAboutPageShows) {
    EXPECT_EQ(Call<QString>(controller, "getAppVersion"), "1.9.8 - 4178");
    // Nothing in the test sets the version, so this shows that the controller hands it to the
    // settings, without the " - 4178" that the page adds.
    EXPECT_EQ(settings.getAppVersion(), "1.9.8");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}$").match(Call<QString>(controller, "getAppRevision")).hasMatch());
    EXPECT_EQ(Call<QString>(controller, "getAppTitle"), "Torlanda eID");
    EXPECT_TRUE(Call<QString>(controller, "getAppCopyright").contains("Torlanda"));
    EXPECT_EQ(controller.property("autoTr").toString(), "");
    EXPECT_FALSE(Call<bool>(controller, "isAppActivate"));
    EXPECT_EQ(Call<QVariant>(controller, "getCursorPos").userType(), qMetaTypeId<QPoint>());
    EXPECT_TRUE(QMetaObject::invokeMethod(&controller, "autoUpdates"));

    QueuedSpy restored(&controller, &AppController::signalRestoreWindows);
    EXPECT_TRUE(QMetaObject::invokeMethod(&controller, "restoreScreen"));
    EXPECT_EQ(restored.count(), 1);

    // Linux has no Outlook: nothing installed, no name check, nothing written.
    const std::string before = UserStoreText();
    EXPECT_FALSE(Call<bool>(controller, "isOutlookInstalled"));
    EXPECT_FALSE(Call<bool>(controller, "getOutlookSuppressNameChecks"));
    CallWith(controller, "setOutlookSuppressNameChecks", true);
    // Comparing the whole text of the store catches a write under any key, not just an expected
    // one.
    EXPECT_EQ(UserStoreText(), before);
}

TEST_F(AppControllerTest, SettingsPagesValuesAreStoredAndReadBack) {
    // Ties the two slot names of a flag to the GUISettings getter that must see the same value, so
    // a slot wired to the wrong setting fails here.
    struct tFlag {
        const char* getter;
        const char* setter;
        bool (GUISettings::*read)() const;
    } flags[] = {
        {"getNotShowHelpStartUp", "setNotShowHelpStartUp", &GUISettings::getNotShowHelpStartUp},
        {"getAutoCardReadingValue", "setAutoCardReadingValue", &GUISettings::getAutoCardReading},
        {"getStartAutoupdateValue", "setStartAutoupdateValue", &GUISettings::getStartAutoupdate},
        {"getPinpadEnabledValue", "setPinpadEnabledValue", &GUISettings::getPinpadEnabled},
        {"getStartAutoValue", "setStartAutoValue", &GUISettings::getStartAuto},
        {"getStartMinimizedValue", "setStartMinimizedValue", &GUISettings::getStartMinimized},
        {"getShowNotificationValue", "setShowNotificationValue", &GUISettings::getShowNotification},
        {"getShowPictureValue", "setShowPictureValue", &GUISettings::getShowPicture},
        {"getShowAnimationsValue", "setShowAnimationsValue", &GUISettings::getShowAnimations},
        {"getGraphicsAccelValue", "setGraphicsAccelValue", &GUISettings::getGraphicsAccel},
        {"getProxySystemValue", "setProxySystemValue", &GUISettings::getProxySystem},
    };
    QueuedSpy notStored(&controller, &AppController::signalSettingNotStored);
    for (const tFlag& f : flags) {
        SCOPED_TRACE(f.setter);
        // Going to true and then back to false makes at least one of the two a real change,
        // whatever the flag's default is.
        for (bool value : {true, false}) {
            CallWith(controller, f.setter, value);
            EXPECT_EQ(Call<bool>(controller, f.getter), value);
            // A new object reads the store, so this proves that the value was stored and not
            // merely kept in memory. Constructing it also writes back flags that are on and renews
            // the autostart entry.
            EXPECT_EQ((GUISettings().*f.read)(), value) << "stored";
        }
    }
    EXPECT_EQ(Call<bool>(controller, "isAnimationsEnabled"), settings.getShowAnimations());

    // The same check for texts. "Zoë" has a letter outside ASCII, so it comes back intact only if
    // writing and reading both use UTF-8.
    struct tText {
        const char* getter;
        const char* setter;
        QString value;
        QString (GUISettings::*read)() const;
    } texts[] = {
        {"getTimeStampHostValue", "setTimeStampHostValue", "http://tsa.example/ts", &GUISettings::getTimeStampHost},
        {"getProxyHostValue", "setProxyHostValue", "proxy.example", &GUISettings::getProxyHost},
        {"getProxyUsernameValue", "setProxyUsernameValue", QString::fromUtf8("Zoë"), &GUISettings::getProxyUsername},
        {"getProxyPwdValue", "setProxyPwdValue", "secret word", &GUISettings::getProxyPwd},
    };
    for (const tText& t : texts) {
        SCOPED_TRACE(t.setter);
        CallWith(controller, t.setter, t.value);
        EXPECT_EQ(Call<QString>(controller, t.getter), t.value);
        EXPECT_EQ((GUISettings().*t.read)(), t.value);
    }
    CallWith(controller, "setProxyPortValue", 3128);
    // The setter takes an int and the getter returns a long; the types here follow the slots, not
    // each other.
    EXPECT_EQ(Call<long>(controller, "getProxyPortValue"), 3128);
    EXPECT_EQ(GUISettings().getProxyPort(), 3128);
    // None of the changes so far was reported as not stored, which makes the count of 1 at the end
    // of the test belong to the damaged file alone.
    EXPECT_EQ(notStored.count(), 0);

    EXPECT_TRUE(QMetaObject::invokeMethod(&controller, "setDebugModeValue", Qt::DirectConnection, Q_ARG(bool, true)));
    EXPECT_TRUE(Call<bool>(controller, "getDebugModeValue"));

    // The settings file is damaged: the page's value holds for this run, and the page is told.
    WriteText(UserStorePath(), "\x01 not a settings file\n");
    CallWith(controller, "setProxyHostValue", QString("other.example"));
    EXPECT_EQ(Call<QString>(controller, "getProxyHostValue"), "other.example");
    // One failed change gives one signal. The value still reads back because the setter changes
    // memory before it tries the store.
    EXPECT_EQ(notStored.count(), 1);
}

TEST_F(AppControllerTest, LanguageChangesLoadTheTranslation) {
    controller.initTranslation();
    // initTranslation sets the path to the program's own folder, so the folder with the test
    // translations has to be set after it.
    EXPECT_EQ(settings.getExePath(), QCoreApplication::applicationDirPath());

    settings.setExePath(TRANSLATIONS_DIR);
    QueuedSpy changed(&controller, &AppController::languageChanged);
    QueuedSpy failed(&controller, &AppController::signalLanguageChangedError);
    CallWith(controller, "setGuiLanguageString", QString("en"));
    EXPECT_EQ(changed.count(), 1);
    // Asks the installed translator for a text, so the signal alone is not taken as proof that the
    // file was loaded.
    EXPECT_EQ(QCoreApplication::translate("AppControllerTest", "STR_GREETING"), "Hello");
    EXPECT_EQ(Call<QString>(controller, "getGuiLanguageString"), "en");
    EXPECT_EQ(GUISettings().getLanguage(), "en") << "stored";

    // No French file: the Portuguese texts, an error, and the stored language stays.
    CallWith(controller, "setGuiLanguageString", QString("fr"));
    EXPECT_EQ(failed.count(), 1);
    // Still the one signal from the change to English: a failed change must not be announced as a
    // change.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(QCoreApplication::translate("AppControllerTest", "STR_GREETING"), QString::fromUtf8("Olá"));
    EXPECT_EQ(Call<QString>(controller, "getGuiLanguageString"), "en");
    EXPECT_EQ(GUISettings().getLanguage(), "en");

    // initTranslation with a language that has no file reports it too.
    settings.setLanguage("xx");
    // A new spy, because the first one already holds the failure for French and its count would
    // mix the two.
    QueuedSpy failedAtStart(&controller, &AppController::signalLanguageChangedError);
    settings.setExePath(TRANSLATIONS_DIR);
    controller.initTranslation();  // looks beside the program, where the test program has none
    EXPECT_EQ(failedAtStart.count(), 1);
}

TEST_F(AppControllerTest, ManualsAreFoundBesideTheProgram) {
    // The manuals built with the program lie beside it (here: beside the test program).
    controller.initTranslation();
    // False asks for the user's manual, true for the SDK's.
    for (bool sdk : {false, true}) {
        const QString url = controller.getManualPath(sdk);
        // An assertion that ends the test, as the lines below open the file the address names.
        ASSERT_TRUE(url.startsWith("file:///")) << url.toStdString();
        std::ifstream pdf(QUrl(url).toLocalFile().toStdString(), std::ios::binary);
        // Filled with zero bytes, so a missing or too short file cannot match the five characters
        // that begin a PDF.
        std::string magic(5, '\0');
        pdf.read(&magic[0], 5);
        EXPECT_EQ(magic, "%PDF-") << url.toStdString();
    }

    // The space in the folder's name checks that the address is encoded properly: toLocalFile has
    // to give back exactly the path that was written.
    const fs::path folder = fs::path(Env("HOME")) / "program folder";
    WriteBytes(folder / "Torlanda_eID_manual.pdf", 10);
    settings.setExePath(QString::fromStdString(folder.string()));
    const QString manual = Call<QString>(controller, "getManualPath");  // QML may call it without an argument
    EXPECT_TRUE(manual.startsWith("file:///")) << manual.toStdString();
    EXPECT_EQ(QUrl(manual).toLocalFile().toStdString(), (folder / "Torlanda_eID_manual.pdf").string());
    // Only the user's manual is in the folder so far. The missing one gives this fixed text,
    // neither an empty address nor the other manual.
    EXPECT_EQ(controller.getManualPath(true), "FILE_NOT_FOUND");
    // Once the file exists the same call finds it, so the answer must be looked up anew each time.
    WriteBytes(folder / "Torlanda_eID_SDK_manual.pdf", 10);
    EXPECT_TRUE(controller.getManualPath(true).endsWith("/Torlanda_eID_SDK_manual.pdf"));
}

TEST_F(AppControllerTest, CacheSizeCountsTheCardFiles) {
    // Of these files only a.bin counts, which gives 10: b.txt has another ending, and x/c.bin lies
    // in a folder whose own name does not match.
    WriteBytes(cacheFolder / "a.bin", 10);
    WriteBytes(cacheFolder / "b.txt", 5);
    WriteBytes(cacheFolder / "x" / "c.bin", 4);
    fs::create_directory_symlink(".", cacheFolder / "loop.bin");  // never followed
    UseCacheFolder(cacheFolder);
    QueuedSpy size(&controller, &AppController::signalAppCacheSize);
    controller.getQuarnCacheSize();
    // The size is worked out on another thread and arrives by signal, so the test has to wait
    // before it looks.
    ASSERT_TRUE(size.wait());
    // Taking the signal out leaves the spy empty, so the next wait is for the second answer and
    // not satisfied by this one.
    EXPECT_EQ(size.takeFirst().at(0).toString(), "10 Bytes");

    WriteBytes(cacheFolder / "y.bin" / "c.bin", 4);  // a folder whose name matches is entered
    controller.getQuarnCacheSize();
    ASSERT_TRUE(size.wait());
    EXPECT_EQ(size.takeFirst().at(0).toString(), "14 Bytes");

    // The unit changes at each power of 1024 and the number is rounded: 1023 stays in bytes, 1536
    // / 1024 = 1.5 shows as 2 KB, and 1048576 is 1024 * 1024. The LL is needed because 5 << 40
    // does not fit in an int.
    const struct {
        qint64 bytes;
        const char* text;
    } sizes[] = {{0, "0 Bytes"}, {1023, "1023 Bytes"}, {1536, "2 KB"}, {1048576, "1 MB"}, {5LL << 40, "5 TB"}};
    for (const auto& s : sizes)
        EXPECT_EQ(AppController::formatSize(s.bytes), s.text) << s.bytes;
}

TEST_F(AppControllerTest, CacheRemovalStaysInTheCacheFolder) {
    // Both files outside have names that the removal takes inside the cache folder. If it followed
    // a link, they would go and the checks below would fail.
    const fs::path outside = fs::path(Env("HOME")) / "outside";
    WriteBytes(outside / "victim.bin", 3);
    WriteBytes(outside / ".cache.csc", 3);
    WriteBytes(cacheFolder / "a.bin", 10);
    WriteBytes(cacheFolder / ".hidden.bin", 1);
    WriteBytes(cacheFolder / ".cache.csc", 2);
    WriteBytes(cacheFolder / "keep.txt", 5);
    WriteBytes(cacheFolder / "sub" / "c.bin", 4);
    // One link to a file and one to a folder, both with matching names: each must go as a link,
    // with its target left alone.
    fs::create_symlink(outside / "victim.bin", cacheFolder / "link.bin");
    fs::create_directory_symlink(outside, cacheFolder / "outside.bin");
    UseCacheFolder(cacheFolder);

    QueuedSpy success(&controller, &AppController::signalRemoveQuarnCacheSuccess);
    QueuedSpy notReadable(&controller, &AppController::signalCacheNotReadable);
    controller.flushCache();
    ASSERT_TRUE(success.wait());
    // symlink_status looks at the link itself. A plain exists would follow it and call a link with
    // a missing target gone.
    for (const char* gone : {"a.bin", ".hidden.bin", ".cache.csc", "link.bin", "outside.bin"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(cacheFolder / gone))) << gone;
    // keep.txt stays for its ending, and sub/c.bin because the folder sub does not match, the same
    // choice the size count makes.
    for (const char* kept : {"keep.txt", "sub/c.bin"})
        EXPECT_TRUE(fs::exists(cacheFolder / kept)) << kept;
    EXPECT_TRUE(fs::exists(outside / "victim.bin")) << "a link is removed, never what it leads to";
    EXPECT_TRUE(fs::exists(outside / ".cache.csc"));
    EXPECT_EQ(notReadable.count(), 0);

    // A cache folder that is a link, or that is missing: told, and nothing removed anywhere.
    const struct {
        const char* what;
        fs::path folder;
    } unusable[] = {{"a link", fs::path(Env("HOME")) / "linked cache"}, {"missing", cacheFolder / "missing"}};
    // The linked folder leads to the files outside, so a removal that accepted it would delete
    // them.
    fs::create_directory_symlink(outside, unusable[0].folder);
    for (const auto& c : unusable) {
        SCOPED_TRACE(c.what);
        UseCacheFolder(c.folder);
        // The spy goes on counting through both rounds, so each one waits for one signal more than
        // it started with.
        const int toldBefore = notReadable.count();
        controller.flushCache();
        ASSERT_TRUE(notReadable.wait(toldBefore + 1));
        // The 1 is from the first flush, with the usable folder.
        EXPECT_EQ(success.count(), 1) << "no success";
        EXPECT_TRUE(fs::exists(outside / "victim.bin"));
        EXPECT_TRUE(fs::exists(outside / ".cache.csc"));
    }
    EXPECT_NE(LogText().find("No read permissions: QUARN cache directory!"), std::string::npos);
}

// The cache tasks run on the thread pool while the settings pages may change settings: they read
// the cache folder and write nothing, so that nothing they read before a change is written over it.
TEST_F(AppControllerTest, CacheTasksOnlyReadTheSettings) {
    UseCacheFolder(cacheFolder);
    WriteBytes(cacheFolder / "a.bin", 10);
    // What loading the settings would write: a flag that is on only in the machine's store, and
    // the autostart entry of start with the session (here gone behind the program's back).
    WriteMachineStore("[Software\\JURN\\configuretool]\nshow_picture=dword:1\n");
    // Writes the autostart entry that is removed next, and stores the value as on, so that loading
    // the settings again would bring the entry back.
    ASSERT_TRUE(settings.setStartAuto(true));
    const fs::path autostart = fs::path(Env("XDG_CONFIG_HOME")) / "autostart" / "jurn.desktop";
    // remove gives false when there was nothing to remove, so this also proves that the entry had
    // been written.
    ASSERT_TRUE(fs::remove(autostart));
    // Taken after the test's own writes. The picture flag is not in it: settings was constructed
    // before the machine's store got the flag, so loading the settings from here on would add it
    // and change this text.
    const std::string stored = UserStoreText();

    QueuedSpy size(&controller, &AppController::signalAppCacheSize);
    QueuedSpy removed(&controller, &AppController::signalRemoveQuarnCacheSuccess);
    controller.getQuarnCacheSize();
    ASSERT_TRUE(size.wait());
    EXPECT_EQ(size.at(0).at(0).toString(), "10 Bytes");
    controller.flushCache();
    ASSERT_TRUE(removed.wait());
    EXPECT_EQ(UserStoreText(), stored);
    // The second trace of a load: the entry would be back if either task had constructed a
    // GUISettings.
    EXPECT_FALSE(fs::exists(autostart));
}

}  // namespace

// A real application object (its cursor, its translators) and the SDK, as in the program.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();  // CTest lists the cases: no display, no application
    QApplication application(argc, argv);
    // Has to come before the tests run, since each fixture constructs a GUISettings, which needs
    // an initialised SDK.
    Velna::QUARN_InitSDK();
    // Kept in a variable so that the SDK is released after the last fixture is gone and the tests'
    // result is still the exit code.
    const int status = RUN_ALL_TESTS();
    Velna::QUARN_ReleaseSDK();
    return status;
}
