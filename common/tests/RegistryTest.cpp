/*
 * Exercises ReadReg and WriteReg against text store files instead of a real registry. Each test
 * first creates a SettingsSandbox, which points the store environment variables into a temporary
 * folder, then writes the user store and makes its calls. Results come back through the type,
 * buffer and size arguments, while failures are matched by error code through ExpectError. The
 * machine store is never written, so it stands for a store that does not exist.
 */
#include "common/Registry.h"

#include "common/MWException.h"
#include "common/tests/ExpectError.h"
#include "common/tests/SettingsSandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace Velna;
using JurnTest::SettingsSandbox;

namespace {

const wchar_t kKey[] = L"Software\\JURN\\general";

}  // namespace

TEST(ReadReg, ReturnsTheRegistryDataLayout) {
    SettingsSandbox sandbox;
    sandbox.WriteUserStore("[Software\\JURN\\general]\nlanguage=sz:en\nuse_pinpad=dword:-2\n");
    unsigned long type = 0;
    unsigned char data[16] = {};
    unsigned long size = sizeof data;
    // Key and value names are spelt in a different case from the store text, so this passes only
    // if lookup ignores case.
    ReadReg(HKEY_CURRENT_USER, L"software\\jurn\\GENERAL", L"Language", &type, data, &size);
    EXPECT_EQ(type, REG_SZ);
    // "en" plus its terminator is 3 UTF-16 units of 2 bytes each, hence 6.
    ASSERT_EQ(size, 6u);
    EXPECT_EQ(std::memcmp(data, "e\0n\0\0\0", 6), 0);

    // size is both input and output: it holds the buffer's capacity before a call and the data's
    // length after it, so it is set again before reuse.
    size = 4;
    ReadReg(HKEY_CURRENT_USER, kKey, L"use_pinpad", &type, data, &size);
    EXPECT_EQ(type, REG_DWORD);
    ASSERT_EQ(size, 4u);
    // -2 in two's complement is 0xFFFFFFFE, stored lowest byte first.
    EXPECT_EQ(std::memcmp(data, "\xFE\xFF\xFF\xFF", 4), 0);

    // Without a buffer only the type and the size needed are given.
    size = 0;
    ReadReg(HKEY_CURRENT_USER, kKey, L"language", &type, nullptr, &size);
    EXPECT_EQ(size, 6u);
}

TEST(ReadReg, RaisesForMissingKeysValuesAndSmallBuffers) {
    SettingsSandbox sandbox;
    sandbox.WriteUserStore("[Software\\JURN\\general]\nlanguage=sz:en\n");
    unsigned long type = 0;
    unsigned char data[4] = {};
    unsigned long size = sizeof data;
    ExpectError(
        VELNA_CONF, [&] { ReadReg(HKEY_CURRENT_USER, L"Software\\JURN\\nokey", L"x", &type, data, &size); },
        "missing key");
    // A store file that does not exist gives the same code as a missing key, whereas a missing
    // value in an existing key gives VELNA_ERR_PARAM_BAD.
    ExpectError(
        VELNA_CONF, [&] { ReadReg(HKEY_LOCAL_MACHINE, kKey, L"language", &type, data, &size); },
        "missing machine store");
    ExpectError(
        VELNA_CONF, [&] { ReadReg(HKEY_CLASSES_ROOT, kKey, L"language", &type, data, &size); }, "root without a store");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { ReadReg(HKEY_CURRENT_USER, kKey, L"novalue", &type, data, &size); },
        "missing value");
    // The 4 bytes offered cannot hold the 6 that "en" needs.
    size = 4;
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { ReadReg(HKEY_CURRENT_USER, kKey, L"language", &type, data, &size); },
        "buffer too small");
    EXPECT_EQ(size, 6u);  // what it would need
    // The parent of an existing key exists too.
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { ReadReg(HKEY_CURRENT_USER, L"Software\\JURN", L"x", &type, data, &size); },
        "value under an implicit parent key");
}

TEST(WriteReg, WritesIntoExistingKeysOnly) {
    SettingsSandbox sandbox;
    sandbox.WriteUserStore("[Software\\JURN\\general]\n");
    // 0x2A lowest byte first is 42, which the store text below shows in decimal.
    unsigned char dword[4] = {0x2A, 0, 0, 0};
    WriteReg(HKEY_CURRENT_USER, kKey, L"answer", REG_DWORD, dword, 4);
    // "fr" with its terminator, as UTF-16LE.
    unsigned char text[] = {'f', 0, 'r', 0, 0, 0};
    WriteReg(HKEY_CURRENT_USER, kKey, L"language", REG_SZ, text, sizeof text);
    EXPECT_EQ(JurnTest::ReadFileText(sandbox.UserStore()),
              "[Software\\JURN\\general]\nanswer=dword:42\nlanguage=sz:fr\n");

    unsigned char back[6] = {};
    unsigned long type = 0;
    unsigned long size = sizeof back;
    ReadReg(HKEY_CURRENT_USER, kKey, L"language", &type, back, &size);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(std::memcmp(back, text, sizeof text), 0);

    // Snapshot taken after the good writes; the three rejected ones that follow must leave the
    // file identical to it.
    const std::string before = JurnTest::ReadFileText(sandbox.UserStore());
    ExpectError(
        VELNA_CONF, [&] { WriteReg(HKEY_CURRENT_USER, L"Software\\Other", L"x", REG_DWORD, dword, 4); },
        "write into a missing key");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { WriteReg(HKEY_CURRENT_USER, kKey, L"x", REG_DWORD, dword, 2); },
        "REG_DWORD of 2 bytes");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { WriteReg(HKEY_CURRENT_USER, kKey, L"x", 3 /* binary */, dword, 4); }, "REG_BINARY");
    EXPECT_EQ(JurnTest::ReadFileText(sandbox.UserStore()), before);
    // A missing key in a missing store creates nothing at all.
    ExpectError(
        VELNA_CONF, [&] { WriteReg(HKEY_LOCAL_MACHINE, kKey, L"x", REG_DWORD, dword, 4); },
        "missing key in a missing store");
    EXPECT_FALSE(JurnTest::FileExists(sandbox.MachineStore()));
    // Not even a lock file may be left beside the store.
    EXPECT_FALSE(JurnTest::FileExists(sandbox.MachineStore() + ".lock"));
}
