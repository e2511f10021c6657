// The simulated readers of the running bench (pcscd with the project's reader driver), as the card
// layer's tests use them: insert and remove test cards, inject faults, read what the card received.
#ifndef JURN_CARDLAYER_TESTS_CARDBENCH_H
#define JURN_CARDLAYER_TESTS_CARDBENCH_H

#include "control/bench.h"
#include "control/control_client.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cardlayer_test {

class CardBench {
public:
    // The bench of this test process; on first use every reader is emptied, its pending faults
    // dropped and its log cleared (each test case runs in a process of its own).
    static CardBench& Get();

    // Readers without a PIN pad, in the bench's order.
    size_t ReaderCount() const { return m_plain.size(); }
    // The name pcscd lists for the i-th reader.
    std::string Reader(size_t i);
    cardsim::ControlClient& Control(size_t i);

    // Inserts tests/cards/<image>.json and waits until the service shows the card.
    void Insert(size_t i, const std::string& image);
    // Removes the card and waits until the service shows the reader empty.
    void Remove(size_t i);
    // The commands the card received since the last ClearLog, as upper-case hexadecimal text.
    std::vector<std::string> Commands(size_t i);
    void ClearLog(size_t i);
    // Every name that the bench's readers have in the service's list.
    std::vector<std::string> AllReaderNames();
    // Waits until the service shows the reader with or without a card.
    void WaitPresence(const std::string& reader, bool present);
    // The reader's event state as the service reports it now (SCardGetStatusChange).
    unsigned long EventState(const std::string& reader);

    static std::string ImagePath(const std::string& image);

private:
    CardBench();

    cardsim::Bench m_bench;
    std::vector<size_t> m_plain;  // indexes of the readers without a PIN pad
    std::map<size_t, std::unique_ptr<cardsim::ControlClient>> m_controls;
};

}  // namespace cardlayer_test

#endif
