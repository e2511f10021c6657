#pragma once
// The simulated readers of a running bench (a pcscd started by tools/cardsim/cardsim-bench), as
// its folder describes them in readers.tsv.
#include <string>
#include <vector>

#include "control/control_client.h"

namespace cardsim {

struct BenchReader {
    std::string name;     // the FRIENDLYNAME; pcscd lists it with " 00 00" or similar appended
    std::string pinpad;   // PinpadKind name
    std::string control;  // control socket path
};

class Bench {
public:
    // The bench in $CARDSIM_DIR, else the folder of $PCSCLITE_CSOCK_NAME. Throws
    // std::runtime_error when neither names a readable bench.
    static Bench fromEnvironment();
    explicit Bench(std::string dir);

    const std::string& dir() const { return dir_; }
    const std::vector<BenchReader>& readers() const { return readers_; }
    // The reader at an index, or the first one whose name contains the text.
    const BenchReader& reader(const std::string& indexOrName) const;
    ControlClient control(const BenchReader& reader) const { return ControlClient(reader.control); }
    // Puts every reader back to where the bench started ("reset" on each control socket): no card
    // (nor one to reinsert), no keypad entries, no faults, its configured PIN-pad kind, an empty
    // log. Tests call it before each case.
    void reset() const;

private:
    std::string dir_;
    std::vector<BenchReader> readers_;
};

// The bench's card service gone for a while: made, it has stopped the bench's pcscd and waited until
// it is gone (its readers, their control sockets and their cards with it). resume() starts it again
// with the readers it had and returns once pcscd lists them; the cards given are in their readers
// before pcscd first looks, as cards put in while the service was away. A case that ends without
// resume() still leaves the service running for the cases after it: the destructor resumes it with
// every reader empty.
class ServiceOutage {
public:
    explicit ServiceOutage(const Bench& bench);
    ~ServiceOutage();
    ServiceOutage(const ServiceOutage&) = delete;
    ServiceOutage& operator=(const ServiceOutage&) = delete;

    struct Card {
        std::string reader;  // as Bench::reader takes it
        std::string image;   // the card image's path
    };
    // Throws std::runtime_error when pcscd does not come back with its readers.
    void resume(const std::vector<Card>& cards = {});

private:
    const Bench& bench_;
    bool stopped_ = false;
};

}  // namespace cardsim
