/*
 * Checks CConfig's reads, writes and deletes against real store files kept in a sandbox. A read
 * that names no store tries the user's, then the machine's, then the default, passing over a value
 * that is missing, of the other type, too long or impossible to expand; a read that names a store
 * looks only there. Each test that touches the stores builds a SettingsSandbox first, because the
 * stores are found through the environment, then fills them as plain text or through CConfig
 * itself. The last test starts this program again through ChildProcess, to put several writers on
 * one user store.
 */
#include "common/Config.h"

#include "common/MWException.h"
#include "common/tests/ChildProcess.h"
#include "common/tests/ExpectError.h"
#include "common/tests/SettingsSandbox.h"

#include <gtest/gtest.h>

#include <clocale>

#include <cwchar>
#include <set>

using namespace Velna;
using JurnTest::SettingsSandbox;

namespace {

// Widens byte by byte without decoding, so it is right for ASCII only. A folder name with UTF-8
// letters has to be written out as a wide literal, as ExpandsFolderMarkers does.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The size test has to come first: the sizes are unsigned, so for a text shorter than the tail the
// start position would wrap to a huge number and compare would throw std::out_of_range.
bool EndsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// One parameter and what is expected of it. Exactly one of text and number is set, and the table
// test uses text != nullptr to tell the two kinds apart.
struct TableRow {
    const char* name;
    const CConfig::Param_Str* text;
    const CConfig::Param_Num* number;
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* textDefault;  // null: a deployment value, checked on its own
    // Used only in number rows; text rows hold 0 here and it is not looked at.
    long numberDefault;
};

// #n turns the parameter's name into the text shown by SCOPED_TRACE, so a failure inside the loop
// says which row it came from.
#define TEXT_ROW(n, s, k, d) \
    { #n, &CConfig::n, nullptr, s, k, d, 0 }
// The null text pointer is what marks the row as a number. The null textDefault therefore does not
// mean a deployment value here, as it does in a text row.
#define NUMBER_ROW(n, s, k, d) \
    { #n, nullptr, &CConfig::n, s, k, nullptr, d }

// The rows repeat section, key and default by hand instead of taking them from CConfig, so a
// change to a parameter there fails until the row is changed too.
const TableRow kTable[] = {
    TEXT_ROW(VELNA_CONFIG_PARAM_GENERAL_ACTIVATION_PORT, L"general", L"activation_port", L"443"),
    TEXT_ROW(VELNA_CONFIG_PARAM_GENERAL_ACTIVATION_SERVER, L"general", L"activation_server", nullptr),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GENERAL_BUILDNBR, L"general", L"build_number", 0),
    TEXT_ROW(VELNA_CONFIG_PARAM_GENERAL_CACHEDIR, L"general", L"cache_dirname", L"$home/.velnacache"),
    TEXT_ROW(VELNA_CONFIG_PARAM_GENERAL_QUARN_CACHEDIR, L"general", L"cache_dirname", L"$home/.jurn-ng"),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GENERAL_CARDCONNDELAY, L"general", L"card_connect_delay", 0),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GENERAL_CARDTXDELAY, L"general", L"card_transmit_delay", 3),
    TEXT_ROW(VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR, L"general", L"certs_dir", L"$home/eidstore/certs"),
    TEXT_ROW(VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR_TEST, L"general", L"certs_dir_test", L"$home/eidstore/certs_test"),
    TEXT_ROW(VELNA_CONFIG_PARAM_GENERAL_HOXAN_BASIC_AUTH, L"general", L"hoxan_basic_auth", L"default"),
    TEXT_ROW(VELNA_CONFIG_PARAM_GENERAL_HOXAN_ENDPOINT, L"general", L"hoxan_endpoint", nullptr),
    TEXT_ROW(VELNA_CONFIG_PARAM_GENERAL_HOXAN_PORT, L"general", L"hoxan_port", L"8239"),
    TEXT_ROW(VELNA_CONFIG_PARAM_GENERAL_HOXAN_SERVER, L"general", L"hoxan_server", nullptr),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GENERAL_SERVICE_TIMEOUT, L"general", L"service_timeout", 30),
    TEXT_ROW(VELNA_CONFIG_PARAM_GENERAL_INSTALLDIR, L"general", L"install_dirname", L"$home"),
    TEXT_ROW(VELNA_CONFIG_PARAM_GENERAL_LANGUAGE, L"general", L"language", L"pt"),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GENERAL_PINPAD_ENABLED, L"general", L"use_pinpad", 1),
    TEXT_ROW(VELNA_CONFIG_PARAM_LOGGING_DIRNAME, L"logging", L"log_dirname", L"$home"),
    NUMBER_ROW(VELNA_CONFIG_PARAM_LOGGING_FILENUMBER, L"logging", L"log_filenumber", 20),
    NUMBER_ROW(VELNA_CONFIG_PARAM_LOGGING_FILESIZE, L"logging", L"log_filesize", 1048576),
    NUMBER_ROW(VELNA_CONFIG_PARAM_LOGGING_GROUP, L"logging", L"log_group_in_new_file", 0),
    TEXT_ROW(VELNA_CONFIG_PARAM_LOGGING_LEVEL, L"logging", L"log_level", L"error"),
    TEXT_ROW(VELNA_CONFIG_PARAM_LOGGING_PREFIX, L"logging", L"log_prefix", L".JURN"),
    TEXT_ROW(VELNA_CONFIG_PARAM_CRL_CACHEDIR, L"crl", L"crl_cachedir", L"$common/crl"),
    TEXT_ROW(VELNA_CONFIG_PARAM_CRL_CACHEFILE, L"crl", L"crl_cachefile", L".cache.cdc"),
    NUMBER_ROW(VELNA_CONFIG_PARAM_CRL_TIMEOUT, L"crl", L"crl_download_timeout", 300),
    TEXT_ROW(VELNA_CONFIG_PARAM_CRL_LOCKFILE, L"crl", L"crl_lockfile", L".crllock.flg"),
    NUMBER_ROW(VELNA_CONFIG_PARAM_CRL_SERVDOWNLOADNR, L"crl", L"crl_service_download_nr", 3),
    NUMBER_ROW(VELNA_CONFIG_PARAM_CERTVALID_ALLOWTESTC, L"certificatevalidation", L"cert_allow_testcard", 0),
    NUMBER_ROW(VELNA_CONFIG_PARAM_CERTVALID_CRL, L"certificatevalidation", L"cert_validation_crl", 0),
    NUMBER_ROW(VELNA_CONFIG_PARAM_CERTVALID_OCSP, L"certificatevalidation", L"cert_validation_ocsp", 0),
    NUMBER_ROW(VELNA_CONFIG_PARAM_CERTCACHE_LINENUMB, L"certificatecache", L"cert_cache_linenumb", 25),
    NUMBER_ROW(VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY, L"certificatecache", L"cert_cache_validity", 30),
    NUMBER_ROW(VELNA_CONFIG_PARAM_CERTCACHE_WAITDELAY, L"certificatecache", L"cert_cache_waitdelay", 30),
    TEXT_ROW(VELNA_CONFIG_PARAM_CERTCACHE_CACHEFILE, L"certificatecache", L"cert_cachefile",
             L"$home/.jurn-ng/.cache.csc"),
    NUMBER_ROW(VELNA_CONFIG_PARAM_PROXY_CONNECT_TIMEOUT, L"proxy", L"connect_timeout", 5),
    TEXT_ROW(VELNA_CONFIG_PARAM_PROXY_HOST, L"proxy", L"proxy_host", L""),
    TEXT_ROW(VELNA_CONFIG_PARAM_PROXY_PACFILE, L"proxy", L"proxy_pacfile", L""),
    TEXT_ROW(VELNA_CONFIG_PARAM_PROXY_PWD, L"proxy", L"proxy_password", L""),
    NUMBER_ROW(VELNA_CONFIG_PARAM_PROXY_PORT, L"proxy", L"proxy_port", 0),
    TEXT_ROW(VELNA_CONFIG_PARAM_PROXY_USERNAME, L"proxy", L"proxy_username", L""),
    NUMBER_ROW(VELNA_CONFIG_PARAM_PROXY_USE_SYSTEM, L"proxy", L"use_system_proxy", 0),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_AUTOCARDREAD, L"configuretool", L"automatic_cardreading", 1),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_CARDREADNUMB, L"configuretool", L"cardreader", -1),
    TEXT_ROW(VELNA_CONFIG_PARAM_GUITOOL_FILESAVE, L"configuretool", L"default_save_path", L""),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_GRAPHICSACCEL, L"configuretool", L"graphics_accelaration", 1),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_SHOWSTARTUPHELP, L"configuretool", L"not_show_startup_help", 0),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_REGCERTIF, L"configuretool", L"registrate_certificate", 1),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_REMOVECERTIF, L"configuretool", L"remove_certificate", 0),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_SHOWANIMATIONS, L"configuretool", L"show_animations", 0),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_SHOWNOTIFICATION, L"configuretool", L"show_notification", 1),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_SHOWPIC, L"configuretool", L"show_picture", 0),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_SHOWTBAR, L"configuretool", L"show_toolbar", 1),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_STARTUPDATE, L"configuretool", L"start_autoupdate", 1),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_STARTMINI, L"configuretool", L"start_minimized", 0),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_STARTWIN, L"configuretool", L"start_with_windows", 0),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_USECUSTOMSIGN, L"configuretool", L"use_custom_sign", 0),
    NUMBER_ROW(VELNA_CONFIG_PARAM_GUITOOL_VIRTUALKBD, L"configuretool", L"use_virtual_keypad", 0),
    NUMBER_ROW(VELNA_CONFIG_PARAM_XSIGN_ONLINE, L"xsign", L"online", 1),
    NUMBER_ROW(VELNA_CONFIG_PARAM_XSIGN_TIMEOUT, L"xsign", L"timeout", 30),
    TEXT_ROW(VELNA_CONFIG_PARAM_XSIGN_TSAURL, L"xsign", L"tsa_url", L""),
    TEXT_ROW(VELNA_CONFIG_PARAM_XSIGN_WORKINGDIR, L"xsign", L"working_dir", L""),
    TEXT_ROW(VELNA_CONFIG_PARAM_AUTOUPDATES_URL, L"autoupdates", L"serverurl", nullptr),
    TEXT_ROW(VELNA_CONFIG_PARAM_AUTOUPDATES_VERIFY_URL, L"autoupdates", L"serververifyurl", nullptr),
};

}  // namespace

// Compares the declared section, key and default of each row, then reads the parameter from empty
// stores, which shows that the read really falls through to that default.
TEST(ConfigTable, EveryParameterHasItsSectionKeyAndDefault) {
    SettingsSandbox sandbox;
    const std::wstring home = Wide(sandbox.DataHome());
    // The count is pinned so that a row cannot drop out unnoticed. Adding a parameter means
    // raising both this number and the count of distinct names below.
    ASSERT_EQ(std::size(kTable), 64u);
    std::set<std::wstring> names;
    for (const TableRow& row : kTable) {
        SCOPED_TRACE(row.name);
        if (row.text != nullptr) {
            EXPECT_STREQ(row.text->csSection, row.section);
            EXPECT_STREQ(row.text->csKey, row.key);
            // A deployment value skips only this comparison; its section, its key and its read
            // from empty stores are still checked.
            if (row.textDefault != nullptr) {
                EXPECT_STREQ(row.text->csDefault, row.textDefault);
            }
            // Nothing stored: the default, with its folder marker replaced.
            std::wstring expected = row.text->csDefault;
            // rfind with position 0 can match only at the start, so this is a prefix test. For
            // "$common/crl" the seven characters of the marker are cut off and the result is the
            // data folder plus "/jurn/crl".
            if (expected.rfind(L"$home", 0) == 0)
                expected = home + expected.substr(5);
            else if (expected.rfind(L"$common", 0) == 0)
                expected = home + L"/jurn" + expected.substr(7);
            // The expected text comes from the parameter's own csDefault, so this also works for
            // the rows whose default is not in the table.
            EXPECT_EQ(CConfig::GetString(*row.text), expected);
        } else {
            EXPECT_STREQ(row.number->csSection, row.section);
            EXPECT_STREQ(row.number->csKey, row.key);
            EXPECT_EQ(row.number->lDefault, row.numberDefault);
            EXPECT_EQ(CConfig::GetLong(*row.number), row.numberDefault);
        }
        // Section and key together identify a stored value, so two parameters with the same pair
        // collapse into one entry of the set.
        names.insert(std::wstring(row.section) + L"/" + row.key);
    }
    // Only the two cache folders share one stored value.
    EXPECT_EQ(names.size(), 63u);

    // Deployment values: their shape is fixed, the hosts are not.
    EXPECT_NE(std::wcslen(CConfig::VELNA_CONFIG_PARAM_GENERAL_ACTIVATION_SERVER.csDefault), 0u);
    EXPECT_NE(std::wcslen(CConfig::VELNA_CONFIG_PARAM_GENERAL_HOXAN_SERVER.csDefault), 0u);
    const std::wstring endpoint = CConfig::VELNA_CONFIG_PARAM_GENERAL_HOXAN_ENDPOINT.csDefault;
    // A result of 0 means that the text starts with "/t/"; with position 0, rfind gives npos for a
    // match further in.
    EXPECT_EQ(endpoint.rfind(L"/t/", 0), 0u);
    EXPECT_TRUE(EndsWith(endpoint, L"/middleware/1.0.0/_postm_service"));
    const std::wstring updates = CConfig::VELNA_CONFIG_PARAM_AUTOUPDATES_URL.csDefault;
    const std::wstring verify = CConfig::VELNA_CONFIG_PARAM_AUTOUPDATES_VERIFY_URL.csDefault;
    EXPECT_EQ(updates.rfind(L"https://", 0), 0u);
    EXPECT_TRUE(EndsWith(updates, L"/documents/"));
    // The verify address has to be the update address with a fixed tail, so changing the one
    // without the other fails here.
    EXPECT_EQ(verify, updates + L"10179/11461/");
}

// Fills the stores from the back of the search order to the front: first nothing, then the machine
// store, then the user store on top, with the same two parameters read at each stage.
TEST(Config, ReadsUserThenMachineThenDefault) {
    SettingsSandbox sandbox;
    const auto& dirname = CConfig::VELNA_CONFIG_PARAM_LOGGING_DIRNAME;
    const auto& count = CConfig::VELNA_CONFIG_PARAM_LOGGING_FILENUMBER;
    EXPECT_EQ(CConfig::GetString(dirname), Wide(sandbox.DataHome()));
    EXPECT_EQ(CConfig::GetLong(CConfig::VELNA_CONFIG_PARAM_GUITOOL_CARDREADNUMB), -1);

    // Section headers hold the full key path, and each value carries its type as a prefix, sz for
    // text and dword for a number. Numbers are decimal: dword:65 is read as 65 in a later test.
    sandbox.WriteMachineStore("[Software\\JURN\\logging]\nlog_dirname=sz:/var/log/jurn\nlog_filenumber=dword:7\n");
    EXPECT_EQ(CConfig::GetString(dirname), L"/var/log/jurn");
    EXPECT_EQ(CConfig::GetLong(count), 7);

    CConfig::SetString(CConfig::USER, dirname, L"/home/x/logs");
    CConfig::SetLong(CConfig::USER, count, -1);
    EXPECT_EQ(CConfig::GetString(dirname), L"/home/x/logs");
    // The store keeps 32 bits, so -1 must come back as -1 and not as 4294967295 where long has 64
    // bits.
    EXPECT_EQ(CConfig::GetLong(count), -1);  // 32 bits, sign-extended
    // Naming the store bypasses the user's value, which is still there and would win in a read
    // without a store.
    EXPECT_EQ(CConfig::GetString(CConfig::MACHINE, dirname), L"/var/log/jurn");
    EXPECT_EQ(CConfig::GetLong(CConfig::MACHINE, count), 7);

    // A stored value serves both cache-folder parameters.
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_GENERAL_CACHEDIR, L"/c");
    // Only CACHEDIR was written. Both parameters have the same section and key and differ just in
    // their defaults, so the second one now reads "/c" too.
    EXPECT_EQ(CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_GENERAL_QUARN_CACHEDIR), L"/c");
}

// Two failures are told apart: VELNA_CONF when the section's key is not in the store,
// VELNA_ERR_PARAM_BAD when the key is there but the value is not. A read through both stores ends
// with the machine store's error, since that one is tried last.
TEST(Config, ReadsWithoutDefaultRaiseTheMachineStoresError) {
    SettingsSandbox sandbox;
    ExpectError(
        VELNA_CONF, [] { CConfig::GetString(L"language", L"general"); }, "text, no store has the key");
    ExpectError(
        VELNA_CONF, [] { CConfig::GetLong(L"use_pinpad", L"general"); }, "number, no store has the key");
    // This creates the "general" key in the machine store without a "language" value, which
    // changes the error of the same read from VELNA_CONF to VELNA_ERR_PARAM_BAD.
    sandbox.WriteMachineStore("[Software\\JURN\\general]\nother=sz:x\n");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [] { CConfig::GetString(L"language", L"general"); },
        "text, machine key without the value");
    // The user store still has no "general" key; the machine store's new key does not help a read
    // that names the user store.
    ExpectError(
        VELNA_CONF, [] { CConfig::GetLong(CConfig::USER, L"use_pinpad", L"general"); }, "number, user key missing");
    // With a default given, the same missing key is no error.
    EXPECT_EQ(CConfig::GetLong(CConfig::USER, L"use_pinpad", L"general", 9), 9);
    EXPECT_EQ(CConfig::GetString(CConfig::MACHINE, L"other", L"general"), L"x");
    // The false turns off marker expansion, so "$home/d" comes back as it was passed in.
    EXPECT_EQ(CConfig::GetString(CConfig::USER, L"other", L"general", L"$home/d", false), L"$home/d");
}

// A value stored with the other type is unreadable, as a missing one is: a number is never made of
// a text's bytes ("sz:5" was read as 53) nor a text of a number's.
TEST(Config, AValueOfTheOtherTypeIsUnreadable) {
    SettingsSandbox sandbox;
    // The section "t" belongs to no table parameter, so the results below depend only on the
    // stored values and the defaults passed in. The 300 digits exceed what a text may hold, so
    // that value is unreadable as either type.
    sandbox.WriteUserStore("[Software\\JURN\\t]\none=sz:A\nfive=sz:5\nthirty=sz:30\nempty=sz:\nlong=sz:" +
                           std::string(300, '7') + "\nnumber=dword:65\nzero=dword:0\n");
    // The two sentinels, -2 and "default", appear nowhere in the store, so getting one back proves
    // that the default was used and not a converted value.
    const struct {
        const wchar_t* key;
        long asNumber;  // -2: unreadable as a number
        const wchar_t* asText;
    } cases[] = {
        {L"one", -2, L"A"},          {L"five", -2, L"5"},       {L"thirty", -2, L"30"},
        {L"empty", -2, L""},         {L"long", -2, L"default"},  // too long for a text as well
        {L"number", 65, L"default"}, {L"zero", 0, L"default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Wide("") + c.key);
        EXPECT_EQ(CConfig::GetLong(c.key, L"t", -2), c.asNumber);
        EXPECT_EQ(CConfig::GetString(c.key, L"t", L"default", false), c.asText);
        // Naming the user store must give the same answer, so the type check does not depend on
        // the search through both stores.
        EXPECT_EQ(CConfig::GetLong(CConfig::USER, c.key, L"t", -2), c.asNumber);
    }
    // Without a default the wrong type raises the same code as a value missing from an existing
    // key.
    ExpectError(
        VELNA_ERR_PARAM_BAD, [] { CConfig::GetLong(CConfig::USER, L"five", L"t"); }, "number read from a text");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [] { CConfig::GetString(CConfig::USER, L"number", L"t"); }, "text read from a number");

    // The table's parameters: the default, or the machine's value of the right type.
    const auto& timeout = CConfig::VELNA_CONFIG_PARAM_GENERAL_SERVICE_TIMEOUT;
    const auto& language = CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE;
    sandbox.WriteUserStore("[Software\\JURN\\general]\nservice_timeout=sz:5\nlanguage=dword:1\n");
    // The user's text is passed over and the machine store is still empty, so the parameter's own
    // default of 30 is used.
    EXPECT_EQ(CConfig::GetLong(timeout), 30);
    EXPECT_EQ(CConfig::GetString(language), L"pt");
    sandbox.WriteMachineStore("[Software\\JURN\\general]\nservice_timeout=dword:45\nlanguage=sz:fr\n");
    // The unusable user values are still in place; they do not block the search, which goes on to
    // the machine's values.
    EXPECT_EQ(CConfig::GetLong(timeout), 45);
    EXPECT_EQ(CConfig::GetString(language), L"fr");
}

// The limit counts UTF-16 code units, not bytes or characters, so both sides of it are tried with
// ASCII and with characters that take two units.
TEST(Config, TextsLongerThan255UnitsAreUnreadable) {
    SettingsSandbox sandbox;
    const std::string fits(255, 'a');
    // U+1F600 takes two UTF-16 code units, so 128 of them do not fit.
    std::string astral;
    // 128 characters of two units each make 256 units, one over the limit, although the count of
    // characters is far below it.
    for (int i = 0; i < 128; ++i)
        astral += "\xF0\x9F\x98\x80";
    sandbox.WriteUserStore("[Software\\JURN\\general]\nlanguage=sz:" + std::string(256, 'u') + "\nfits=sz:" + fits +
                           "\nastral=sz:" + astral + "\n");
    sandbox.WriteMachineStore("[Software\\JURN\\general]\nlanguage=sz:fr\n");
    // The user's 256-unit text is skipped like a missing value and the machine's "fr" is used.
    EXPECT_EQ(CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE), L"fr");
    EXPECT_EQ(CConfig::GetString(L"fits", L"general", L"", false), Wide(fits));
    EXPECT_EQ(CConfig::GetString(L"astral", L"general", L"none", false), L"none");
    // Naming the user store leaves nothing to fall back on, so the text that is too long raises an
    // error.
    ExpectError(
        VELNA_ERR_PARAM_BAD, [] { CConfig::GetString(CConfig::USER, L"language", L"general"); },
        "user text over 255 units");
}

// What a read could not take back is not saved: the write says so, naming the file and why, rather
// than return as if the text were kept while every read gives the default.
TEST(Config, TextsThatCouldNotBeReadBackAreNotSaved) {
    SettingsSandbox sandbox;
    // The longest text that may be saved; the read that follows proves that writing and reading
    // agree on the limit.
    const std::wstring fits(255, L'a');
    CConfig::SetString(CConfig::USER, L"fits", L"general", fits);
    EXPECT_EQ(CConfig::GetString(L"fits", L"general", L"", false), fits);
    // Taken after the successful write, so that the comparison at the end covers a store that
    // already has content.
    const std::string before = JurnTest::ReadFileText(sandbox.UserStore());
    // Both texts come to 256 units: 256 characters of one unit, and 128 of two.
    for (const std::wstring& text : {std::wstring(256, L'u'), std::wstring(128, L'\U0001F600')}) {
        try {
            CConfig::SetString(CConfig::USER, L"long", L"general", text);
            // Without this a write that raised nothing would pass, because the checks sit in the
            // catch block.
            ADD_FAILURE() << "saved a text of " << text.size() << " characters";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.GetError(), VELNA_CONF);
            EXPECT_EQ(e.GetPath(), sandbox.UserStore());
            EXPECT_EQ(e.GetCause(), "a text longer than a setting holds, 255 UTF-16 code units");
        }
    }
    // A refused write must leave the file byte for byte as it was, not merely without the new
    // value.
    EXPECT_EQ(JurnTest::ReadFileText(sandbox.UserStore()), before);
}

// Uses XDG_DATA_HOME and HOME as the inputs and changes them between reads. The expected results
// change at once, so the folder must be worked out on each read and not remembered.
TEST(Config, ExpandsFolderMarkers) {
    SettingsSandbox sandbox;
    const std::wstring data = Wide(sandbox.DataHome());
    const std::wstring home = Wide(sandbox.dir / "home");
    // No store holds "x" in "none", so the read returns the text passed as its default, and the
    // final true asks for its markers to be replaced.
    auto expand = [](const std::wstring& text) { return CConfig::GetString(L"x", L"none", text, true); };

    EXPECT_EQ(expand(L"$home/.jurn-ng"), data + L"/.jurn-ng");
    // The marker need not be followed by a slash: "$homework" is "$home" plus "work", and no
    // separator is put in between.
    EXPECT_EQ(expand(L"$homework"), data + L"work");  // the rest is appended as it is
    EXPECT_EQ(expand(L"$common/crl"), data + L"/jurn/crl");
    // Markers are matched with letter case, and only at the very start of the text; otherwise the
    // text is returned unchanged.
    EXPECT_EQ(expand(L"$HOME/x"), L"$HOME/x");
    EXPECT_EQ(expand(L"$other"), L"$other");
    EXPECT_EQ(expand(L"a$home"), L"a$home");

    // Without XDG_DATA_HOME (or with a relative one) the folder is under HOME.
    sandbox.env.Set("XDG_DATA_HOME", "relative/share");
    EXPECT_EQ(expand(L"$home"), home + L"/.local/share");
    sandbox.env.Unset("XDG_DATA_HOME");
    EXPECT_EQ(expand(L"$home"), home + L"/.local/share");
    // Folder names are UTF-8.
    sandbox.env.Set("XDG_DATA_HOME", "/srv/J\xC3\xB5\xC3\xA3o");
    EXPECT_EQ(expand(L"$home/x"), L"/srv/J\u00F5\u00E3o/x");
    // A folder inside the system's settings folder (a service account) gives the all-users one.
    sandbox.env.Set("XDG_DATA_HOME", "/etc/jurn/service");
    // The data folder is /etc/jurn/service here, so "$common" does not become that folder plus
    // "/jurn" as it did above.
    EXPECT_EQ(expand(L"$common/crl"), L"/var/lib/jurn/crl");
    sandbox.env.Set("XDG_DATA_HOME", "/etc/jurnal");
    EXPECT_EQ(expand(L"$home"), L"/etc/jurnal");
}

// Follows one stored value, "$install/bin", while the install folder it depends on is missing,
// then comes from the machine, then from the user, and finally refers to itself.
TEST(Config, ExpandsInstallFromTheStoredInstallFolder) {
    SettingsSandbox sandbox;
    const auto& language = CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE;
    // No install folder anywhere: a stored "$install" value is skipped, an ad-hoc default raises.
    sandbox.WriteUserStore("[Software\\JURN\\general]\nlanguage=sz:$install/bin\n");
    // The default "$home" of the install folder parameter does not count as an install folder
    // here. If it did, this would give the data folder plus "/bin" and not "pt".
    EXPECT_EQ(CConfig::GetString(language), L"pt");
    sandbox.WriteMachineStore("[Software\\JURN\\general]\nlanguage=sz:en\n");
    EXPECT_EQ(CConfig::GetString(language), L"en");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [] { CConfig::GetString(L"x", L"none", L"$install/bin", true); },
        "ad-hoc $install default, no install folder");

    sandbox.WriteMachineStore("[Software\\JURN\\general]\ninstall_dirname=sz:/opt/jurn\n");
    // WriteMachineStore replaced the machine's "en", but the user's "$install/bin" was there all
    // along and can now be expanded.
    EXPECT_EQ(CConfig::GetString(language), L"/opt/jurn/bin");
    // The install folder is expanded in its turn; the user store's comes first.
    CConfig::SetString(CConfig::USER, L"install_dirname", L"general", L"$home/app");
    // Two expansions in a row: "$install/bin" becomes "$home/app/bin", and "$home" then becomes
    // the data folder.
    EXPECT_EQ(CConfig::GetString(language), Wide(sandbox.DataHome()) + L"/app/bin");
    // One that refers to itself is unreadable: the machine store's is used.
    CConfig::SetString(CConfig::USER, L"install_dirname", L"general", L"$install/loop");
    EXPECT_EQ(CConfig::GetString(language), L"/opt/jurn/bin");
    // Reading the install folder itself follows the same rule: the user's self-reference is passed
    // over and the machine's value is returned.
    EXPECT_EQ(CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_GENERAL_INSTALLDIR), L"/opt/jurn");
    sandbox.WriteMachineStore("[Software\\JURN\\general]\ninstall_dirname=sz:$install\n");
    // Both stores now hold a self-reference, so the parameter falls to its own default, "$home".
    EXPECT_EQ(CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_GENERAL_INSTALLDIR), Wide(sandbox.DataHome()));
    // With no usable install folder stored, "$install/bin" is unreadable again and the language
    // returns to "pt".
    EXPECT_EQ(CConfig::GetString(language), L"pt");
}

TEST(Config, InstallFolderNamesMatchAsTheStoreMatchesThem) {
    // Whether a value is the install folder itself is decided by the store's own name matching:
    // ASCII letter case does not count, any other difference does, whatever the locale says.
    SettingsSandbox sandbox;
    // Copied into a string, because a later setlocale call may overwrite the text that the
    // returned pointer leads to.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    // The locale belongs to the whole process, so it is put back below. It has to be a UTF-8 one
    // for the C library to lower-case letters outside ASCII.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    // The user store writes both section and name in capitals. The second name begins with U+0130
    // in UTF-8, so it resembles the install folder's name without being equal to it.
    sandbox.WriteUserStore(
        "[Software\\JURN\\GENERAL]\nINSTALL_DIRNAME=sz:$install/loop\n"
        "\xC4\xB0nstall_dirname=sz:$install/sub\n");
    sandbox.WriteMachineStore("[Software\\JURN\\general]\ninstall_dirname=sz:/opt/jurn\n");
    const std::wstring installFolder = CConfig::GetString(L"install_dirname", L"general", L"none", true);
    // U+0130 lower-cases to 'i' in the C library, but the store keeps it a name of its own.
    const std::wstring other = CConfig::GetString(L"\u0130nstall_dirname", L"General", L"none", true);
    // Both reads have run under the changed locale by now; only their results are compared
    // afterwards.
    std::setlocale(LC_CTYPE, previous.c_str());
    // INSTALL_DIRNAME counts as the install folder, so its "$install" is a self-reference and the
    // machine's value is used.
    EXPECT_EQ(installFolder, L"/opt/jurn");
    // The other name is an ordinary value, so its "$install" is expanded: the user's install
    // folder is unusable, the machine's gives "/opt/jurn", and "/sub" follows.
    EXPECT_EQ(other, L"/opt/jurn/sub");
}

// Covers the write side: the form of a saved value, texts that need care, the file's mode, and the
// errors of deletes and of names that cannot be stored.
TEST(Config, WritesAndDeletes) {
    SettingsSandbox sandbox;
    CConfig::SetLong(CConfig::USER, L"timeout", L"xsign", 45);
    EXPECT_EQ(CConfig::GetLong(CConfig::VELNA_CONFIG_PARAM_XSIGN_TIMEOUT), 45);
    // Looks at the file's text itself, since a read through CConfig could not show a change of
    // format that writing and reading share.
    EXPECT_NE(JurnTest::ReadFileText(sandbox.UserStore()).find("[Software\\JURN\\xsign]\ntimeout=dword:45\n"),
              std::string::npos);

    // A value takes one line in the store, so a line break inside it has to survive the round
    // trip, as does a letter outside ASCII.
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PWD, L"p\u00E4ss\nword");
    EXPECT_EQ(CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_PROXY_PWD), L"p\u00E4ss\nword");
    // Only the owner may read or write the user store, which can hold values such as this proxy
    // password.
    EXPECT_EQ(JurnTest::FileMode(sandbox.UserStore()), 0600);

    CConfig::DelString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PWD);
    EXPECT_EQ(CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_PROXY_PWD), L"");
    // The second delete finds the key but no value. The code differs from the one for a missing
    // key below, so the key outlives its last value.
    ExpectError(
        VELNA_ERR_PARAM_BAD, [] { CConfig::DelString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PWD); },
        "delete a missing value");
    ExpectError(
        VELNA_CONF, [] { CConfig::DelLong(CConfig::USER, L"k", L"nosection"); }, "delete in a missing key");
    CConfig::DelLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_XSIGN_TIMEOUT);
    EXPECT_EQ(CConfig::GetLong(CConfig::VELNA_CONFIG_PARAM_XSIGN_TIMEOUT), 30);

    // A key path over 259 characters cannot be opened.
    const std::wstring longSection(259 - 14 + 1, L's');
    ExpectError(
        VELNA_CONF, [&] { CConfig::SetLong(CConfig::USER, L"k", longSection, 1); }, "key path over 259 characters");
    // One character less gives 245 + 14 = 259, the longest path that is accepted.
    CConfig::SetLong(CConfig::USER, L"k", longSection.substr(1), 1);
    EXPECT_EQ(CConfig::GetLong(L"k", longSection.substr(1)), 1);
    // A name the store cannot hold is a setting that cannot be saved, of either type.
    ExpectError(
        VELNA_CONF, [] { CConfig::SetString(CConfig::USER, L"a=b", L"s", L"v"); },
        "text under a name the store cannot hold");
    ExpectError(
        VELNA_CONF, [] { CConfig::SetLong(CConfig::USER, L"a=b", L"s", 1); },
        "number under a name the store cannot hold");
}

// A read that names no store treats a damaged file like one without the value. A read or write
// that names it fails, because writing on would mean saving a file that could not be parsed.
TEST(Config, CorruptStoreIsSkippedOnReadAndRefusedOnWrite) {
    SettingsSandbox sandbox;
    const std::string damaged = "[Software\\JURN\\general]\nlanguage=sz:en\nlanguage=sz:fr\n";
    sandbox.WriteUserStore(damaged);
    sandbox.WriteMachineStore("[Software\\JURN\\general]\nlanguage=sz:es\n");
    EXPECT_EQ(CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE), L"es");
    ExpectError(
        VELNA_CONF, [] { CConfig::GetString(CConfig::USER, L"language", L"general"); }, "read of a corrupt store");
    ExpectError(
        VELNA_CONF, [] { CConfig::SetString(CConfig::USER, L"language", L"general", L"de"); },
        "text write to a corrupt store");
    ExpectError(
        VELNA_CONF, [] { CConfig::SetLong(CConfig::USER, L"n", L"general", 1); }, "number write to a corrupt store");
    // The refusal names the file and what is wrong with it.
    try {
        // The same write as before, repeated because this time the path and the cause are checked
        // as well as the code.
        CConfig::SetLong(CConfig::USER, L"n", L"general", 1);
        ADD_FAILURE() << "written";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetPath(), sandbox.UserStore());
        EXPECT_EQ(e.GetCause(), "line 3: the value appears twice in its key");
    }
    // None of the refused writes may have touched the file, so its owner can still repair it by
    // hand.
    EXPECT_EQ(JurnTest::ReadFileText(sandbox.UserStore()), damaged);
}

TEST(Config, HandEditedStoreWithByteOrderMarkAndIndentsIsReadAndWritten) {
    SettingsSandbox sandbox;
    // The file starts with the three bytes of the UTF-8 byte order mark, directly before the first
    // section header, as some editors leave it.
    sandbox.WriteUserStore("\xEF\xBB\xBF[Software\\JURN\\general]\n    language=sz:fr\n");
    EXPECT_EQ(CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE), L"fr");
    // The write goes to another section, so the last check shows that the hand-written setting is
    // carried over into the saved file.
    CConfig::SetLong(CConfig::USER, L"timeout", L"xsign", 45);
    EXPECT_EQ(CConfig::GetLong(CConfig::VELNA_CONFIG_PARAM_XSIGN_TIMEOUT), 45);
    EXPECT_EQ(CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE), L"fr");
}

// The functions and the public variable share one flag. No sandbox resets it, so the test has to
// leave it false for the tests that run after it in this process.
TEST(Config, TestModeIsAProcessFlag) {
    EXPECT_FALSE(CConfig::isTestModeEnabled());
    CConfig::SetTestMode(true);
    EXPECT_TRUE(CConfig::bTestModeEnabled);
    CConfig::bTestModeEnabled = false;
    EXPECT_FALSE(CConfig::isTestModeEnabled());
}

namespace {

// args: writer id, number of settings to write. The stores come from the environment.
int ConfigWriterRole(const JurnTest::ChildArgs& args) {
    // args.at throws when an argument is missing, where operator[] would be undefined behaviour.
    // The writer id is part of each name, so the children write different settings in one shared
    // section.
    for (int i = 0; i < std::stoi(args.at(1)); ++i)
        CConfig::SetLong(CConfig::USER, Wide("w" + args.at(0) + "_" + std::to_string(i)), L"shared", i);
    return 0;
}

// Its constructor runs before main. The child is this same program, so the role is registered
// there as well by the time it is asked for.
JurnTest::ChildRoleRegistration configWriter("config-writer", ConfigWriterRole);

}  // namespace

// Three processes add 20 settings each to one file. A save has to keep what the others wrote
// since; one made from an outdated copy of the file would drop their settings.
TEST(Config, SeveralProcessesWritingLoseNoSetting) {
    SettingsSandbox sandbox;
    std::vector<JurnTest::ChildArgs> writers;
    for (int w = 0; w < 3; ++w)
        writers.push_back({std::to_string(w), "20"});
    // RunChildren waits for all the children, so the store is complete when it is read below. A
    // failed child ends the test, since missing settings would then prove nothing.
    ASSERT_EQ(JurnTest::RunChildren("config-writer", writers), 0);
    // The values written are 0 to 19, so the default of -1 can only mean that a setting was lost.
    for (int w = 0; w < 3; ++w)
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(CConfig::GetLong(Wide("w" + std::to_string(w) + "_" + std::to_string(i)), L"shared", -1), i);
}
