// A caller that forks: the child (without exec) initialises the module again and gets a module of its
// own, whatever the parent had under way at the fork, and the parent goes on as before.
#include "P11Fixture.h"

#include "common/tests/ForkedChild.h"

#include <chrono>
#include <functional>
#include <future>
#include <ostream>
#include <sstream>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace p11_test;

namespace {

const char* const CARD = "chip1-vob";

// How long the test waits for something that happens at once when the module works: only a bound
// that turns a hang into a failure.
const auto HANG = std::chrono::seconds(60);

std::string Rv(CK_RV rv) {
    std::ostringstream text;
    text << "0x" << std::hex << rv;
    return text.str();
}

// What the child does: the module knows nothing of the parent's sessions and login, before and after
// its C_Initialize, and reads the card through connections of its own. Only the report tells the
// parent what went wrong: no test framework runs in the child.
void ChildUsesTheModule(CK_FUNCTION_LIST_PTR f, CK_SLOT_ID slot, CK_SESSION_HANDLE parentSession,
                        const tBytes& certificate, JurnTest::ChildReport& report) {
    auto expect = [&report](CK_RV expected, CK_RV rv, const std::string& call) {
        report.Check(rv == expected, call + ": " + Rv(rv) + ", not " + Rv(expected));
    };
    CK_ULONG count = 0;
    expect(CKR_CRYPTOKI_NOT_INITIALIZED, f->C_GetSlotList(CK_FALSE, nullptr, &count),
           "C_GetSlotList before C_Initialize");
    CK_C_INITIALIZE_ARGS args = {nullptr, nullptr, nullptr, nullptr, CKF_OS_LOCKING_OK, nullptr};
    expect(CKR_OK, f->C_Initialize(&args), "C_Initialize");
    CK_SESSION_INFO info;
    expect(CKR_SESSION_HANDLE_INVALID, f->C_GetSessionInfo(parentSession, &info), "the parent's session");
    CK_SLOT_ID present[10];
    count = 10;
    expect(CKR_OK, f->C_GetSlotList(CK_TRUE, present, &count), "C_GetSlotList");
    report.Check(count == 1 && present[0] == slot, "the slot with the card is not listed alone");
    CK_SLOT_ID event = 0;
    expect(CKR_NO_EVENT, f->C_WaitForSlotEvent(CKF_DONT_BLOCK, &event, nullptr), "C_WaitForSlotEvent");

    CK_SESSION_HANDLE session = 0;
    expect(CKR_OK, f->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session), "C_OpenSession");
    expect(CKR_USER_NOT_LOGGED_IN, f->C_Logout(session), "C_Logout (a login of the parent's)");
    CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
    tBytes id(AUTH_ID);
    CK_ATTRIBUTE templ[] = {{CKA_CLASS, &certificateClass, sizeof(certificateClass)}, {CKA_ID, id.data(), id.size()}};
    expect(CKR_OK, f->C_FindObjectsInit(session, templ, 2), "C_FindObjectsInit");
    CK_OBJECT_HANDLE found[4];
    count = 0;
    expect(CKR_OK, f->C_FindObjects(session, found, 4, &count), "C_FindObjects");
    expect(CKR_OK, f->C_FindObjectsFinal(session), "C_FindObjectsFinal");
    report.Check(count == 1, "authentication certificates found: " + std::to_string(count));
    if (count == 1) {
        tBytes value(certificate.size() + 1);
        CK_ATTRIBUTE attribute = {CKA_VALUE, value.data(), value.size()};
        expect(CKR_OK, f->C_GetAttributeValue(session, found[0], &attribute, 1), "C_GetAttributeValue");
        value.resize(attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION ? 0 : attribute.ulValueLen);
        report.Check(value == certificate, "the certificate read in the child differs");
    }
    expect(CKR_OK, f->C_CloseSession(session), "C_CloseSession");
    expect(CKR_OK, f->C_Finalize(nullptr), "C_Finalize");
}

class ForkTest;

// What the parent has under way when it forks: begun before the fork, ended after the child's end.
struct tUnderWay {
    const char* name;
    // Begins it and returns what ends it.
    std::function<std::function<void()>(ForkTest& test, CK_SLOT_ID slot, CK_SESSION_HANDLE session)> begin;
    bool loggedInAfter;  // the parent's session is logged in once it ended
};

void PrintTo(const tUnderWay& underWay, std::ostream* os) { *os << underWay.name; }

class ForkTest : public P11Test, public ::testing::WithParamInterface<tUnderWay> {
public:
    CK_FUNCTION_LIST_PTR Functions() { return f; }
    using P11Test::AnswerPin;
    using P11Test::Bench;
    using P11Test::SlotOf;
    Velna::p15test::CScriptedPinDialogs& Dialogs() { return *m_dialogs; }
    std::vector<std::string>& UsedReaders() { return m_usedReaders; }
};

// The login of a session of the parent, with the PIN given.
std::function<void()> LoggedIn(ForkTest& test, CK_SLOT_ID, CK_SESSION_HANDLE session) {
    unsigned char pin[] = "1234";
    EXPECT_EQ(CKR_OK, test.Functions()->C_Login(session, CKU_USER, pin, 4));
    return [] {};
}

// A thread of the parent that waits for a slot event (seen asleep in a step of the wait: pcsc-lite
// has no fork handlers, and a child made while a thread of the parent holds its process-wide lock
// cannot use it); a card inserted into the other reader ends it.
std::function<void()> WaitingForAnEvent(ForkTest& test, CK_SLOT_ID, CK_SESSION_HANDLE) {
    // The card put in for the test is an event already: the wait is for the next one.
    CK_SLOT_ID seen = 0;
    while (test.Functions()->C_WaitForSlotEvent(CKF_DONT_BLOCK, &seen, nullptr) == CKR_OK) {
    }
    auto started = std::make_shared<std::promise<pid_t>>();
    auto waiting = std::make_shared<std::future<std::pair<CK_RV, CK_SLOT_ID>>>(
        std::async(std::launch::async, [f = test.Functions(), started] {
            started->set_value(static_cast<pid_t>(syscall(SYS_gettid)));
            CK_SLOT_ID slot = 999;
            CK_RV rv = f->C_WaitForSlotEvent(0, &slot, nullptr);
            return std::make_pair(rv, slot);
        }));
    const pid_t thread = started->get_future().get();
    const auto giveUp = std::chrono::steady_clock::now() + HANG;
    bool asleep = false;
    while (!(asleep = ThreadWaitsInAStep(thread)) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    EXPECT_TRUE(asleep) << "the wait did not start; system call " << SystemCallOf(thread);
    return [&test, waiting] {
        test.UsedReaders().push_back("PinPad B");
        test.Bench().Insert("PinPad B", CARD);
        ASSERT_EQ(std::future_status::ready, waiting->wait_for(HANG)) << "the wait did not end";
        auto result = waiting->get();
        EXPECT_EQ(CKR_OK, result.first);
        EXPECT_EQ(test.SlotOf("PinPad B"), result.second);
    };
}

// A thread of the parent in C_Login, holding the module lock while the PIN dialog asks for the PIN;
// it is answered once the child has ended.
std::function<void()> AskingForThePin(ForkTest& test, CK_SLOT_ID, CK_SESSION_HANDLE session) {
    auto asking = std::make_shared<std::promise<void>>();
    auto forked = std::make_shared<std::promise<void>>();
    test.AnswerPin("1234");
    test.Dialogs().whileAsking = [asking, done = forked->get_future().share()] {
        asking->set_value();
        done.wait();
    };
    auto login = std::make_shared<std::future<CK_RV>>(std::async(
        std::launch::async, [f = test.Functions(), session] { return f->C_Login(session, CKU_USER, nullptr, 0); }));
    EXPECT_EQ(std::future_status::ready, asking->get_future().wait_for(HANG)) << "the PIN was not asked for";
    return [forked, login] {
        forked->set_value();
        ASSERT_EQ(std::future_status::ready, login->wait_for(HANG)) << "the login did not end";
        EXPECT_EQ(CKR_OK, login->get());
    };
}

TEST_P(ForkTest, ChildInitialisesAfreshAndTheParentGoesOn) {
    CK_SLOT_ID slot = Insert(CARD);
    CK_SESSION_HANDLE session = Open(slot);
    const tBytes certificate = Attribute(session, Object(session, CKO_CERTIFICATE, AUTH_ID), CKA_VALUE);
    ASSERT_FALSE(certificate.empty());
    std::function<void()> end = GetParam().begin(*this, slot, session);
    ASSERT_FALSE(HasFailure());

    EXPECT_EQ("", JurnTest::RunInForkedChild([&](JurnTest::ChildReport& report) {
                  ChildUsesTheModule(f, slot, session, certificate, report);
              }));
    end();

    CK_SESSION_INFO info;
    ASSERT_EQ(CKR_OK, f->C_GetSessionInfo(session, &info));
    EXPECT_EQ(certificate, Attribute(session, Object(session, CKO_CERTIFICATE, AUTH_ID), CKA_VALUE));
    EXPECT_EQ(GetParam().loggedInAfter ? CKR_OK : CKR_USER_NOT_LOGGED_IN, f->C_Logout(session));
    EXPECT_EQ(CKR_OK, f->C_CloseSession(session));
}

INSTANTIATE_TEST_SUITE_P(UnderWay, ForkTest,
                         ::testing::Values(tUnderWay{"ALoggedInSession", LoggedIn, true},
                                           tUnderWay{"AThreadWaitingForAnEvent", WaitingForAnEvent, false},
                                           tUnderWay{"AThreadAskingForThePin", AskingForThePin, true}),
                         [](const ::testing::TestParamInfo<tUnderWay>& info) { return std::string(info.param.name); });

}  // namespace
