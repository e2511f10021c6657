/*
 * Drives the PKCS #11 module from tests through its function list, with cards placed in bench
 * readers and PIN dialogs answered from a script. SetUp has to succeed first, since it fills the
 * function list and initialises the module that the other fixture methods call. A signing test
 * typically goes from Insert to Open, Object and Sign, and then checks the signature with OpenSSL
 * against the certificate, independently of the module. Separate helpers read from /proc which
 * system call a thread sleeps in, so that a test can tell when a wait has really begun.
 */
#include "P11Fixture.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <sys/syscall.h>

namespace p11_test {

tBytes Bytes(const std::string& text) { return tBytes(text.begin(), text.end()); }

tBytes Digest(const char* name, const tBytes& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const EVP_MD* type = EVP_get_digestbyname(name);
    // An unknown name and a failed computation both throw, so a test never compares against an
    // empty digest.
    if (type == nullptr || EVP_Digest(data.data(), data.size(), md, &len, type, nullptr) != 1)
        throw std::runtime_error(std::string("no digest ") + name);
    return tBytes(md, md + len);
}

// Takes the message itself, not its hash, because EVP_DigestVerify does the hashing. A certificate
// that cannot be parsed gives false, just as a wrong signature does.
bool Verifies(const tBytes& certificate, const char* digest, const tBytes& data, const tBytes& signature) {
    // d2i_X509 moves the pointer it is given, so it gets a copy.
    const unsigned char* p = certificate.data();
    std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, static_cast<long>(certificate.size())),
                                                     X509_free);
    if (!cert)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The key is borrowed from cert and must not be freed here.
    EVP_PKEY* key = X509_get0_pubkey(cert.get());
    return ctx && key != nullptr &&
           EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_get_digestbyname(digest), nullptr, key) == 1 &&
           EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}

namespace {

// The system call the thread sleeps in and its first arguments (the kernel's view); number -1 while
// it runs.
struct tSystemCall {
    // The callers test the number first; the arguments mean something only together with it.
    long number = -1;
    unsigned long long arguments[3] = {};
};

tSystemCall SystemCallWithArgumentsOf(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    tSystemCall call;
    // A failed read can leave 0 in call.number, which is a real system call on some platforms, so
    // a fresh value with -1 is returned.
    if (!(in >> call.number))
        return tSystemCall();  // "running"
    in >> std::hex;
    // The number is decimal but the arguments are hexadecimal, hence the switch of base in
    // between. The first three are enough for the time limit of poll and ppoll.
    for (unsigned long long& argument : call.arguments)
        in >> argument;
    return call;
}

}  // namespace

long SystemCallOf(pid_t thread) { return SystemCallWithArgumentsOf(thread).number; }

// True while the thread sleeps in a poll that has a time limit, as opposed to one that waits
// without end.
bool ThreadWaitsInAStep(pid_t thread) {
    const tSystemCall call = SystemCallWithArgumentsOf(thread);
#ifdef SYS_poll
    // The kernel shows the raw register, so the cast to int is needed: 0xffffffff becomes -1 and
    // counts as no limit, while 200 counts as a step. Some architectures have ppoll only, hence
    // the #ifdef.
    if (call.number == SYS_poll)
        return static_cast<int>(call.arguments[2]) > 0;  // milliseconds, -1 for none
#endif
    return call.number == SYS_ppoll && call.arguments[2] != 0;  // the time limit's address, null for none
}

// Unlike ThreadWaitsInAStep, this accepts a poll with any time limit or none.
bool ThreadPollsTheService(pid_t thread) {
    const long number = SystemCallOf(thread);
#ifdef SYS_poll
    if (number == SYS_poll)
        return true;
#endif
    return number == SYS_ppoll;
}

void P11Test::SetUp() {
    m_home = std::make_unique<cardlayer_test::TempDataHome>();
    m_dialogs = std::make_unique<Velna::p15test::CScriptedPinDialogs>();
    ASSERT_EQ(CKR_OK, C_GetFunctionList(&f));
    // No mutex callbacks are passed; the flag lets the module use the locks of the operating
    // system.
    CK_C_INITIALIZE_ARGS args = {nullptr, nullptr, nullptr, nullptr, CKF_OS_LOCKING_OK, nullptr};
    ASSERT_EQ(CKR_OK, f->C_Initialize(&args));
}

void P11Test::TearDown() {
    // The module is shut down first, while the readers, dialogs and data directory it may use
    // still exist.
    f->C_Finalize(nullptr);
    for (const std::string& part : m_usedReaders)
        Bench().Empty(part);
    m_dialogs.reset();
    m_home.reset();
}

// Finds the slot whose description starts with the reader's name. CK_FALSE counts empty readers
// too, and the module numbers its slots from 0, so the count alone is enough to walk them.
CK_SLOT_ID P11Test::SlotOf(const std::string& readerPart) {
    std::string name = Bench().PcscName(readerPart);
    CK_ULONG count = 0;
    EXPECT_EQ(CKR_OK, f->C_GetSlotList(CK_FALSE, nullptr, &count));
    for (CK_SLOT_ID id = 0; id < count; id++) {
        CK_SLOT_INFO info;
        if (f->C_GetSlotInfo(id, &info) != CKR_OK)
            continue;
        // The description is padded with blanks and has no terminating zero, so its length is
        // given and only the start is compared.
        std::string description(reinterpret_cast<char*>(info.slotDescription), sizeof(info.slotDescription));
        if (description.compare(0, name.size(), name) == 0)
            return id;
    }
    throw std::runtime_error("no slot for " + readerPart);
}

CK_SLOT_ID P11Test::Insert(const std::string& card, const std::string& readerPart) {
    // Each reader is noted once, before the card goes in, so that TearDown empties it even if a
    // later step throws.
    if (std::find(m_usedReaders.begin(), m_usedReaders.end(), readerPart) == m_usedReaders.end())
        m_usedReaders.push_back(readerPart);
    Bench().Empty(readerPart);
    Bench().Insert(readerPart, card);
    return SlotOf(readerPart);
}

CK_SESSION_HANDLE P11Test::Open(CK_SLOT_ID slot, CK_FLAGS flags) {
    CK_SESSION_HANDLE session = 0;
    EXPECT_EQ(CKR_OK, f->C_OpenSession(slot, flags, nullptr, nullptr, &session));
    return session;
}

// An empty template is passed as null and matches every object. One search call is made, so at
// most 20 handles come back.
std::vector<CK_OBJECT_HANDLE> P11Test::Find(CK_SESSION_HANDLE session, std::vector<CK_ATTRIBUTE> templ) {
    std::vector<CK_OBJECT_HANDLE> found;
    EXPECT_EQ(CKR_OK, f->C_FindObjectsInit(session, templ.empty() ? nullptr : templ.data(), templ.size()));
    CK_OBJECT_HANDLE handles[20];
    CK_ULONG count = 0;
    EXPECT_EQ(CKR_OK, f->C_FindObjects(session, handles, 20, &count));
    found.assign(handles, handles + count);
    EXPECT_EQ(CKR_OK, f->C_FindObjectsFinal(session));
    return found;
}

CK_OBJECT_HANDLE P11Test::Object(CK_SESSION_HANDLE session, CK_OBJECT_CLASS objectClass, const tBytes& id) {
    // CK_ATTRIBUTE wants a non-const pointer. The template points at this copy and at objectClass,
    // which both outlive the search.
    tBytes idCopy(id);
    std::vector<CK_ATTRIBUTE> templ = {{CKA_CLASS, &objectClass, sizeof(objectClass)},
                                       {CKA_ID, idCopy.data(), idCopy.size()}};
    std::vector<CK_OBJECT_HANDLE> found = Find(session, templ);
    if (found.size() != 1)
        throw std::runtime_error("no single object of that class and ID");
    return found[0];
}

tBytes P11Test::Attribute(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) {
    CK_ATTRIBUTE attribute = {type, nullptr, 0};
    // With a null pValue the module reports just the length, which sizes the buffer for the second
    // call.
    EXPECT_EQ(CKR_OK, f->C_GetAttributeValue(session, object, &attribute, 1));
    tBytes value(attribute.ulValueLen);
    attribute.pValue = value.data();
    EXPECT_EQ(CKR_OK, f->C_GetAttributeValue(session, object, &attribute, 1));
    return value;
}

CK_RV P11Test::Sign(CK_SESSION_HANDLE session, CK_MECHANISM_TYPE mechanism, CK_OBJECT_HANDLE key, const tBytes& data,
                    tBytes* signature) {
    CK_MECHANISM mech = {mechanism, nullptr, 0};
    CK_RV rv = f->C_SignInit(session, &mech, key);
    if (rv != CKR_OK)
        return rv;
    tBytes input(data);
    CK_ULONG length = 0;
    // The null buffer asks for the length and leaves the operation active for the second C_Sign.
    if ((rv = f->C_Sign(session, input.data(), input.size(), nullptr, &length)) != CKR_OK)
        return rv;
    signature->assign(length, 0);
    rv = f->C_Sign(session, input.data(), input.size(), signature->data(), &length);
    // A failed signature leaves an empty result, not the zeros it was filled with.
    signature->resize(rv == CKR_OK ? length : 0);
    return rv;
}

void P11Test::AnswerPin(const std::string& pin) { m_dialogs->answers.push_back({Velna::DLG_OK, pin, ""}); }

void P11Test::CancelPin() { m_dialogs->answers.push_back({Velna::DLG_CANCEL, "", ""}); }

}  // namespace p11_test
