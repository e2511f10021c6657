#pragma once
// A PC/SC connection of the tests to the card in one simulated reader, through the real pcscd.
#include <string>

#include <PCSC/winscard.h>
#include <PCSC/wintypes.h>

#include "engine/bytes.h"

namespace cardsim::test {

class PcscSession {
 public:
  // Waits (up to 5 s) until a card is present in the first reader whose name contains
  // `reader`, then connects in shared mode with the given protocols. Throws std::runtime_error.
  explicit PcscSession(const std::string& reader, DWORD protocols = SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1);
  ~PcscSession();
  PcscSession(const PcscSession&) = delete;
  PcscSession& operator=(const PcscSession&) = delete;

  // The whole response (data and status word); throws on a PC/SC error.
  Bytes transmit(const Bytes& command);
  // Hexadecimal in and out, blanks allowed in the command.
  std::string tx(const std::string& commandHex) { return toHex(transmit(fromHex(commandHex))); }
  // The status word of a command, as four hexadecimal digits.
  std::string status(const std::string& commandHex);

  Bytes atr();
  DWORD protocol() const { return protocol_; }
  // Disconnects with the disposition (SCARD_LEAVE_CARD, SCARD_RESET_CARD, ...) and connects again.
  void reconnect(DWORD disposition);

 private:
  void connect();
  SCARDCONTEXT context_ = 0;
  SCARDHANDLE card_ = 0;
  std::string readerName_;
  DWORD protocols_;
  DWORD protocol_ = 0;
};

// Reads a whole file as the card layer does: SELECT by path (path walk on chip version 0, one
// SELECT 09 on chip version 1), then READ BINARY in chunks until a short answer or 6B00.
Bytes readWholeFile(PcscSession& card, int chip, const std::string& path);

}  // namespace cardsim::test
