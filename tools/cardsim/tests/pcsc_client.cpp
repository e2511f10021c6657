/*
 * Wraps the PC/SC calls for the tests, so that a failed call becomes a PcscError and contexts and
 * connections are given back by their destructors. A CardConnection keeps the protocol that
 * connecting or reconnecting negotiated, and each transmission uses it. The try variants hand back
 * the raw result for tests that expect a failure, and the plain ones build on them and throw.
 * BenchTest starts each case with empty readers, and insert returns only once pcscd reports the
 * card as present and powered.
 */
#include "tests/pcsc_client.h"

#include <algorithm>
#include <array>

namespace cardsim::test {

namespace {
void check(LONG rv, const char* what) {
    if (rv != SCARD_S_SUCCESS)
        throw PcscError(what, rv);
}
}  // namespace

PcscError::PcscError(const std::string& what, LONG rv)
    : std::runtime_error(what + ": " + pcsc_stringify_error(rv)), code(rv) {}

// If this throws, the destructor does not run, so a context that was never established is not
// released.
PcscContext::PcscContext() {
    check(SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context_), "SCardEstablishContext");
}

PcscContext::~PcscContext() { SCardReleaseContext(context_); }

std::vector<std::string> PcscContext::readers() const {
    DWORD size = 0;
    // The first call only asks for the length. If the list grows before the second call, the
    // buffer is too small and that call's error is thrown.
    LONG rv = SCardListReaders(context_, nullptr, nullptr, &size);
    if (rv == SCARD_E_NO_READERS_AVAILABLE)
        return {};
    check(rv, "SCardListReaders");
    std::string buffer(size, '\0');
    check(SCardListReaders(context_, nullptr, buffer.data(), &size), "SCardListReaders");
    std::vector<std::string> names;
    // The names stand one after another, each ended by a zero byte, with one more zero after the
    // last. For A and B the buffer holds five bytes: the loop reads at 0 and 2 and stops at the
    // zero at 4.
    for (std::size_t at = 0; at < buffer.size() && buffer[at];) {
        names.emplace_back(buffer.c_str() + at);
        at += names.back().size() + 1;
    }
    return names;
}

CardConnection::CardConnection(const PcscContext& context, const std::string& reader, DWORD protocols, DWORD share) {
    check(SCardConnect(context.get(), reader.c_str(), share, protocols, &handle_, &protocol_), "SCardConnect");
}

// Leaves the card powered, so a PIN verified here is still verified for the next connection. The
// result is ignored because a destructor must not throw.
CardConnection::~CardConnection() {
    if (handle_)
        SCardDisconnect(handle_, SCARD_LEAVE_CARD);
}

Bytes CardConnection::atr() const {
    std::array<BYTE, MAX_ATR_SIZE> atr{};
    // atrLength goes in as the room in the buffer and comes back as the ATR's real length.
    DWORD atrLength = atr.size(), state = 0, protocol = 0, nameLength = 0;
    check(SCardStatus(handle_, nullptr, &nameLength, &state, &protocol, atr.data(), &atrLength), "SCardStatus");
    return Bytes(atr.begin(), atr.begin() + atrLength);
}

LONG CardConnection::tryTransmit(const Bytes& command, Bytes& response) {
    const SCARD_IO_REQUEST* pci = protocol_ == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    // Room for the longest short answer, 256 data bytes and two status bytes.
    std::array<BYTE, 260> buffer{};
    DWORD length = buffer.size();
    LONG rv = SCardTransmit(handle_, pci, command.data(), command.size(), nullptr, buffer.data(), &length);
    // After a failure the length says nothing about received data, so the response is emptied and
    // holds nothing from an earlier command.
    response.assign(buffer.begin(), buffer.begin() + (rv == SCARD_S_SUCCESS ? length : 0));
    return rv;
}

Bytes CardConnection::transmit(const Bytes& command) {
    Bytes response;
    check(tryTransmit(command, response), "SCardTransmit");
    return response;
}

LONG CardConnection::tryControl(DWORD code, const Bytes& input, Bytes& output) {
    std::array<BYTE, 512> buffer{};
    DWORD returned = 0;
    LONG rv = SCardControl(handle_, code, input.data(), input.size(), buffer.data(), buffer.size(), &returned);
    output.assign(buffer.begin(), buffer.begin() + (rv == SCARD_S_SUCCESS ? returned : 0));
    return rv;
}

Bytes CardConnection::control(DWORD code, const Bytes& input) {
    Bytes output;
    check(tryControl(code, input, output), "SCardControl");
    return output;
}

// Offers both protocols and shared access whatever the constructor was given, so protocol_ may
// change here.
void CardConnection::reconnect(DWORD initialization) {
    check(
        SCardReconnect(handle_, SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, initialization, &protocol_),
        "SCardReconnect");
}

void CardConnection::disconnect(DWORD disposition) {
    SCARDHANDLE handle = handle_;
    // Cleared before the call, so that the destructor does not disconnect a second time even if
    // check throws.
    handle_ = 0;
    check(SCardDisconnect(handle, disposition), "SCardDisconnect");
}

void BenchTest::SetUp() {
    bench_.reset();
    // The reset returns once pcscd has seen the readers empty; this checks that it did.
    for (std::size_t i = 0; i < bench_.readers().size(); ++i)
        if (!waitForPresence(context_, pcscName(i), false, std::chrono::seconds(5)))
            throw std::runtime_error("pcscd still sees a card in " + pcscName(i));
}

std::string BenchTest::pcscName(std::size_t index) {
    const std::string& name = bench_.readers().at(index).name;
    for (const std::string& listed : context_.readers())
        if (listed.rfind(name + " ", 0) == 0)
            return listed;
    throw std::runtime_error("pcscd does not list " + name);
}

std::string BenchTest::insert(std::size_t index, const std::string& image) {
    const std::string name = pcscName(index);
    // A path from the root is used as it is, and any other name is looked up in the cards
    // directory. The name must not be empty, since front reads its first character.
    control(index).insert(image.front() == '/' ? image : cardPath(image));
    // pcscd powers the card up on insertion; wait until it reports it, so that the case starts
    // from a settled reader.
    if (!waitForPresence(context_, name, true, std::chrono::seconds(5)))
        throw std::runtime_error("pcscd did not see the card in " + name);
    return name;
}

std::vector<std::string> BenchTest::logOf(std::size_t index, const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& line : control(index).log())
        if (line.rfind(kind + " ", 0) == 0)
            out.push_back(line);
    return out;
}

std::string cardPath(const std::string& name) { return std::string(CARDSIM_CARDS_DIR) + "/" + name; }

bool waitForPresence(const PcscContext& context, const std::string& reader, bool present,
                     std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so that a run of unrelated reader events cannot stretch the wait.
    const auto deadline = Clock::now() + timeout;
    SCARD_READERSTATE state{};
    state.szReader = reader.c_str();
    // Makes the first call return the present state at once instead of waiting for a change.
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Time left below zero is raised to 0, as a negative number turned into a DWORD would
        // become a very long wait.
        LONG rv = SCardGetStatusChange(context.get(), static_cast<DWORD>(std::max<long long>(left, 0)), &state, 1);
        if (rv == SCARD_E_TIMEOUT)
            return false;
        check(rv, "SCardGetStatusChange");
        const bool isPresent = state.dwEventState & SCARD_STATE_PRESENT;
        // Present and powered: pcscd has read the ATR.
        if (isPresent == present && (!present || state.cbAtr > 0))
            return true;
        if (left <= 0)
            return false;
        // Hands the state just seen back as the known one, so the next call sleeps until something
        // differs; otherwise the loop would spin.
        state.dwCurrentState = state.dwEventState & ~SCARD_STATE_CHANGED;
    }
}

}  // namespace cardsim::test
