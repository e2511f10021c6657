// Slots, tokens, sessions and login through pcscd with the simulated readers and national cards.
#include "P11Fixture.h"

#include <PCSC/winscard.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <functional>
#include <unistd.h>

using namespace p11_test;

namespace {

const char* const CARD = "chip1-vob";

std::string Text(const unsigned char* field, size_t width) {
    return std::string(reinterpret_cast<const char*>(field), width);
}

class SessionTest : public P11Test {
protected:
    // The reset lines of the card's log (the card is reset by a PC/SC connection).
    int Resets(const std::string& reader = "Reader A") {
        int n = 0;
        for (const std::string& line : Bench().Control(reader).log())
            n += line.compare(0, 6, "reset ") == 0;
        return n;
    }
};

TEST_F(SessionTest, SlotListAndTokenPresence) {
    CK_SLOT_ID reader = Insert(CARD, "PinPad B");
    CK_SLOT_ID empty = SlotOf("Reader A");
    Bench().Empty("Reader A");
    CK_ULONG all = 0;
    ASSERT_EQ(CKR_OK, f->C_GetSlotList(CK_FALSE, nullptr, &all));
    EXPECT_EQ(6u, all);  // eight readers the card layer takes, less the virtual and Windows Hello ones
    CK_SLOT_ID slots[10];
    CK_ULONG count = 10;
    ASSERT_EQ(CKR_OK, f->C_GetSlotList(CK_TRUE, slots, &count));
    ASSERT_EQ(1u, count);
    EXPECT_EQ(reader, slots[0]);
    count = 1;
    EXPECT_EQ(CKR_BUFFER_TOO_SMALL, f->C_GetSlotList(CK_FALSE, slots, &count));
    EXPECT_EQ(all, count);
    EXPECT_EQ(0u, slots[0]);

    CK_SLOT_INFO info;
    ASSERT_EQ(CKR_OK, f->C_GetSlotInfo(reader, &info));
    EXPECT_EQ(CKF_TOKEN_PRESENT | CKF_REMOVABLE_DEVICE | CKF_HW_SLOT, info.flags);
    ASSERT_EQ(CKR_OK, f->C_GetSlotInfo(empty, &info));
    EXPECT_EQ(CKF_REMOVABLE_DEVICE | CKF_HW_SLOT, info.flags);
    EXPECT_EQ("_ID_" + std::string(28, ' '), Text(info.manufacturerID, 32));
    EXPECT_EQ(CKR_SLOT_ID_INVALID, f->C_GetSlotInfo(all, &info));
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_GetSlotInfo(reader, nullptr));

    CK_TOKEN_INFO token;
    EXPECT_EQ(CKR_TOKEN_NOT_PRESENT, f->C_GetTokenInfo(empty, &token));
    EXPECT_EQ(0u, token.flags);
    CK_SESSION_HANDLE a = Open(reader), b = Open(reader);
    ASSERT_EQ(CKR_OK, f->C_GetTokenInfo(reader, &token));
    EXPECT_EQ(static_cast<CK_FLAGS>(0x508), token.flags);
    EXPECT_EQ(2u, token.ulSessionCount);
    EXPECT_EQ("Governo de Torlanda" + std::string(13, ' '), Text(token.manufacturerID, 32));
    EXPECT_EQ("Torlanda eID    ", Text(token.model, 16));
    EXPECT_EQ(std::string("20080101000000"), std::string(reinterpret_cast<char*>(token.utcTime)));
    EXPECT_EQ(4u, token.ulMinPinLen);
    EXPECT_EQ(8u, token.ulMaxPinLen);
    EXPECT_EQ(CK_UNAVAILABLE_INFORMATION, token.ulFreePrivateMemory);
    f->C_CloseSession(a);
    f->C_CloseSession(b);
}

// Every session function answers a handle that is out of range, or was closed, without touching
// anything; a null result pointer is an argument error.
TEST_F(SessionTest, BadHandlesAndArguments) {
    CK_SLOT_ID slot = Insert(CARD);
    CK_SESSION_HANDLE closed = Open(slot);
    ASSERT_EQ(CKR_OK, f->C_CloseSession(closed));
    CK_SESSION_INFO info;
    CK_MECHANISM sha = {CKM_SHA256, nullptr, 0};
    CK_ULONG count = 0;
    CK_OBJECT_HANDLE handles[4];
    CK_ATTRIBUTE attribute = {CKA_CLASS, nullptr, 0};
    unsigned char buffer[300];
    CK_ULONG length = sizeof(buffer);
    for (CK_SESSION_HANDLE bad : {CK_SESSION_HANDLE(0), closed, CK_SESSION_HANDLE(9999)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_CloseSession(bad));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_GetSessionInfo(bad, &info));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_Login(bad, CKU_USER, nullptr, 0));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_Logout(bad));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_SetPIN(bad, nullptr, 0, nullptr, 0));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_GetAttributeValue(bad, 1, &attribute, 1));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_FindObjectsInit(bad, nullptr, 0));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_FindObjects(bad, handles, 4, &count));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_FindObjectsFinal(bad));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_DigestInit(bad, &sha));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_Digest(bad, buffer, 1, buffer, &length));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_DigestUpdate(bad, buffer, 1));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_DigestFinal(bad, buffer, &length));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_SignInit(bad, &sha, 1));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_Sign(bad, buffer, 1, buffer, &length));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_SignUpdate(bad, buffer, 1));
        EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_SignFinal(bad, buffer, &length));
    }
    CK_SESSION_HANDLE session = 0;
    EXPECT_EQ(CKR_SESSION_PARALLEL_NOT_SUPPORTED, f->C_OpenSession(slot, 0, nullptr, nullptr, &session));
    EXPECT_EQ(CKR_SLOT_ID_INVALID, f->C_OpenSession(99, CKF_SERIAL_SESSION, nullptr, nullptr, &session));
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, nullptr));
    session = Open(slot);
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_GetSessionInfo(session, nullptr));
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_DigestInit(session, nullptr));
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_FindObjectsInit(session, nullptr, 2));
    EXPECT_EQ(CKR_SLOT_ID_INVALID, f->C_CloseAllSessions(99));
}

TEST_F(SessionTest, HandlesAreReusedAndTheTableGrows) {
    CK_SLOT_ID slot = Insert(CARD);
    for (CK_SESSION_HANDLE expected = 1; expected <= 11; expected++)
        EXPECT_EQ(expected, Open(slot));
    ASSERT_EQ(CKR_OK, f->C_CloseSession(3));
    EXPECT_EQ(3u, Open(slot));
    CK_TOKEN_INFO token;
    ASSERT_EQ(CKR_OK, f->C_GetTokenInfo(slot, &token));
    EXPECT_EQ(11u, token.ulSessionCount);
    ASSERT_EQ(CKR_OK, f->C_CloseAllSessions(slot));
    ASSERT_EQ(CKR_OK, f->C_GetTokenInfo(slot, &token));
    EXPECT_EQ(0u, token.ulSessionCount);
    CK_SESSION_INFO info;
    EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_GetSessionInfo(5, &info));
}

TEST_F(SessionTest, LoginWithPinsFromTheCaller) {
    CK_SLOT_ID slot = Insert(CARD);
    CK_SESSION_HANDLE session = Open(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION);
    CK_SESSION_INFO info;
    ASSERT_EQ(CKR_OK, f->C_GetSessionInfo(session, &info));
    EXPECT_EQ(CKS_RW_USER_FUNCTIONS, info.state);  // the token needs no login
    EXPECT_EQ(slot, info.slotID);
    EXPECT_EQ(CKR_USER_NOT_LOGGED_IN, f->C_Logout(session));
    EXPECT_EQ(CKR_USER_TYPE_INVALID, f->C_Login(session, 7, nullptr, 0));
    // Context-specific: only during an operation.
    EXPECT_EQ(CKR_OPERATION_NOT_INITIALIZED, f->C_Login(session, CKU_CONTEXT_SPECIFIC, nullptr, 0));

    unsigned char wrong[] = "9999";
    EXPECT_EQ(CKR_PIN_INCORRECT, f->C_Login(session, CKU_USER, wrong, 4));
    unsigned char right[] = "1234";
    ASSERT_EQ(CKR_OK, f->C_Login(session, CKU_USER, right, 4));
    // Logged in: a second login sends nothing to the card.
    Bench().Control("Reader A").clearLog();
    EXPECT_EQ(CKR_OK, f->C_Login(session, CKU_USER, wrong, 4));
    EXPECT_TRUE(Bench().Commands("Reader A").empty());
    ASSERT_EQ(CKR_OK, f->C_GetSessionInfo(session, &info));
    EXPECT_EQ(CKS_RW_USER_FUNCTIONS, info.state);
    EXPECT_TRUE(m_dialogs->Calls().empty());
}

// The slot's login is shared by its sessions; the token has no security officer, so an SO login is
// refused before any card command and spends no try of the citizen's PIN.
TEST_F(SessionTest, LoginIsSharedAndThereIsNoSecurityOfficer) {
    CK_SLOT_ID slot = Insert(CARD);
    CK_SESSION_HANDLE session = Open(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION);
    unsigned char pin[] = "1234";
    Bench().Control("Reader A").clearLog();
    EXPECT_EQ(CKR_USER_TYPE_INVALID, f->C_Login(session, CKU_SO, pin, 4));
    EXPECT_TRUE(Bench().Commands("Reader A").empty());
    ASSERT_EQ(CKR_OK, f->C_Login(session, CKU_USER, pin, 4));
    CK_SESSION_HANDLE other = Open(slot);
    CK_SESSION_INFO info;
    ASSERT_EQ(CKR_OK, f->C_GetSessionInfo(other, &info));
    EXPECT_EQ(CKS_RO_USER_FUNCTIONS, info.state);
    ASSERT_EQ(CKR_OK, f->C_Logout(other));
    EXPECT_EQ(CKR_USER_NOT_LOGGED_IN, f->C_Logout(session));
}

TEST_F(SessionTest, LoginAsksForAMissingPin) {
    CK_SLOT_ID slot = Insert(CARD);
    CK_SESSION_HANDLE session = Open(slot);
    // No PIN, or one too long for the caller's buffer: the card layer asks.
    AnswerPin("1234");
    ASSERT_EQ(CKR_OK, f->C_Login(session, CKU_USER, nullptr, 0));
    ASSERT_EQ(1u, m_dialogs->Calls().size());
    EXPECT_EQ("AskPin", m_dialogs->Calls()[0].function);
    ASSERT_EQ(CKR_OK, f->C_Logout(session));
    CancelPin();
    unsigned char twenty[] = "12341234123412341234";
    EXPECT_EQ(CKR_FUNCTION_CANCELED, f->C_Login(session, CKU_USER, twenty, 20));
    EXPECT_EQ(2u, m_dialogs->Calls().size());
}

TEST_F(SessionTest, PinPadLoginWithoutPin) {
    CK_SLOT_ID slot = Insert(CARD, "PinPad B");
    CK_SESSION_HANDLE session = Open(slot);
    Bench().Control("PinPad B").request("keypad 1234");
    ASSERT_EQ(CKR_OK, f->C_Login(session, CKU_USER, nullptr, 0));
    std::vector<Velna::p15test::CScriptedPinDialogs::tCall> calls = m_dialogs->Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("Pinpad", calls[0].function);
    ASSERT_EQ(CKR_OK, f->C_Logout(session));
    Bench().Control("PinPad B").request("keypad cancel");
    EXPECT_EQ(CKR_FUNCTION_CANCELED, f->C_Login(session, CKU_USER, nullptr, 0));
}

// The login is the module's own (every signature asks for its PIN): a logout, closing the slot's
// last session and C_Finalize send nothing to the card, and the slot's other sessions carry on.
TEST_F(SessionTest, LogoutSendsNothingToTheCard) {
    CK_SLOT_ID slot = Insert(CARD);
    CK_SESSION_HANDLE session = Open(slot), other = Open(slot);
    unsigned char pin[] = "1234";
    ASSERT_EQ(CKR_OK, f->C_Login(session, CKU_USER, pin, 4));
    Bench().Control("Reader A").clearLog();
    ASSERT_EQ(CKR_OK, f->C_Logout(session));
    EXPECT_TRUE(Bench().Commands("Reader A").empty());
    CK_SESSION_INFO info;
    EXPECT_EQ(CKR_OK, f->C_GetSessionInfo(other, &info));
    EXPECT_EQ(CKR_OK, f->C_GetSessionInfo(session, &info));

    ASSERT_EQ(CKR_OK, f->C_Login(session, CKU_USER, pin, 4));
    ASSERT_EQ(CKR_OK, f->C_CloseSession(session));
    ASSERT_EQ(CKR_OK, f->C_CloseSession(other));
    session = Open(slot);
    EXPECT_EQ(CKR_USER_NOT_LOGGED_IN, f->C_Logout(session));
    ASSERT_EQ(CKR_OK, f->C_Login(session, CKU_USER, pin, 4));
    ASSERT_EQ(CKR_OK, f->C_Finalize(nullptr));
    EXPECT_EQ(0, Resets());
    CK_C_INITIALIZE_ARGS args = {nullptr, nullptr, nullptr, nullptr, CKF_OS_LOCKING_OK, nullptr};
    ASSERT_EQ(CKR_OK, f->C_Initialize(&args));
}

// Another program on the same card logs in, logs out, closes its session and finalizes: this
// process's session and login go on (before, its logout reset the card under us).
TEST_F(SessionTest, AnotherProgramsLogoutLeavesOurSession) {
    CK_SLOT_ID slot = Insert(CARD);
    CK_SESSION_HANDLE session = Open(slot);
    unsigned char pin[] = "1234";
    ASSERT_EQ(CKR_OK, f->C_Login(session, CKU_USER, pin, 4));
    const std::string command = std::string(JURN_PKCS11_SECOND_CALLER) + " " + std::to_string(slot) + " 1234";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    EXPECT_EQ(0, Resets());
    CK_SESSION_INFO info;
    EXPECT_EQ(CKR_OK, f->C_GetSessionInfo(session, &info));
    EXPECT_EQ(8u, Find(session).size());
    AnswerPin(quarn_test::AUTH_PIN);
    tBytes signature;
    CK_OBJECT_HANDLE key = Object(session, CKO_PRIVATE_KEY, AUTH_ID);
    EXPECT_EQ(CKR_OK, Sign(session, CKM_SHA256_RSA_PKCS, key, Bytes("data"), &signature));
    EXPECT_EQ(CKR_OK, f->C_Logout(session));
}

// A document reader (known by its program's path) logs in without its PIN being verified, as it asks
// for the PIN itself when it signs; the module writes nothing on the reader's output or error for
// that. The other program, copied under such a name, says only that its logout found no login.
TEST_F(SessionTest, ADocumentReadersLoginWritesNothingOnItsOutput) {
    CK_SLOT_ID slot = Insert(CARD);
    const std::string caller = JURN_PKCS11_SECOND_CALLER;
    // Beside the original, where its run path finds the module.
    const std::string reader = caller.substr(0, caller.rfind('/')) + "/acroread-" + std::to_string(getpid());
    std::filesystem::copy_file(caller, reader, std::filesystem::copy_options::overwrite_existing);
    struct tRemoved {
        std::string path;
        ~tRemoved() { std::remove(path.c_str()); }
    } removed{reader};
    // Its failed logout leaves it without C_Finalize: what it holds at its end is no leak of ours.
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string command = "ASAN_OPTIONS='" + std::string(options != nullptr ? options : "") +
                                ":detect_leaks=0' " + reader + " " + std::to_string(slot) + " 0000 2>&1";
    FILE* program = popen(command.c_str(), "r");
    ASSERT_NE(program, nullptr);
    std::string output;
    char buffer[256];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, program)) > 0;)
        output.append(buffer, read);
    EXPECT_NE(pclose(program), 0);
    EXPECT_EQ(output, "C_Logout: 0x101\n");
    EXPECT_EQ(0, Resets());
}

// Another program resets the card: the card layer connects it again and the sessions go on, but the
// login ends with what the card had verified.
TEST_F(SessionTest, ACardResetByAnotherProgramEndsOnlyTheLogin) {
    CK_SLOT_ID slot = Insert(CARD);
    CK_SESSION_HANDLE session = Open(slot);
    unsigned char pin[] = "1234";
    ASSERT_EQ(CKR_OK, f->C_Login(session, CKU_USER, pin, 4));
    SCARDCONTEXT context = 0;
    ASSERT_EQ(SCARD_S_SUCCESS, SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context));
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    const std::string reader = Bench().PcscName("Reader A");
    ASSERT_EQ(SCARD_S_SUCCESS, SCardConnect(context, reader.c_str(), SCARD_SHARE_SHARED,
                                            SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol));
    ASSERT_EQ(SCARD_S_SUCCESS, SCardDisconnect(card, SCARD_RESET_CARD));
    SCardReleaseContext(context);
    ASSERT_EQ(1, Resets());
    CK_SESSION_INFO info;
    EXPECT_EQ(CKR_OK, f->C_GetSessionInfo(session, &info));
    EXPECT_EQ(CKR_USER_NOT_LOGGED_IN, f->C_Logout(session));
    EXPECT_FALSE(Attribute(session, Object(session, CKO_CERTIFICATE, SIGN_ID), CKA_VALUE).empty());
    EXPECT_EQ(CKR_OK, f->C_Login(session, CKU_USER, pin, 4));
}

// Answers that Cryptoki callers rely on: PINs the card could never take are refused before any PIN
// command (no try spent); answers the module keeps as it documents them are here too.
TEST_F(SessionTest, CryptokiAnswers) {
    CK_SLOT_ID slot = Insert(CARD);
    CK_SLOT_ID empty = SlotOf("PinPad B");
    m_usedReaders.push_back("PinPad B");
    Bench().Empty("PinPad B");
    CK_SESSION_HANDLE session = Open(slot);
    unsigned char good[] = "1234", shortPin[] = "123", longPin[] = "123456789", letters[] = "12a4";
    CK_BYTE exponent[4];
    struct tCase {
        const char* what;
        std::function<CK_RV()> call;
        CK_RV expected;
        bool sendsAPinCommand;
    };
    const tCase cases[] = {
        {"SO login", [&] { return f->C_Login(session, CKU_SO, good, 4); }, CKR_USER_TYPE_INVALID, false},
        {"PIN too short", [&] { return f->C_Login(session, CKU_USER, shortPin, 3); }, CKR_PIN_LEN_RANGE, false},
        {"PIN too long", [&] { return f->C_Login(session, CKU_USER, longPin, 9); }, CKR_PIN_LEN_RANGE, false},
        {"PIN with a letter", [&] { return f->C_Login(session, CKU_USER, letters, 4); }, CKR_PIN_INVALID, false},
        {"new PIN too short", [&] { return f->C_SetPIN(session, good, 4, shortPin, 3); }, CKR_PIN_LEN_RANGE, false},
        {"old PIN with a letter", [&] { return f->C_SetPIN(session, letters, 4, good, 4); }, CKR_PIN_INVALID, false},
        // Kept as documented: the search end without a search, the private exponent (empty, not
        // sensitive), a session on an empty reader (opened, but unusable).
        {"C_FindObjectsFinal without a search", [&] { return f->C_FindObjectsFinal(session); }, CKR_OK, false},
        {"CKA_PRIVATE_EXPONENT",
         [&] {
             CK_ATTRIBUTE attribute = {CKA_PRIVATE_EXPONENT, exponent, sizeof(exponent)};
             CK_RV rv = f->C_GetAttributeValue(session, Object(session, CKO_PRIVATE_KEY, AUTH_ID), &attribute, 1);
             return rv == CKR_OK && attribute.ulValueLen != 0 ? CKR_GENERAL_ERROR : rv;
         },
         CKR_OK, false},
        {"session on an empty reader",
         [&] {
             CK_SESSION_HANDLE none = 0;
             return f->C_OpenSession(empty, CKF_SERIAL_SESSION, nullptr, nullptr, &none);
         },
         CKR_OK, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bench().Control("Reader A").clearLog();
        EXPECT_EQ(c.expected, c.call());
        for (const std::string& command : Bench().Commands("Reader A")) {
            const std::string ins = command.substr(2, 2);
            EXPECT_TRUE(c.sendsAPinCommand || (ins != "20" && ins != "24" && ins != "2C")) << command;
        }
    }
    // No try was spent: the PIN still logs in.
    ASSERT_EQ(CKR_OK, f->C_Login(session, CKU_USER, good, 4));
}

TEST_F(SessionTest, ChangePin) {
    CK_SLOT_ID slot = Insert(CARD);
    CK_SESSION_HANDLE session = Open(slot);
    unsigned char oldPin[] = "1234", newPin[] = "5678", wrong[] = "0000";
    EXPECT_EQ(CKR_PIN_INCORRECT, f->C_SetPIN(session, wrong, 4, newPin, 4));
    ASSERT_EQ(CKR_OK, f->C_SetPIN(session, oldPin, 4, newPin, 4));
    EXPECT_EQ(CKR_PIN_INCORRECT, f->C_Login(session, CKU_USER, oldPin, 4));
    ASSERT_EQ(CKR_OK, f->C_Login(session, CKU_USER, newPin, 4));
    // Each call uses its own PINs; none are asked for.
    ASSERT_EQ(CKR_OK, f->C_SetPIN(session, newPin, 4, oldPin, 4));
    EXPECT_TRUE(m_dialogs->Calls().empty());
    // Missing PINs are asked for.
    m_dialogs->answers.push_back({Velna::DLG_OK, "1234", "4321"});
    ASSERT_EQ(CKR_OK, f->C_SetPIN(session, nullptr, 0, nullptr, 0));
    ASSERT_EQ(1u, m_dialogs->Calls().size());
    unsigned char asked[] = "4321";
    ASSERT_EQ(CKR_OK, f->C_SetPIN(session, asked, 4, oldPin, 4));
}

TEST_F(SessionTest, ChangePinOnThePinPad) {
    CK_SLOT_ID slot = Insert(CARD, "PinPad B");
    CK_SESSION_HANDLE session = Open(slot);
    Bench().Control("PinPad B").request("keypad 1234 5678 5678");
    ASSERT_EQ(CKR_OK, f->C_SetPIN(session, nullptr, 0, nullptr, 0));
    unsigned char newPin[] = "5678";
    EXPECT_EQ(CKR_OK, f->C_Login(session, CKU_USER, newPin, 4));
}

TEST_F(SessionTest, FinalizeEndsSessionsAndSlots) {
    CK_SLOT_ID slot = Insert(CARD);
    CK_SESSION_HANDLE session = Open(slot);
    ASSERT_EQ(CKR_OK, f->C_Finalize(nullptr));
    CK_SESSION_INFO info;
    EXPECT_EQ(CKR_SESSION_HANDLE_INVALID, f->C_GetSessionInfo(session, &info));
    CK_SLOT_INFO slotInfo;
    EXPECT_EQ(CKR_CRYPTOKI_NOT_INITIALIZED, f->C_GetSlotInfo(slot, &slotInfo));
    EXPECT_EQ(CKR_SLOT_ID_INVALID, f->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session));
    CK_C_INITIALIZE_ARGS args = {nullptr, nullptr, nullptr, nullptr, CKF_OS_LOCKING_OK, nullptr};
    ASSERT_EQ(CKR_OK, f->C_Initialize(&args));
    EXPECT_EQ(1u, Open(slot));
}

}  // namespace
