#pragma once
// A small PC/SC client for the bench tests, and a test base that puts every simulated reader back
// into a known state (no card, no keypad entries, no faults, empty log) before each case.
#include <winscard.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "control/bench.h"
#include "engine/bytes.h"

namespace cardsim::test {

// A PC/SC call that failed, with its code.
struct PcscError : std::runtime_error {
    PcscError(const std::string& what, LONG code);
    LONG code;
};

class PcscContext {
public:
    PcscContext();
    ~PcscContext();
    PcscContext(const PcscContext&) = delete;
    PcscContext& operator=(const PcscContext&) = delete;
    SCARDCONTEXT get() const { return context_; }
    std::vector<std::string> readers() const;

private:
    SCARDCONTEXT context_ = 0;
};

class CardConnection {
public:
    CardConnection(const PcscContext& context, const std::string& reader,
                   DWORD protocols = SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, DWORD share = SCARD_SHARE_SHARED);
    ~CardConnection();
    CardConnection(const CardConnection&) = delete;
    CardConnection& operator=(const CardConnection&) = delete;

    DWORD protocol() const { return protocol_; }
    Bytes atr() const;
    // The card's answer (data and status word); throws PcscError when SCardTransmit fails.
    Bytes transmit(const Bytes& command);
    Bytes transmit(const std::string& hex) { return transmit(fromHex(hex)); }
    // SCardTransmit's code, the answer in `response`.
    LONG tryTransmit(const Bytes& command, Bytes& response);
    Bytes control(DWORD code, const Bytes& input);
    LONG tryControl(DWORD code, const Bytes& input, Bytes& output);
    void reconnect(DWORD initialization);
    void disconnect(DWORD disposition);

private:
    SCARDHANDLE handle_ = 0;
    DWORD protocol_ = 0;
};

// Each case starts with every reader empty and quiet; cases of one program run one at a time.
class BenchTest : public ::testing::Test {
protected:
    void SetUp() override;
    const Bench& bench() const { return bench_; }
    // The name pcscd lists for the bench reader at `index`.
    std::string pcscName(std::size_t index);
    ControlClient control(std::size_t index) const { return bench_.control(bench_.readers().at(index)); }
    // Inserts a card image from tools/cardsim/cards (or any absolute path) and returns the reader's
    // PC/SC name.
    std::string insert(std::size_t index, const std::string& image);
    // The control log of a reader, only the lines that start with `kind` ("apdu", "control", ...).
    std::vector<std::string> logOf(std::size_t index, const std::string& kind);
    PcscContext& context() { return context_; }

private:
    Bench bench_ = Bench::fromEnvironment();
    PcscContext context_;
};

std::string cardPath(const std::string& name);

// Waits until pcscd reports the reader with a powered card (present) or empty (not present).
bool waitForPresence(const PcscContext& context, const std::string& reader, bool present,
                     std::chrono::milliseconds timeout);

}  // namespace cardsim::test
