// The module's frame without a card service: the function table, the choice of lock, start and
// end, the functions the module does not offer, and the module log.
#include "pkcs11/Cryptoki.h"
#include "pkcs11/P11Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace jurn_p11;

namespace {

// XDG_DATA_HOME must be set before a test runs: getenv gives null for a missing variable, and a
// std::string can't be built from null.
std::string LogPath() { return std::string(std::getenv("XDG_DATA_HOME")) + "/.quarn-pkcs11.log"; }

// Reads the whole file afresh on each call. A file that can't be opened gives an empty string
// rather than an error, so a missing log shows up only in the comparisons that follow.
std::string ReadLog() {
    std::ifstream in(LogPath());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Uses EXPECT because the ASSERT macros return without a value and so can't stand in a function
// with a result. After a failure the caller may therefore get null.
CK_FUNCTION_LIST_PTR Functions() {
    CK_FUNCTION_LIST_PTR list = nullptr;
    EXPECT_EQ(CKR_OK, C_GetFunctionList(&list));
    return list;
}

// Mutex callbacks that count their calls.
struct tMutexCalls {
    // The counters tell how often each callback ran, and the string in which order: L for lock, U
    // for unlock, D for destroy. Creation adds no letter.
    int create = 0, destroy = 0, lock = 0, unlock = 0;
    std::string order;
};
// Global because the callbacks receive at most the mutex handle, so there is no argument through
// which a test could pass its own counters.
tMutexCalls g_calls;
// Only the address matters: it is the handle given out by CountCreate, and the value is never
// read.
int g_mutex;
CK_RV CountCreate(CK_VOID_PTR_PTR mutex) {
    g_calls.create++;
    *mutex = &g_mutex;
    return CKR_OK;
}
CK_RV CountDestroy(CK_VOID_PTR mutex) {
    g_calls.destroy++;
    g_calls.order += "D";
    // The one callback that checks its handle. Lock and unlock accept whatever they are given.
    return mutex == &g_mutex ? CKR_OK : CKR_MUTEX_BAD;
}
CK_RV CountLock(CK_VOID_PTR) {
    g_calls.lock++;
    g_calls.order += "L";
    return CKR_OK;
}
CK_RV CountUnlock(CK_VOID_PTR) {
    g_calls.unlock++;
    g_calls.order += "U";
    return CKR_OK;
}

class FrameTest : public ::testing::Test {
protected:
    // The counters outlive each test, so they start again from zero here.
    void SetUp() override { g_calls = tMutexCalls(); }
    // Ends the module even when an ASSERT left the test early, so the next test starts
    // uninitialised. The result is ignored because a test that has already finalized gets
    // CKR_CRYPTOKI_NOT_INITIALIZED here.
    void TearDown() override { C_Finalize(nullptr); }
};

// Separates what a caller may ask before C_Initialize (the function table and C_GetInfo) from the
// calls that need a started module.
TEST_F(FrameTest, TableAndInformationBeforeInitialize) {
    CK_FUNCTION_LIST_PTR list = Functions();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(2, list->version.major);
    EXPECT_EQ(11, list->version.minor);
    EXPECT_EQ(CKR_ARGUMENTS_BAD, C_GetFunctionList(nullptr));
    CK_INFO info;
    ASSERT_EQ(CKR_OK, list->C_GetInfo(&info));
    // The text fields have a fixed width of 32 characters, filled with blanks and without a
    // closing zero. The string is therefore built with sizeof, and the 27 characters of this name
    // are followed by 5 blanks.
    EXPECT_EQ(std::string("HOXAN - Governo de Torlanda     "),
              std::string(reinterpret_cast<char*>(info.manufacturerID), sizeof(info.manufacturerID)));
    EXPECT_EQ(std::string("Torlanda eID PKCS#11 interface  "),
              std::string(reinterpret_cast<char*>(info.libraryDescription), sizeof(info.libraryDescription)));
    EXPECT_EQ(2, info.cryptokiVersion.major);
    EXPECT_EQ(11, info.cryptokiVersion.minor);
    EXPECT_EQ(CKR_ARGUMENTS_BAD, list->C_GetInfo(nullptr));

    // Real output variables, so that the calls below are refused for the missing start and not for
    // a null pointer.
    CK_ULONG count = 0;
    CK_SLOT_ID slot = 0;
    CK_SLOT_INFO slotInfo;
    CK_MECHANISM_INFO mechInfo;
    EXPECT_EQ(CKR_CRYPTOKI_NOT_INITIALIZED, list->C_Finalize(nullptr));
    EXPECT_EQ(CKR_CRYPTOKI_NOT_INITIALIZED, list->C_GetSlotList(CK_FALSE, nullptr, &count));
    EXPECT_EQ(CKR_CRYPTOKI_NOT_INITIALIZED, list->C_GetSlotInfo(0, &slotInfo));
    EXPECT_EQ(CKR_CRYPTOKI_NOT_INITIALIZED, list->C_GetMechanismInfo(0, CKM_SHA256, &mechInfo));
    EXPECT_EQ(CKR_CRYPTOKI_NOT_INITIALIZED, list->C_WaitForSlotEvent(CKF_DONT_BLOCK, &slot, nullptr));
    // Session functions look at no flag: with no sessions every handle is invalid.
    CK_SESSION_INFO sessionInfo;
    EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, list->C_GetSessionInfo(1, &sessionInfo));
}

// Every function that the module does not offer answers so, whatever its arguments and state.
TEST_F(FrameTest, UnsupportedFunctions) {
    CK_FUNCTION_LIST_PTR f = Functions();
    auto check = [&](const char* state) {
        // Nearly every pointer passed is null and the handles belong to no session, so the
        // expected answer has to come ahead of any check of arguments or sessions.
        const std::map<std::string, std::function<CK_RV()>> calls = {
            {"C_InitToken", [&] { return f->C_InitToken(0, nullptr, 0, nullptr); }},
            {"C_InitPIN", [&] { return f->C_InitPIN(1, nullptr, 0); }},
            {"C_GetOperationState", [&] { return f->C_GetOperationState(1, nullptr, nullptr); }},
            {"C_SetOperationState", [&] { return f->C_SetOperationState(1, nullptr, 0, 0, 0); }},
            {"C_CreateObject", [&] { return f->C_CreateObject(1, nullptr, 0, nullptr); }},
            {"C_CopyObject", [&] { return f->C_CopyObject(1, 1, nullptr, 0, nullptr); }},
            {"C_DestroyObject", [&] { return f->C_DestroyObject(1, 1); }},
            {"C_GetObjectSize", [&] { return f->C_GetObjectSize(1, 1, nullptr); }},
            {"C_SetAttributeValue", [&] { return f->C_SetAttributeValue(1, 1, nullptr, 0); }},
            {"C_EncryptInit", [&] { return f->C_EncryptInit(1, nullptr, 0); }},
            {"C_Encrypt", [&] { return f->C_Encrypt(1, nullptr, 0, nullptr, nullptr); }},
            {"C_EncryptUpdate", [&] { return f->C_EncryptUpdate(1, nullptr, 0, nullptr, nullptr); }},
            {"C_EncryptFinal", [&] { return f->C_EncryptFinal(1, nullptr, nullptr); }},
            {"C_DecryptInit", [&] { return f->C_DecryptInit(1, nullptr, 0); }},
            {"C_Decrypt", [&] { return f->C_Decrypt(1, nullptr, 0, nullptr, nullptr); }},
            {"C_DecryptUpdate", [&] { return f->C_DecryptUpdate(1, nullptr, 0, nullptr, nullptr); }},
            {"C_DecryptFinal", [&] { return f->C_DecryptFinal(1, nullptr, nullptr); }},
            {"C_DigestKey", [&] { return f->C_DigestKey(1, 1); }},
            {"C_SignRecoverInit", [&] { return f->C_SignRecoverInit(1, nullptr, 0); }},
            {"C_SignRecover", [&] { return f->C_SignRecover(1, nullptr, 0, nullptr, nullptr); }},
            {"C_VerifyInit", [&] { return f->C_VerifyInit(1, nullptr, 0); }},
            {"C_Verify", [&] { return f->C_Verify(1, nullptr, 0, nullptr, 0); }},
            {"C_VerifyUpdate", [&] { return f->C_VerifyUpdate(1, nullptr, 0); }},
            {"C_VerifyFinal", [&] { return f->C_VerifyFinal(1, nullptr, 0); }},
            {"C_VerifyRecoverInit", [&] { return f->C_VerifyRecoverInit(1, nullptr, 0); }},
            {"C_VerifyRecover", [&] { return f->C_VerifyRecover(1, nullptr, 0, nullptr, nullptr); }},
            {"C_DigestEncryptUpdate", [&] { return f->C_DigestEncryptUpdate(1, nullptr, 0, nullptr, nullptr); }},
            {"C_DecryptDigestUpdate", [&] { return f->C_DecryptDigestUpdate(1, nullptr, 0, nullptr, nullptr); }},
            {"C_SignEncryptUpdate", [&] { return f->C_SignEncryptUpdate(1, nullptr, 0, nullptr, nullptr); }},
            {"C_DecryptVerifyUpdate", [&] { return f->C_DecryptVerifyUpdate(1, nullptr, 0, nullptr, nullptr); }},
            {"C_GenerateKey", [&] { return f->C_GenerateKey(1, nullptr, nullptr, 0, nullptr); }},
            {"C_GenerateKeyPair",
             [&] { return f->C_GenerateKeyPair(1, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr); }},
            {"C_WrapKey", [&] { return f->C_WrapKey(1, nullptr, 0, 0, nullptr, nullptr); }},
            {"C_UnwrapKey", [&] { return f->C_UnwrapKey(1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr); }},
            {"C_DeriveKey", [&] { return f->C_DeriveKey(1, nullptr, 0, nullptr, 0, nullptr); }},
            {"C_SeedRandom", [&] { return f->C_SeedRandom(1, nullptr, 0); }},
            {"C_GenerateRandom", [&] { return f->C_GenerateRandom(1, nullptr, 0); }},
            {"C_GetFunctionStatus", [&] { return f->C_GetFunctionStatus(1); }},
            {"C_CancelFunction", [&] { return f->C_CancelFunction(1); }},
        };
        // A map silently drops a second entry with the same name, so the count catches a function
        // listed twice or lost from the table.
        EXPECT_EQ(39u, calls.size());
        for (const auto& call : calls)
            EXPECT_EQ(CKR_FUNCTION_NOT_SUPPORTED, call.second()) << call.first << " " << state;
    };
    check("before C_Initialize");
    // Left running at the end of the test; TearDown finalizes it.
    ASSERT_EQ(CKR_OK, f->C_Initialize(nullptr));
    check("after C_Initialize");
}

TEST_F(FrameTest, InitializeArguments) {
    CK_FUNCTION_LIST_PTR f = Functions();
    // Three callbacks of four: PKCS#11 takes either all of them or none.
    CK_C_INITIALIZE_ARGS partial = {CountCreate, CountDestroy, CountLock, nullptr, 0, nullptr};
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_Initialize(&partial));
    // The refusal comes before any callback is used, so no mutex is left without an owner.
    EXPECT_EQ(0, g_calls.create);
    // Not initialised by the refused call.
    EXPECT_EQ(CKR_CRYPTOKI_NOT_INITIALIZED, f->C_Finalize(nullptr));

    // The own lock wins over callbacks: CreateMutex is never called.
    CK_C_INITIALIZE_ARGS osLocking = {CountCreate, CountDestroy, CountLock, CountUnlock, CKF_OS_LOCKING_OK, nullptr};
    ASSERT_EQ(CKR_OK, f->C_Initialize(&osLocking));
    EXPECT_EQ(CKR_CRYPTOKI_ALREADY_INITIALIZED, f->C_Initialize(nullptr));
    // Starts at 99 so that the 0 expected below proves that the call wrote the count.
    CK_ULONG count = 99;
    EXPECT_EQ(CKR_OK, f->C_GetSlotList(CK_FALSE, nullptr, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_GetSlotList(CK_FALSE, nullptr, nullptr));
    // The argument of C_Finalize is reserved and has to be null. The slot list call after it shows
    // that the refused call left the module running.
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_Finalize(&count));
    EXPECT_EQ(CKR_OK, f->C_GetSlotList(CK_FALSE, nullptr, &count));
    EXPECT_EQ(CKR_OK, f->C_Finalize(nullptr));
    // No counter ever goes down, so a sum of 0 means that each of the four is 0.
    EXPECT_EQ(0, g_calls.create + g_calls.lock + g_calls.unlock + g_calls.destroy);
}

TEST_F(FrameTest, CallerMutexCallbacks) {
    CK_FUNCTION_LIST_PTR f = Functions();
    CK_C_INITIALIZE_ARGS callbacks = {CountCreate, CountDestroy, CountLock, CountUnlock, 0, nullptr};
    ASSERT_EQ(CKR_OK, f->C_Initialize(&callbacks));
    EXPECT_EQ(1, g_calls.create);
    CK_ULONG count = 0;
    // Forgets what C_Initialize may have recorded, so that the letters belong to the next call
    // alone.
    g_calls.order.clear();
    EXPECT_EQ(CKR_OK, f->C_GetSlotList(CK_FALSE, nullptr, &count));
    // One lock and one unlock around the whole call: a second L would mean the lock is taken
    // twice.
    EXPECT_EQ("LU", g_calls.order);
    g_calls.order.clear();
    EXPECT_EQ(CKR_OK, f->C_Finalize(nullptr));
    // The mutex has to be released before it is destroyed, hence U ahead of D.
    EXPECT_EQ("LUD", g_calls.order);
    EXPECT_EQ(1, g_calls.destroy);
    // The next start chooses again: no callbacks, no lock.
    ASSERT_EQ(CKR_OK, f->C_Initialize(nullptr));
    // Had the callbacks of the previous start been kept, the next call would leave "LU" here
    // instead of nothing.
    g_calls.order.clear();
    EXPECT_EQ(CKR_OK, f->C_GetSlotList(CK_FALSE, nullptr, &count));
    EXPECT_EQ("", g_calls.order);
}

// No reader to watch: a blocking wait sleeps until C_Finalize ends it.
TEST_F(FrameTest, BlockingWaitWithoutReadersEndsAtFinalize) {
    // Two threads call the module at once in this test, so it has to be started with locking.
    CK_C_INITIALIZE_ARGS args = {nullptr, nullptr, nullptr, nullptr, CKF_OS_LOCKING_OK, nullptr};
    ASSERT_EQ(CKR_OK, C_Initialize(&args));
    // The async policy forces a thread of its own. A deferred call would run only inside get(),
    // after C_Finalize, and would never wait at all.
    auto waiting = std::async(std::launch::async, [] {
        CK_SLOT_ID slot = 0;
        return C_WaitForSlotEvent(0, &slot, nullptr);
    });
    CK_SLOT_ID slot = 0;
    // Must return at once, whether or not the other thread is already asleep in its own wait.
    EXPECT_EQ(CKR_NO_EVENT, C_WaitForSlotEvent(CKF_DONT_BLOCK, &slot, nullptr));
    EXPECT_EQ(CKR_OK, C_Finalize(nullptr));
    // Holds in either order: a thread already waiting is woken by C_Finalize, and one that arrives
    // later finds the module not initialised. If the wait were never ended, the test would hang
    // here rather than fail.
    EXPECT_EQ(CKR_CRYPTOKI_NOT_INITIALIZED, waiting.get());
}

TEST(ModuleLog, FileIsPrivateAndLinesHaveTheirFormat) {
    // Removes a log left by earlier tests, so that the mode checked below is the one this start
    // gives to a new file.
    unlink(LogPath().c_str());
    ASSERT_EQ(CKR_OK, C_Initialize(nullptr));
    struct stat st;
    // lstat describes the path itself; stat would follow a link and report on its target.
    ASSERT_EQ(0, lstat(LogPath().c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Level 1: no "S:" or "I:" lines; errors and warnings always.
    std::string before = ReadLog();
    CK_ULONG count = 0;
    C_GetSlotList(CK_FALSE, nullptr, &count);
    EXPECT_EQ(before, ReadLog());
    p11_log("C_Test()", "E: something %d", 42);
    // The log is appended to, so cutting off the earlier length leaves only the line just written.
    std::string log = ReadLog().substr(before.size());
    // "<pid> <tid> dd.mm.yyyy hh:mm:ss <function padded to 26> | <message>"
    std::string pid = std::to_string(getpid()) + " ";
    EXPECT_EQ(0u, log.find(pid)) << log;
    size_t bar = log.find(" | E: something 42\n");
    ASSERT_NE(std::string::npos, bar) << log;
    // bar is the blank before the "|", and the 26 characters ahead of it are the function field: 8
    // for "C_Test()" and 18 blanks.
    EXPECT_EQ(std::string("C_Test()") + std::string(18, ' '), log.substr(bar - 26, 26));
    // Counting back from the function field: 1 blank, then the 19 characters of "dd.mm.yyyy
    // hh:mm:ss". Two characters into that comes the dot after the day.
    EXPECT_EQ('.', log[bar - 26 - 1 - 19 + 2]);
    EXPECT_EQ(CKR_OK, C_Finalize(nullptr));
}

// The link points to a file that doesn't exist. Opening the log through it would create that file,
// so its absence afterwards proves the link was not followed. C_Initialize still answers CKR_OK: a
// log that can't be opened doesn't stop the module.
TEST(ModuleLog, NeverThroughALink) {
    unlink(LogPath().c_str());
    std::string target = std::string(std::getenv("XDG_DATA_HOME")) + "/elsewhere";
    ASSERT_EQ(0, symlink(target.c_str(), LogPath().c_str()));
    ASSERT_EQ(CKR_OK, C_Initialize(nullptr));
    p11_log("C_Test()", "E: a line");
    struct stat st;
    EXPECT_NE(0, stat(target.c_str(), &st));
    EXPECT_EQ(CKR_OK, C_Finalize(nullptr));
    // Takes the link away so that later tests don't find it in place of their log.
    unlink(LogPath().c_str());
}

TEST(ModuleLog, AttributeDumpsAndResultNames) {
    unlink(LogPath().c_str());
    ASSERT_EQ(CKR_OK, C_Initialize(nullptr));
    // Bytes 0x41 to 0x54, the letters A to T: one full dump row of 16 and a second row of 4.
    unsigned char twenty[20];
    for (int i = 0; i < 20; i++)
        twenty[i] = static_cast<unsigned char>(0x41 + i);
    CK_ULONG rsa = CKK_RSA;
    CK_BBOOL yes = CK_TRUE;
    // One attribute for each form of output: a byte dump, a named key type, a boolean, a null
    // value and a type without a name.
    CK_ATTRIBUTE attributes[] = {
        {CKA_SUBJECT, twenty, sizeof(twenty)},
        {CKA_KEY_TYPE, &rsa, sizeof(rsa)},
        {CKA_SIGN, &yes, 1},
        {CKA_LABEL, nullptr, 0},
        {0x12345, twenty, 2},
    };
    for (const CK_ATTRIBUTE& a : attributes)
        p11_log_attribute(&a);
    std::string log = ReadLog();
    // The row offset is hexadecimal, so the second row is marked 10 for byte 16. Its missing bytes
    // are filled with blanks in both columns to keep the bars aligned.
    EXPECT_NE(std::string::npos, log.find("Attribute type : CKA_SUBJECT\nAttribute Value: \n"
                                          "0      |   41424344 45464748  494a4b4c 4d4e4f50 |ABCDEFGHIJKLMNOP\n"
                                          "10     |   51525354                             |QRST            \n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("Attribute type : CKA_KEY_TYPE\nAttribute Value: CKK_RSA\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Attribute type : CKA_SIGN\nAttribute Value: TRUE\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Attribute type : CKA_LABEL\nAttribute Value: NULL\n")) << log;
    // Short values are printed as one number with the last byte first: 41 42 becomes 0x4241.
    EXPECT_NE(std::string::npos, log.find("Attribute type : ??? (0x12345)\nAttribute Value: 0x4241\n")) << log;
    EXPECT_EQ("CKR_PIN_INCORRECT", p11_rv_name(CKR_PIN_INCORRECT));

    // A template as C_GetAttributeValue gives it back ("Template out") when a buffer was too small:
    // the length says no value was written, and the dump reads nothing of the caller's buffer.
    p11_log_set_level(3);
    unsigned char small[4] = {0x30, 0x31, 0x32, 0x33};
    // CK_UNAVAILABLE_INFORMATION is the largest CK_ULONG. Taken as a length, it would lead the
    // dump far past the 4 bytes of the buffer.
    CK_ATTRIBUTE out[] = {{CKA_VALUE, small, CK_UNAVAILABLE_INFORMATION}, {CKA_ID, small, 4}};
    p11_log_template("I: Template out:", out, 2);
    // Back to level 1, which the line format test above relies on when it expects no "I:" lines.
    p11_log_set_level(1);
    // The file still holds the dumps from the first half, but CKA_VALUE and CKA_ID appear only in
    // the template.
    log = ReadLog();
    EXPECT_NE(std::string::npos, log.find("Attribute type : CKA_VALUE\nAttribute Value: UNAVAILABLE\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Attribute type : CKA_ID\nAttribute Value: 0x33323130\n")) << log;
    // Not every result has a name: the others come back as their number in hexadecimal, CKR_OK
    // included.
    EXPECT_EQ("0x21", p11_rv_name(CKR_DATA_LEN_RANGE));
    EXPECT_EQ("0x0", p11_rv_name(CKR_OK));
    EXPECT_EQ(CKR_OK, C_Finalize(nullptr));
}

}  // namespace
