// The PC/SC wrapper and the card base class's command exchange, through the real pcscd and the
// simulated readers: reader list, connections and protocols, GET RESPONSE and wrong-length retries,
// recovery of a lost communication, nested transactions.
#include "CardBench.h"
#include "TestIsoCard.h"
#include "TestSupport.h"
#include "cardlayer/CardFactory.h"
#include "cardlayer/Context.h"
#include "cardlayer/UnknownCard.h"
#include "common/Config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <sys/stat.h>
#include <thread>

using namespace Velna;
using namespace cardlayer_test;

namespace {

// Each name is read up to its zero byte and pos then moves past that byte. The walk ends at an
// empty name or at the end of the buffer: "A\0BC\0\0" gives "A" at 0 and "BC" at 2, and the zero
// at 5 stops it.
std::vector<std::string> SplitMultiString(const CByteArray& oList) {
    std::vector<std::string> names;
    std::string text(reinterpret_cast<const char*>(oList.GetBytes()), oList.Size());
    for (size_t pos = 0; pos < text.size() && text[pos] != '\0';) {
        names.push_back(text.c_str() + pos);
        pos += names.back().size() + 1;
    }
    return names;
}

// A directory that cannot be opened gives an empty list, the same as an empty one. The names come
// in readdir's order, unsorted and without the directory.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (struct dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// Built from the byte range, so a zero byte in the file does not cut the text short.
std::string ReadRawText(const std::string& path) {
    std::vector<unsigned char> bytes = ReadRaw(path);
    return std::string(bytes.begin(), bytes.end());
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// compare() stops at the end of a command shorter than the prefix, which then simply does not
// match.
size_t CountStartingWith(const std::vector<std::string>& commands, const std::string& prefix) {
    return std::count_if(commands.begin(), commands.end(),
                         [&](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; });
}

// Puts a T=0 card into reader 0 before each case. Members are destroyed in reverse order, so the
// context goes before the temporary data home, and the cards that a test body holds go before
// both.
class Exchange : public ::testing::Test {
protected:
    void SetUp() override { bench.Insert(0, "iso-t0"); }

    CardBench& bench = CardBench::Get();
    TempDataHome home;
    CContext context;
};

}  // namespace

TEST(PcscReaders, ListedAsTheServiceNamesThem) {
    CardBench& bench = CardBench::Get();
    CContext context;
    CByteArray oList = context.m_oPCSC.ListReaders();
    // An ASSERT, because the next two checks index back from the end and a shorter list would make
    // Size() - 2 wrap around.
    ASSERT_GE(oList.Size(), 2u);
    EXPECT_EQ(oList.GetByte(oList.Size() - 1), 0);
    EXPECT_EQ(oList.GetByte(oList.Size() - 2), 0) << "a multi-string ends with two zero bytes";
    std::vector<std::string> names = SplitMultiString(oList);
    // Every reader, those that later layers leave out (virtual ones) too.
    for (const std::string& name : bench.AllReaderNames())
        EXPECT_TRUE(Contains(names, name)) << name;
    EXPECT_NE(context.m_oPCSC.GetContext(), 0u) << "the context stays established";
}

// A failed listing releases the shared context (so that a restarted service is picked up); calls
// that other threads are making on it at that moment must still complete on it.
TEST(PcscReaders, ContextReleasedWhileAnotherThreadUsesIt) {
    CardBench& bench = CardBench::Get();
    bench.Insert(0, "iso-t0");
    CContext context;
    std::atomic<bool> stop{false};
    // The card stays in the reader for the whole run, so both a false presence and an exception
    // count as wrong.
    std::atomic<int> wrong{0}, calls{0};
    std::thread user([&] {
        while (!stop) {
            // Caught inside the thread: an exception that left the thread function would end the
            // whole test process.
            try {
                if (!context.m_oPCSC.Status(bench.Reader(0)))
                    wrong++;
            } catch (const CMWException&) {
                wrong++;
            }
            calls++;
        }
    });
    // Runs until there were at least 300 releases and 300 finished calls, so a slowly scheduled
    // user thread still gets its share of overlaps.
    for (int i = 0; i < 300 || calls < 300; i++)
        context.m_oPCSC.ReleaseContext();
    stop = true;
    // Joined before the card is removed, since a Status call after the removal would rightly
    // answer false and be counted as wrong.
    user.join();
    EXPECT_EQ(wrong.load(), 0) << "of " << calls.load() << " calls";
    bench.Remove(0);
}

TEST(PcscReaders, PresenceOfACard) {
    CardBench& bench = CardBench::Get();
    CContext context;
    EXPECT_FALSE(context.m_oPCSC.Status(bench.Reader(0)));
    bench.Insert(0, "iso-t0");
    EXPECT_TRUE(context.m_oPCSC.Status(bench.Reader(0)));
    bench.Remove(0);
    EXPECT_FALSE(context.m_oPCSC.Status(bench.Reader(0)));
    // An empty reader is an answer (false), an unknown reader name is an error.
    ExpectError(VELNA_ERR_NO_READER, [&] { context.m_oPCSC.Status("No Such Reader 00 00"); });
}

TEST(PcscReaders, StatusChangeWithoutWaiting) {
    CardBench& bench = CardBench::Get();
    bench.Insert(1, "iso-t0");
    CContext context;
    // The array carries the state from one call to the next: each call compares with what the call
    // before left in it, so the same array must be passed again.
    tReaderInfo readers[2];
    readers[0].csReader = bench.Reader(0);
    readers[1].csReader = bench.Reader(1);
    EXPECT_TRUE(context.m_oPCSC.GetStatusChange(0, readers, 2)) << "from state 0 every reader counts as changed";
    // The mask leaves out the event counter in the high 16 bits and the other flags, which may
    // vary from run to run.
    EXPECT_EQ(readers[0].ulEventState & (PCSC_STATE_EMPTY | PCSC_STATE_PRESENT | PCSC_STATE_CHANGED),
              PCSC_STATE_EMPTY | PCSC_STATE_CHANGED);
    EXPECT_EQ(readers[1].ulEventState & (PCSC_STATE_EMPTY | PCSC_STATE_PRESENT | PCSC_STATE_CHANGED),
              PCSC_STATE_PRESENT | PCSC_STATE_CHANGED);
    EXPECT_FALSE(context.m_oPCSC.GetStatusChange(0, readers, 2)) << "nothing changed since";
    EXPECT_FALSE(context.m_oPCSC.GetStatusChange(0, nullptr, 0)) << "no reader to watch";
    EXPECT_FALSE(context.m_oPCSC.GetStatusChange(300, nullptr, 0));

    bench.Remove(1);
    EXPECT_TRUE(context.m_oPCSC.GetStatusChange(0, readers, 2));
    EXPECT_EQ(readers[0].ulEventState & PCSC_STATE_CHANGED, 0u) << "the untouched reader";
    EXPECT_EQ(readers[1].ulEventState & PCSC_STATE_CHANGED, PCSC_STATE_CHANGED);
    EXPECT_EQ(readers[1].ulEventState & PCSC_STATE_PRESENT, 0u);
    // After a change ulEventState holds the new state and ulCurrentState the one it was compared
    // with, so a caller can tell a removal from an insertion.
    EXPECT_NE(readers[1].ulCurrentState & PCSC_STATE_PRESENT, 0u) << "the previous state is kept";
}

TEST(PcscReaders, BlockingWaitDoesNotHoldUpCommands) {
    CardBench& bench = CardBench::Get();
    bench.Insert(0, "iso-t0");
    CContext context;
    auto card = TestIsoCard::Connect(bench.Reader(0), &context);
    ASSERT_TRUE(card);

    tReaderInfo watched;
    watched.csReader = bench.Reader(1);
    // Fetches the present state first. A wait that began from state 0 would count the reader as
    // changed and return at once.
    context.m_oPCSC.GetStatusChange(0, &watched, 1);
    std::atomic<bool> bWaitEnded{false};
    std::thread waiter([&] {
        tReaderInfo info = watched;
        // The limit is far longer than the commands below need. If they were held up behind this
        // wait, they would finish only after it and bWaitEnded would already be true.
        context.m_oPCSC.GetStatusChange(20000, &info, 1);
        bWaitEnded = true;
    });
    // Commands on the same (shared) PC/SC access go through while the other thread waits.
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(card->getSW12(card->SendAPDU(Hex(std::string("00A4040C09") + TestIsoCard::APPLET_AID))), 0x9000u);
    EXPECT_FALSE(bWaitEnded) << "the commands did not have to wait for the state query";
    bench.Insert(1, "iso-t0");  // ends the wait
    waiter.join();
    EXPECT_TRUE(bWaitEnded);
}

TEST(PcscConnect, EmptyReaderGivesNoHandle) {
    CardBench& bench = CardBench::Get();
    CContext context;
    // A start value that is no protocol shows that the call left the output alone instead of
    // writing 0 to it.
    unsigned long ulProtocol = 99;
    EXPECT_EQ(context.m_oPCSC.Connect(bench.Reader(0), PCSC_SHARE_SHARED, PCSC_PROTOCOL_T0_OR_T1, &ulProtocol), 0u);
    EXPECT_EQ(ulProtocol, 99u) << "no protocol reported";
    EXPECT_EQ(CardFactoryConnect(bench.Reader(0), &context), nullptr);
}

TEST(PcscConnect, ProtocolBelongsToEachCard) {
    CardBench& bench = CardBench::Get();
    bench.Insert(0, "iso-t0");
    bench.Insert(1, "iso-t1");
    // Both cards share this context, so a protocol remembered there instead of per card would be
    // overwritten by the second connection.
    CContext context;
    auto t0 = TestIsoCard::Connect(bench.Reader(0), &context);
    auto t1 = TestIsoCard::Connect(bench.Reader(1), &context);  // connected last
    ASSERT_TRUE(t0 && t1);
    EXPECT_EQ(t0->GetProtocol(), PCSC_PROTOCOL_T0);
    EXPECT_EQ(t1->GetProtocol(), PCSC_PROTOCOL_T1);
    EXPECT_TRUE(t0->GetATR().Equals(Hex("3B021450")));

    bench.ClearLog(0);
    bench.ClearLog(1);
    // A case-4 command: T=0 sends it without its Le, T=1 with it.
    CByteArray oSelect = Hex(std::string("00A4040009") + TestIsoCard::APPLET_AID + "00");
    t0->SendAPDU(oSelect);
    t1->SendAPDU(oSelect);
    ASSERT_FALSE(bench.Commands(0).empty());
    ASSERT_FALSE(bench.Commands(1).empty());
    // The command is 5 + 9 + 1 = 15 bytes, logged as two hex digits each: 28 digits without the
    // Le, 30 with it. Only the first logged command is compared, because a GET RESPONSE may follow
    // it under T=0.
    EXPECT_EQ(bench.Commands(0)[0].size(), 2 * (oSelect.Size() - 1));
    EXPECT_EQ(bench.Commands(1)[0].size(), 2 * oSelect.Size());
}

TEST_F(Exchange, GetResponseFetchesAWaitingAnswer) {
    auto card = TestIsoCard::Connect(bench.Reader(0), &context);
    ASSERT_TRUE(card);
    bench.ClearLog(0);
    // A SELECT that returns the FCP: under T=0 the card answers 61xx first.
    CByteArray oResp = card->SendAPDU(Hex("00A4080002D001"));
    EXPECT_EQ(card->getSW12(oResp), 0x9000u);
    EXPECT_EQ(oResp.GetByte(0), 0x62) << "the FCP came back";
    std::vector<std::string> commands = bench.Commands(0);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].substr(0, 8), "00C00000");
    // Ten digits are the four header bytes and one length byte, which is taken from the card's
    // 61xx and not fixed here.
    EXPECT_EQ(commands[1].size(), 10u);
}

TEST_F(Exchange, ScriptedGetResponseAndWrongLength) {
    auto card = TestIsoCard::Connect(bench.Reader(0), &context);
    ASSERT_TRUE(card);
    // Makes D001 the current file, which the READ BINARY commands below read from.
    card->SendAPDU(Hex("00A4080C02D001"));
    bench.ClearLog(0);
    bench.Control(0).fault("00B0000000", "answer 6C08");
    CByteArray oResp = card->SendAPDU(Hex("00B0000000"));
    std::vector<std::string> commands = bench.Commands(0);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1], "00B0000008") << "the same command with the length the card asked for";
    // Eight data bytes and the two status bytes; the 6C08 of the first attempt is not part of the
    // result.
    EXPECT_EQ(oResp.Size(), 10u);

    bench.ClearLog(0);
    bench.Control(0).fault("00B0000004", "answer 611C");
    card->SendAPDU(Hex("00B0000004"));
    commands = bench.Commands(0);
    ASSERT_EQ(commands.size(), 2u);
    // The second byte of 611C becomes the length of the GET RESPONSE.
    EXPECT_EQ(commands[1], "00C000001C");
}

TEST_F(Exchange, CardThatKeepsAskingIsNotFollowedForever) {
    auto card = TestIsoCard::Connect(bench.Reader(0), &context);
    ASSERT_TRUE(card);
    bench.ClearLog(0);
    // More faults than the exchange will follow, so it has to give up by itself and hand the last
    // status word to the caller.
    for (int i = 0; i < 20; i++)
        bench.Control(0).fault("*", "answer 6C04");
    CByteArray oResp = card->SendAPDU(Hex("00B0000000"));
    EXPECT_EQ(card->getSW12(oResp), 0x6C04u);
    // The first command and at most ten repeats.
    EXPECT_LE(bench.Commands(0).size(), 11u);
    EXPECT_EQ(card->GetLockCount(), 0u);
    // At least nine of the twenty faults are still queued and would otherwise hit the next
    // commands sent to this reader.
    bench.Control(0).request("fault clear");
}

TEST_F(Exchange, LostCommunicationIsRecovered) {
    auto card = TestIsoCard::Connect(bench.Reader(0), &context);
    ASSERT_TRUE(card);
    bench.ClearLog(0);
    // The pattern * matches whatever command comes next; the fault is used up by it, so the
    // commands of the recovery get through.
    bench.Control(0).fault("*", "comm-error");
    CByteArray oResp = card->SendAPDU(Hex("00A4080C02D001"));
    EXPECT_EQ(card->getSW12(oResp), 0x9000u);
    std::vector<std::string> commands = bench.Commands(0);
    // The lost command, the applet selected again after the reset, the command once more.
    EXPECT_EQ(CountStartingWith(commands, "00A4080C02D001"), 2u);
    EXPECT_EQ(CountStartingWith(commands, "00A4040C09" + std::string(TestIsoCard::APPLET_AID)), 1u);
    EXPECT_EQ(card->GetLockCount(), 0u);
}

TEST_F(Exchange, RecoveryKeepsTheOpenTransaction) {
    auto card = TestIsoCard::Connect(bench.Reader(0), &context);
    ASSERT_TRUE(card);
    // Locked twice so that the depth is checked too: a recovery that merely took the transaction
    // again would leave a count of 1.
    card->Lock();
    card->Lock();
    bench.Control(0).fault("*", "comm-error");
    card->SendAPDU(Hex("00A4080C02D001"));
    EXPECT_EQ(card->GetLockCount(), 2u);
    card->Unlock();
    card->Unlock();
    EXPECT_EQ(card->GetLockCount(), 0u);
    // The transaction was really ended: another connection gets the card.
    CContext other;
    auto second = TestIsoCard::Connect(bench.Reader(0), &other);
    ASSERT_TRUE(second);
    // Under PC/SC a transaction held by another connection would keep this Lock waiting.
    second->Lock();
    second->Unlock();
}

TEST_F(Exchange, UnknownCardCannotRecoverItsApplet) {
    // The factory returns a plain pointer that the caller owns.
    std::unique_ptr<CCard> card(CardFactoryConnect(bench.Reader(0), &context));
    ASSERT_TRUE(card);
    bench.Control(0).fault("*", "comm-error");
    // The same fault as in LostCommunicationIsRecovered, but here the command ends in an error
    // instead of being sent again, and the caller has to repeat it.
    ExpectError(VELNA_ERR_NOT_TRANSACTED, [&] { card->SendAPDU(Hex("00A4080C02D001")); });
    EXPECT_EQ(card->GetLockCount(), 0u);
    // The card was brought back all the same and answers the next command.
    EXPECT_EQ(card->getSW12(card->SendAPDU(Hex("00A4080C02D001"))), 0x9000u);
}

TEST_F(Exchange, NestedTransactionsAreOneTransaction) {
    auto card = TestIsoCard::Connect(bench.Reader(0), &context);
    CContext other;
    // Connected through a context of its own and before the first Lock, so that connecting does
    // not itself have to wait for the transaction.
    auto intruder = TestIsoCard::Connect(bench.Reader(0), &other);
    ASSERT_TRUE(card && intruder);
    bench.ClearLog(0);

    card->Lock();
    card->Lock();
    std::atomic<bool> bStarted{false};
    std::thread t([&] {
        bStarted = true;
        intruder->SendAPDU(Hex("00B1000000"));  // waits until the transaction ends
    });
    while (!bStarted)
        std::this_thread::yield();
    // bStarted only tells that the thread runs, not that its command is on the way. If the pause
    // is too short the command just comes later, which cannot make the test fail wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let it reach the service
    card->SendAPDU(Hex("00A1000000"));
    card->Unlock();  // still inside the outer transaction
    card->SendAPDU(Hex("00A2000000"));
    card->Unlock();
    // Joined before the log is read, so that the waiting command is in it.
    t.join();
    card->Unlock();  // one Unlock too many: logged, nothing changes
    EXPECT_EQ(card->GetLockCount(), 0u);

    std::vector<std::string> commands = bench.Commands(0);
    // A command that is not found gets the position commands.size(), which would pass for "last";
    // the number of commands is therefore checked before the order.
    auto pos = [&](const std::string& c) { return std::find(commands.begin(), commands.end(), c) - commands.begin(); };
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_LT(pos("00A1000000"), pos("00B1000000"));
    EXPECT_LT(pos("00A2000000"), pos("00B1000000")) << "the other connection came in only after the last Unlock";
}

TEST_F(Exchange, FailedCommandLeavesTheLockCount) {
    auto card = TestIsoCard::Connect(bench.Reader(0), &context);
    ASSERT_TRUE(card);
    card->Lock();
    bench.Remove(0);
    ExpectError(VELNA_ERR_NO_CARD, [&] { card->SendAPDU(Hex("00A4080C02D001")); });
    // The caller's Lock still stands after the error, so the caller still owes its Unlock, which
    // must work with the card gone.
    EXPECT_EQ(card->GetLockCount(), 1u);
    card->Unlock();
    EXPECT_FALSE(card->Status());
}

TEST_F(Exchange, ReaderAttributesNeverRaise) {
    auto card = TestIsoCard::Connect(bench.Reader(0), &context);
    ASSERT_TRUE(card);
    card->GetIFDVersion();  // whatever the reader reports
    EXPECT_TRUE(card->Status());
    // Clears the handle, after which the queries answer false or empty instead of raising an
    // error.
    card->Disconnect(DISCONNECT_RESET_CARD);
    EXPECT_EQ(card->GetHandle(), 0u);
    EXPECT_FALSE(card->Status());
    EXPECT_TRUE(card->GetIFDVersion().Size() == 0);
    card->Disconnect();  // nothing left to disconnect
}

TEST(PcscLog, CommandsAreLoggedWithoutTheirData) {
    TempDataHome home;
    std::string logDir = home.Root() + "/logs";
    ASSERT_EQ(mkdir(logDir.c_str(), 0700), 0);
    // Before the logger's first use in this process.
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_LOGGING_LEVEL, L"debug");
    // Widens the path character by character, which is enough for an ASCII path.
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_LOGGING_DIRNAME,
                       std::wstring(logDir.begin(), logDir.end()));
    CardBench& bench = CardBench::Get();
    bench.Insert(0, "iso-t0");
    CContext context;
    auto card = TestIsoCard::Connect(bench.Reader(0), &context);
    ASSERT_TRUE(card);
    card->SendAPDU(Hex(std::string("00A4040C09") + TestIsoCard::APPLET_AID));
    // Lc 08, then the digits 1234 as ASCII 31 to 34, padded with FF to eight bytes.
    card->SendAPDU(Hex("002000810831323334FFFFFFFF"));  // a VERIFY with its PIN
    card->SendAPDU(Hex("00D600000455667788"));          // an UPDATE BINARY with its data

    std::string all;
    // Reads every file in the directory, so the test does not depend on how the logger names them.
    for (const std::string& name : FilesIn(logDir))
        all += std::string(ReadRawText(logDir + "/" + name));
    // The SELECT is logged whole. For the two commands below, the bracket closing right after the
    // fifth byte shows that only the header and the length were written.
    EXPECT_NE(all.find("SCardTransmit(00 A4 04 0C 09 A0 00 00 01 51 4A 55 52 4E)"), std::string::npos) << all;
    EXPECT_NE(all.find("SCardTransmit(00 20 00 81 08)"), std::string::npos);
    EXPECT_NE(all.find("SCardTransmit(00 D6 00 00 04)"), std::string::npos);
    EXPECT_EQ(all.find("31 32 33 34"), std::string::npos) << "no PIN in the log";
    EXPECT_EQ(all.find("55 66 77 88"), std::string::npos) << "no data in the log";
}
