/*
 * Drives the simulated readers through the bench's control connection and confirms each insertion
 * or removal through the PC/SC service, so that a test goes on only once the service has seen the
 * change. A reader index counts the readers without a PIN pad: m_plain turns it into the bench's
 * own index, and the bench's name is then looked up in the service's list. The single instance is
 * built on first use, and its constructor brings those readers to a known state before a test
 * touches them.
 */
#include "CardBench.h"
#include "PcscServiceContext.h"

#include <PCSC/winscard.h>

#include <chrono>
#include <stdexcept>

namespace cardlayer_test {

namespace {

const DWORD PRESENCE_TIMEOUT_MS = 30000;  // a bound for a loaded machine; the wait ends at the event

// A query that reports the reader's state whatever it is.
SCARD_READERSTATE UnawareState(const std::string& reader) {
    // The structure keeps only a pointer into reader, so the string must outlive it.
    SCARD_READERSTATE state = SCARD_READERSTATE();
    state.szReader = reader.c_str();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    return state;
}

// The service's reader list, read without the card layer.
std::vector<std::string> ListedReaders() {
    CPcscContext context;
    SCARDCONTEXT hContext = context.Get();
    DWORD dwLen = 0;
    std::vector<std::string> names;
    if (SCardListReaders(hContext, nullptr, nullptr, &dwLen) == SCARD_S_SUCCESS) {
        std::string buffer(dwLen, '\0');
        if (SCardListReaders(hContext, nullptr, &buffer[0], &dwLen) == SCARD_S_SUCCESS) {
            // The list is a run of zero-terminated names with one more zero at the end: for A, 0,
            // B, 0, 0 the loop takes A at 0 and B at 2, then stops at 4.
            for (size_t pos = 0; pos < buffer.size() && buffer[pos] != '\0';) {
                names.push_back(buffer.c_str() + pos);
                pos += names.back().size() + 1;
            }
        }
    }
    return names;
}

}  // namespace

CardBench& CardBench::Get() {
    static CardBench bench;
    return bench;
}

CardBench::CardBench() : m_bench(cardsim::Bench::fromEnvironment()) {
    const auto& readers = m_bench.readers();
    for (size_t i = 0; i < readers.size(); i++) {
        if (readers[i].pinpad == "none")
            m_plain.push_back(i);
    }
    for (size_t i = 0; i < m_plain.size(); i++) {
        try {
            Control(i).remove();
        } catch (const cardsim::ControlError&) {
            // the reader was empty
        }
        WaitPresence(Reader(i), false);
        Control(i).request("fault clear");  // faults a former test left unused
        // Cleared last, so that log lines from the removal and the reset don't show up in the
        // first test's Commands.
        ClearLog(i);
    }
}

std::string CardBench::Reader(size_t i) {
    const std::string& friendly = m_bench.readers().at(m_plain.at(i)).name;
    // The blank belongs to the comparison: "Sim 1" has to match "Sim 1 00 00" but not "Sim 10 00
    // 00".
    for (const std::string& name : ListedReaders()) {
        if (name.compare(0, friendly.size() + 1, friendly + " ") == 0)
            return name;
    }
    throw std::runtime_error("reader not listed: " + friendly);
}

std::vector<std::string> CardBench::AllReaderNames() {
    std::vector<std::string> names;
    std::vector<std::string> listed = ListedReaders();
    for (const auto& reader : m_bench.readers()) {
        for (const std::string& name : listed) {
            if (name.compare(0, reader.name.size() + 1, reader.name + " ") == 0)
                names.push_back(name);
        }
    }
    return names;
}

cardsim::ControlClient& CardBench::Control(size_t i) {
    // The client is made on first use and kept in the map, so the returned reference stays valid
    // as long as the bench.
    auto& control = m_controls[i];
    if (!control)
        control = std::make_unique<cardsim::ControlClient>(m_bench.control(m_bench.readers().at(m_plain.at(i))));
    return *control;
}

std::string CardBench::ImagePath(const std::string& image) {
    return std::string(JURN_CARDLAYER_TEST_CARDS) + "/" + image + ".json";
}

void CardBench::Insert(size_t i, const std::string& image) {
    Control(i).insert(ImagePath(image));
    WaitPresence(Reader(i), true);
}

void CardBench::Remove(size_t i) {
    Control(i).remove();
    WaitPresence(Reader(i), false);
}

std::vector<std::string> CardBench::Commands(size_t i) {
    // Log lines of commands: "apdu <command> <answer or outcome>".
    std::vector<std::string> commands;
    for (const std::string& line : Control(i).log()) {
        if (line.compare(0, 5, "apdu ") != 0)
            continue;
        // "apdu 00A40000 9000" has its second blank at 13, so 8 characters from 5 are taken:
        // 00A40000. Without a second blank the rest of the line is the command.
        size_t end = line.find(' ', 5);
        commands.push_back(line.substr(5, end == std::string::npos ? std::string::npos : end - 5));
    }
    return commands;
}

void CardBench::ClearLog(size_t i) { Control(i).clearLog(); }

void CardBench::WaitPresence(const std::string& reader, bool present) {
    CPcscContext context;
    SCARDCONTEXT hContext = context.Get();
    SCARD_READERSTATE state = UnawareState(reader);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PRESENCE_TIMEOUT_MS);
    bool reached = false;
    while (!reached && std::chrono::steady_clock::now() < deadline) {
        // The first call returns at once because the state is still unaware; later calls block
        // until the reader differs from dwCurrentState.
        LONG rv = SCardGetStatusChange(hContext, PRESENCE_TIMEOUT_MS, &state, 1);
        if (rv != SCARD_S_SUCCESS && rv != SCARD_E_TIMEOUT)
            break;
        reached = ((state.dwEventState & SCARD_STATE_PRESENT) != 0) == present;
        // Feeding the seen state back makes the next call wait for a change; left unaware, the
        // loop would spin.
        state.dwCurrentState = state.dwEventState & ~SCARD_STATE_CHANGED;
    }
    if (!reached)
        throw std::runtime_error("reader " + reader + " did not become " + (present ? "full" : "empty"));
}

unsigned long CardBench::EventState(const std::string& reader) {
    CPcscContext context;
    SCARD_READERSTATE state = UnawareState(reader);
    // A timeout of 0 with an unaware state reads the present state without waiting for an event.
    if (SCardGetStatusChange(context.Get(), 0, &state, 1) != SCARD_S_SUCCESS)
        throw std::runtime_error("no state for reader " + reader);
    return state.dwEventState;
}

}  // namespace cardlayer_test
