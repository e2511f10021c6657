/*
 * Connects to a card through PC/SC, exchanges APDUs with it and reads whole files over that
 * connection. The constructor opens a context, picks a reader, waits for a card that responds and
 * connects. connect stores the card handle and the negotiated protocol, from which transmit picks
 * its protocol header, so reconnect goes through connect as well.
 */
#include "pcsc_session.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace cardsim::test {

namespace {

void check(LONG rv, const char* what) {
  if (rv != SCARD_S_SUCCESS)
    throw std::runtime_error(std::string(what) + ": " + pcsc_stringify_error(rv));
}

}  // namespace

PcscSession::PcscSession(const std::string& reader, DWORD protocols) : protocols_(protocols) {
  check(SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context_), "SCardEstablishContext");
  // The first call only asks for the buffer size, the second fills the buffer.
  DWORD size = 0;
  check(SCardListReaders(context_, nullptr, nullptr, &size), "SCardListReaders");
  std::vector<char> names(size);
  check(SCardListReaders(context_, nullptr, names.data(), &size), "SCardListReaders");
  // The names lie one after another, each ended by a NUL, and an empty name ends the list.
  for (const char* n = names.data(); *n; n += std::string(n).size() + 1)
    if (std::string(n).find(reader) != std::string::npos) {
      readerName_ = n;
      break;
    }
  if (readerName_.empty()) {
    SCardReleaseContext(context_);
    throw std::runtime_error("no reader named like " + reader);
  }
  SCARD_READERSTATE state{};
  state.szReader = readerName_.c_str();
  // UNAWARE makes the first status call return at once with the current state. Copying the
  // reported state back at the end of each round makes the next call wait for a change, for at
  // most 500 ms.
  state.dwCurrentState = SCARD_STATE_UNAWARE;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    LONG rv = SCardGetStatusChange(context_, 500, &state, 1);
    if (rv == SCARD_S_SUCCESS && (state.dwEventState & SCARD_STATE_PRESENT) &&
        !(state.dwEventState & SCARD_STATE_MUTE))
      break;
    if (std::chrono::steady_clock::now() > deadline) {
      SCardReleaseContext(context_);
      throw std::runtime_error("no card in " + readerName_);
    }
    state.dwCurrentState = state.dwEventState;
  }
  try {
    connect();
  } catch (...) {
    // The destructor does not run when a constructor throws, so the context is released by hand.
    SCardReleaseContext(context_);
    throw;
  }
}

PcscSession::~PcscSession() {
  if (card_) SCardDisconnect(card_, SCARD_LEAVE_CARD);
  SCardReleaseContext(context_);
}

void PcscSession::connect() {
  check(SCardConnect(context_, readerName_.c_str(), SCARD_SHARE_SHARED, protocols_, &card_, &protocol_),
        "SCardConnect");
}

void PcscSession::reconnect(DWORD disposition) {
  check(SCardDisconnect(card_, disposition), "SCardDisconnect");
  // Cleared before connecting again, so that the destructor does not disconnect the old handle a
  // second time if connect throws.
  card_ = 0;
  connect();
}

Bytes PcscSession::transmit(const Bytes& command) {
  const SCARD_IO_REQUEST* pci = protocol_ == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
  Bytes response(258 + 2);
  // Passes the buffer's capacity in and comes back as the length of the answer.
  DWORD length = static_cast<DWORD>(response.size());
  check(SCardTransmit(card_, pci, command.data(), static_cast<DWORD>(command.size()), nullptr, response.data(), &length),
        "SCardTransmit");
  response.resize(length);
  return response;
}

std::string PcscSession::status(const std::string& commandHex) {
  std::string answer = tx(commandHex);
  return answer.substr(answer.size() - 4);
}

Bytes PcscSession::atr() {
  char name[256];
  DWORD nameLength = sizeof name, state = 0, protocol = 0;
  BYTE atr[MAX_ATR_SIZE];
  DWORD atrLength = sizeof atr;
  check(SCardStatus(card_, name, &nameLength, &state, &protocol, atr, &atrLength), "SCardStatus");
  return Bytes(atr, atr + atrLength);
}

Bytes readWholeFile(PcscSession& card, int chip, const std::string& path) {
  auto expect9000 = [](const Bytes& r, const std::string& what) {
    if (r.size() < 2 || r[r.size() - 2] != 0x90 || r.back() != 0x00)
      throw std::runtime_error(what + " answered " + toHex(r));
  };
  const Bytes p = fromHex(path);
  if (chip == 0) {
    // Walks the path one two-byte file identifier at a time: 3F005015 selects 3F00, then 5015.
    for (std::size_t i = 0; i < p.size(); i += 2)
      expect9000(card.transmit({0x00, 0xA4, 0x00, 0x0C, 0x02, p[i], p[i + 1]}), "SELECT");
  } else {
    // Sends the path in one command without its first two bytes: 3F005015 becomes 00 A4 09 0C 02
    // 50 15.
    Bytes select{0x00, 0xA4, 0x09, 0x0C, static_cast<std::uint8_t>(p.size() - 2)};
    select.insert(select.end(), p.begin() + 2, p.end());
    expect9000(card.transmit(select), "SELECT");
  }
  // Also the step of the offset, so a full answer has to carry exactly this many data bytes, or
  // the parts would overlap or leave gaps.
  const std::size_t chunk = chip == 0 ? 256 : 231;
  Bytes out;
  for (std::size_t offset = 0;; offset += chunk) {
    Bytes read{0x00, 0xB0, static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset), 0x00};
    Bytes r = card.transmit(read);
    if (r.size() == 2 && r[0] == 0x6C) {  // wrong length: repeat with the length the card names
      read[4] = r[1];
      r = card.transmit(read);
    }
    // Ends a file whose size is a multiple of the chunk, such as 512 bytes on chip 0, where the
    // read at offset 512 finds nothing. At offset 0 the same answer is an error and throws below.
    if (r.size() == 2 && r[0] == 0x6B && r[1] == 0x00 && offset > 0) break;
    expect9000(r, "READ BINARY");
    out.insert(out.end(), r.begin(), r.end() - 2);
    if (r.size() < chunk) break;
  }
  return out;
}

}  // namespace cardsim::test
