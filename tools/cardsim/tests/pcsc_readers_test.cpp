// The simulated readers as PC/SC clients see them through the real pcscd.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "tests/pcsc_client.h"

namespace cardsim::test {
namespace {

using Readers = BenchTest;

TEST_F(Readers, AreListedWithTheirNamesInOrder) {
    std::vector<std::string> listed = context().readers();
    ASSERT_EQ(listed.size(), bench().readers().size());
    ASSERT_GE(listed.size(), 9U) << "the bench offers more readers than the card layer's eight";
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(listed[i].rfind(bench().readers()[i].name + " ", 0), 0U) << listed[i];
    auto named = [&](const std::string& part) {
        return std::count_if(listed.begin(), listed.end(),
                             [&](const std::string& n) { return n.find(part) != std::string::npos; });
    };
    EXPECT_EQ(named("Virtual Smart Card"), 1);
    EXPECT_EQ(named("Windows Hello for Business"), 1);
    EXPECT_EQ(named("GemPC Pinpad"), 1);
    EXPECT_EQ(named("ACR83U"), 1);
}

TEST_F(Readers, InsertionAndRemovalWakeAWaitingClient) {
    const std::string name = pcscName(0);
    SCARD_READERSTATE state{};
    state.szReader = name.c_str();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    ASSERT_EQ(SCardGetStatusChange(context().get(), 0, &state, 1), SCARD_S_SUCCESS);
    ASSERT_TRUE(state.dwEventState & SCARD_STATE_EMPTY);

    // The client blocks without a time limit; only the card event can wake it.
    std::thread inserter([&] { control(0).insert(cardPath("iso-test-card.json")); });
    state.dwCurrentState = state.dwEventState & ~SCARD_STATE_CHANGED;
    LONG rv = SCardGetStatusChange(context().get(), INFINITE, &state, 1);
    inserter.join();
    ASSERT_EQ(rv, SCARD_S_SUCCESS);
    EXPECT_TRUE(state.dwEventState & SCARD_STATE_PRESENT);

    ASSERT_TRUE(waitForPresence(context(), name, true, std::chrono::seconds(5)));
    std::thread remover([&] { control(0).remove(); });
    state.dwCurrentState = SCARD_STATE_PRESENT;
    rv = SCardGetStatusChange(context().get(), INFINITE, &state, 1);
    remover.join();
    ASSERT_EQ(rv, SCARD_S_SUCCESS);
    EXPECT_TRUE(state.dwEventState & SCARD_STATE_EMPTY);
    EXPECT_FALSE(state.dwEventState & SCARD_STATE_PRESENT);
}

// The reader's state as pcscd reports it at this moment, without waiting for a change.
DWORD stateNow(const PcscContext& context, const std::string& reader, DWORD* atrLength = nullptr) {
    SCARD_READERSTATE state{};
    state.szReader = reader.c_str();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    const LONG rv = SCardGetStatusChange(context.get(), 0, &state, 1);
    if (rv != SCARD_S_SUCCESS)
        throw PcscError("SCardGetStatusChange", rv);
    if (atrLength)
        *atrLength = state.cbAtr;
    return state.dwEventState;
}

// insert, remove and reinsert return once pcscd has taken the change in, so a client asking right
// after sees it; also a card put back at once after a command found it gone (pcsc-lite then marks
// the reader empty by itself, before its event thread has looked), many times over.
TEST_F(Readers, CardChangesReturnOncePcscdHasSeenThem) {
    const std::string name = pcscName(0);
    DWORD atrLength = 0;
    control(0).insert(cardPath("iso-test-card.json"));
    EXPECT_TRUE(stateNow(context(), name, &atrLength) & SCARD_STATE_PRESENT);
    EXPECT_GT(atrLength, 0U) << "powered up";
    control(0).remove();
    EXPECT_TRUE(stateNow(context(), name) & SCARD_STATE_EMPTY);
    control(0).reinsert();
    EXPECT_TRUE(stateNow(context(), name, &atrLength) & SCARD_STATE_PRESENT);
    EXPECT_GT(atrLength, 0U);

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            CardConnection card(context(), name);
            control(0).fault("*", "remove");
            Bytes answer;
            ASSERT_NE(card.tryTransmit(fromHex("00A4000C023F00"), answer), SCARD_S_SUCCESS);
        }
        control(0).reinsert();
        ASSERT_TRUE(stateNow(context(), name, &atrLength) & SCARD_STATE_PRESENT);
        ASSERT_GT(atrLength, 0U) << "pcscd powered the card up again";
        CardConnection card(context(), name);
        ASSERT_EQ(card.transmit("00A4000C023F00"), fromHex("9000"));
    }
}

TEST_F(Readers, EveryReaderHoldsACardOfItsOwn) {
    const std::size_t count = bench().readers().size();
    for (std::size_t i = 0; i < count; ++i)
        insert(i, "iso-test-card.json");
    std::vector<std::unique_ptr<CardConnection>> cards;
    for (std::size_t i = 0; i < count; ++i)
        cards.push_back(std::make_unique<CardConnection>(context(), pcscName(i)));
    // Each reader writes its own index into its card; every card keeps only its own.
    for (std::size_t i = 0; i < count; ++i) {
        const auto b = static_cast<std::uint8_t>(i);
        ASSERT_EQ(cards[i]->transmit("00A4090C045F00EF03"), fromHex("9000"));
        ASSERT_EQ(cards[i]->transmit(Bytes{0x00, 0xD6, 0x00, 0x00, 0x01, b}), fromHex("9000"));
    }
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(cards[i]->transmit("00B0000001"), (Bytes{static_cast<std::uint8_t>(i), 0x90, 0x00}));
        EXPECT_EQ(logOf(i, "apdu").size(), 3U) << "reader " << i << " saw commands of another reader";
    }
}

TEST_F(Readers, ServeClientsOnAllReadersAtOnce) {
    const std::size_t count = bench().readers().size();
    for (std::size_t i = 0; i < count; ++i)
        insert(i, "iso-test-card.json");
    constexpr int kRounds = 100;
    std::vector<std::future<int>> clients;
    for (std::size_t i = 0; i < count; ++i) {
        clients.push_back(std::async(std::launch::async, [this, i] {
            PcscContext own;
            CardConnection card(own, pcscName(i));
            int good = 0;
            for (int round = 0; round < kRounds; ++round) {
                const auto b = static_cast<std::uint8_t>(i * 16 + round % 16);
                good += card.transmit("00A4080C045F00EF03") == fromHex("9000") &&
                        card.transmit(Bytes{0x00, 0xD6, 0x00, 0x00, 0x01, b}) == fromHex("9000") &&
                        card.transmit("00B0000001") == (Bytes{b, 0x90, 0x00});
            }
            return good;
        }));
    }
    // Meanwhile the control sockets keep answering.
    for (int round = 0; round < 20; ++round)
        for (std::size_t i = 0; i < count; ++i)
            control(i).request("status");
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(clients[i].get(), kRounds) << "reader " << i;
}

TEST_F(Readers, ControlSocketRefusesBadRequestsAndCarriesOn) {
    ControlClient c = control(0);
    const char* bad[] = {"",
                         "fly",
                         "insert",
                         "insert /nonexistent/card.json",
                         "remove",
                         "reinsert",
                         "keypad",
                         "keypad 12a4",
                         "fault",
                         "fault * delay -5",
                         "option read_max 1",
                         "pinpad laser",
                         "wait-keypad soon",
                         "log everything",
                         "status now"};
    for (const char* request : bad)
        EXPECT_THROW(c.request(request), ControlError) << "'" << request << "'";
    // A broken card image names its fault and leaves the reader empty.
    const auto broken =
        std::filesystem::temp_directory_path() / ("cardsim-broken-" + std::to_string(::getpid()) + ".json");
    std::ofstream(broken) << R"({"format": "jurn-cardsim-image/1", "atr": "3B00", "files": [{"path": "3F00/0001"}]})";
    try {
        c.insert(broken.string());
        ADD_FAILURE() << "a broken image was inserted";
    } catch (const ControlError& e) {
        EXPECT_NE(std::string(e.what()).find("MF"), std::string::npos) << e.what();
    }
    std::filesystem::remove(broken);
    std::string status;
    c.request("status", &status);
    EXPECT_EQ(status.rfind("card=absent", 0), 0U) << status;
    insert(0, "iso-test-card.json");
    EXPECT_THROW(c.insert(cardPath("iso-test-card.json")), ControlError) << "a second card into a full reader";
}

TEST_F(Readers, AnEmptyReaderRefusesAConnection) {
    SCARDHANDLE handle = 0;
    DWORD protocol = 0;
    EXPECT_EQ(SCardConnect(context().get(), pcscName(0).c_str(), SCARD_SHARE_SHARED,
                           SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &handle, &protocol),
              SCARD_E_NO_SMARTCARD);
}

// The card service stopped and started again, as the tests of a program that outlives it do: while
// it is away no client reaches it; back, it lists the same readers, each empty or with the card
// given for it already there at a client's first look. An outage that is not resumed ends with the
// service back and its readers empty.
TEST_F(Readers, ComeBackAfterAnOutageWithTheCardsGiven) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < bench().readers().size(); ++i)
        names.push_back(pcscName(i));
    for (const bool resumed : {true, false}) {
        SCOPED_TRACE(resumed ? "resumed with a card" : "not resumed");
        {
            ServiceOutage outage(bench());
            EXPECT_THROW(PcscContext(), PcscError);
            if (resumed)
                outage.resume({{"PinPad B", cardPath("iso-test-card.json")}});
        }
        PcscContext back;
        ASSERT_EQ(back.readers(), names);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const bool present = (stateNow(back, names[i]) & SCARD_STATE_PRESENT) != 0;
            EXPECT_EQ(present, resumed && i == 1) << names[i];
        }
        if (resumed) {
            {
                CardConnection card(back, names[1]);
                EXPECT_EQ(card.transmit("00A4000C023F00"), fromHex("9000"));
            }
            // Its control socket is back too, and takes the card out.
            control(1).remove();
            EXPECT_TRUE(stateNow(back, names[1]) & SCARD_STATE_EMPTY);
        }
    }
}

}  // namespace
}  // namespace cardsim::test
