// What the module's tests through pcscd share: the module started over the simulated readers (its
// own lock), scripted PIN dialogs, card insertion by reader, and small helpers over the function
// table; signatures are checked with OpenSSL against the card's certificates.
#ifndef JURN_PKCS11_TESTS_P11FIXTURE_H
#define JURN_PKCS11_TESTS_P11FIXTURE_H

#include "pkcs11/Cryptoki.h"

#include "QuarnBench.h"
#include "ScriptedPinDialogs.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace p11_test {

typedef std::vector<unsigned char> tBytes;

const tBytes AUTH_ID = {0x45, 0, 0, 0, 0, 0, 0, 0};
const tBytes SIGN_ID = {0x46, 0, 0, 0, 0, 0, 0, 0};

tBytes Bytes(const std::string& text);
// The digest of the data with an OpenSSL digest name ("SHA256", ...).
tBytes Digest(const char* name, const tBytes& data);
// True when the signature over the data verifies with the certificate's key and that digest.
bool Verifies(const tBytes& certificate, const char* digest, const tBytes& data, const tBytes& signature);

// The system call the thread sleeps in (the kernel's view), -1 while it runs.
long SystemCallOf(pid_t thread);
// True while the thread sleeps in a poll of the PC/SC service's socket (the card layer's wait for a
// card event).
bool ThreadPollsTheService(pid_t thread);
// True while the thread sleeps in a poll with a time limit: a step of the module's wait for a slot
// event, not a round trip to the service (pcsc-lite waits for its answers without one, some of them
// under its process-wide lock).
bool ThreadWaitsInAStep(pid_t thread);

class P11Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    quarn_test::QuarnBench& Bench() { return quarn_test::QuarnBench::Get(); }
    // The slot of a simulated reader ("Reader A", "PinPad B", ...).
    CK_SLOT_ID SlotOf(const std::string& readerPart);
    // Inserts the card (after emptying the reader) and returns the reader's slot.
    CK_SLOT_ID Insert(const std::string& card, const std::string& readerPart = "Reader A");
    CK_SESSION_HANDLE Open(CK_SLOT_ID slot, CK_FLAGS flags = CKF_SERIAL_SESSION);
    std::vector<CK_OBJECT_HANDLE> Find(CK_SESSION_HANDLE session, std::vector<CK_ATTRIBUTE> templ = {});
    // The object of that class and CKA_ID.
    CK_OBJECT_HANDLE Object(CK_SESSION_HANDLE session, CK_OBJECT_CLASS objectClass, const tBytes& id);
    tBytes Attribute(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type);
    // One whole signature; the result of the first call that failed, else CKR_OK.
    CK_RV Sign(CK_SESSION_HANDLE session, CK_MECHANISM_TYPE mechanism, CK_OBJECT_HANDLE key, const tBytes& data,
               tBytes* signature);
    // The next PIN dialogs' answers.
    void AnswerPin(const std::string& pin);
    void CancelPin();

    CK_FUNCTION_LIST_PTR f = nullptr;
    std::unique_ptr<Velna::p15test::CScriptedPinDialogs> m_dialogs;
    std::unique_ptr<cardlayer_test::TempDataHome> m_home;
    std::vector<std::string> m_usedReaders;
};

}  // namespace p11_test

#endif
