#pragma once
// The harness's own PC/SC connection, made as the operating system's provider makes it: a context,
// a shared connection to the card and the card transaction held while the minidriver is called.
#include <cstdint>
#include <string>
#include <vector>

namespace host {

class PcscConnection {
public:
    ~PcscConnection() { disconnect(false); }
    // Connects to the card in the first reader whose name contains `readerPart` and begins a
    // transaction; `error` tells why not.
    bool connect(const std::string& readerPart, std::string& error);
    // Ends the transaction and the connection (resetting the card when asked) and the context.
    void disconnect(bool reset);
    bool connected() const { return card_ != 0; }

    std::uintptr_t context() const { return context_; }
    std::uintptr_t card() const { return card_; }
    const std::vector<std::uint8_t>& atr() const { return atr_; }
    const std::string& reader() const { return reader_; }
    bool t0() const { return t0_; }

private:
    std::uintptr_t context_ = 0;
    std::uintptr_t card_ = 0;
    std::vector<std::uint8_t> atr_;
    std::string reader_;
    bool t0_ = false;
};

}  // namespace host
