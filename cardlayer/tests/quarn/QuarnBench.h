// What the national card's tests through pcscd share: the generated card images and their secrets,
// the simulated readers of the test program's bench, and a fixture with a card layer over an empty
// card-file cache.
#ifndef JURN_CARDLAYER_TESTS_QUARN_QUARNBENCH_H
#define JURN_CARDLAYER_TESTS_QUARN_QUARNBENCH_H

#include "cardlayer/CardLayer.h"
#include "common/ByteArray.h"
#include "control/bench.h"
#include "control/control_client.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quarn_test {

// The secrets of every generated card (tools/cardsim/cardgen).
const char* const AUTH_PIN = "1234";
const char* const SIGN_PIN = "123456";
const char* const AUTH_PUK = "12345678";
const char* const SIGN_PUK = "87654321";
const char* const ACTIVATION_CODE = "4321";  // chip version 1 only

const unsigned long AUTH_KEY_ID = 0x45;
const unsigned long SIGN_KEY_ID = 0x46;

struct tProfile {
    std::string card;  // name of the generated image
    unsigned int chip;
    Velna::tCardType type;
};
// Chip versions 0 and 1, each as identity card and residence permit.
const std::vector<tProfile>& NationalProfiles();
std::string ProfileName(const ::testing::TestParamInfo<tProfile>& info);
inline void PrintTo(const tProfile& profile, std::ostream* os) { *os << profile.card; }

std::string ImagePath(const std::string& card);
std::string CardDir(const std::string& card);
// A file of the card image, as the card holds it.
Velna::CByteArray CardFile(const std::string& card, const std::string& path);
// The paths of every file of the card image ("3F005F00EF02", ...).
std::vector<std::string> CardFilePaths(const std::string& card);
// A text option of the card image ("root_ca_key_modulus", ...).
std::string CardOption(const std::string& card, const std::string& name);

// Upper-case hexadecimal, no blanks.
std::string Hex(const Velna::CByteArray& bytes);

// The simulated readers, named by a part of their name ("Reader A", "PinPad B").
class QuarnBench {
public:
    static QuarnBench& Get();

    // The name the service lists for the reader.
    std::string PcscName(const std::string& part);
    cardsim::ControlClient& Control(const std::string& part);
    // Inserts the image and waits until the service shows the card.
    void Insert(const std::string& part, const std::string& card);
    // The same with a card image file of any kind.
    void InsertImage(const std::string& part, const std::string& imagePath);
    // Takes the card out (when there is one), drops faults and keypad entries, clears the log, and
    // waits until the service shows the reader empty.
    void Empty(const std::string& part);
    // Waits until the service shows the reader empty (a card that a fault took out), or full again
    // after a reinsert.
    void WaitEmpty(const std::string& part);
    void Reinsert(const std::string& part);
    // The commands the card received since the log was cleared, in upper-case hexadecimal.
    std::vector<std::string> Commands(const std::string& part);
    // Every name that the service lists.
    std::vector<std::string> ListedReaders();

private:
    QuarnBench();
    void WaitPresence(const std::string& pcscName, bool present);

    cardsim::Bench m_bench;
    std::map<std::string, std::unique_ptr<cardsim::ControlClient>> m_controls;
};

// A thread that waits for a PIN typed on a PIN-pad reader: whatever happens in the test, the PIN is
// typed and the thread joined in the end (Type(), or the destructor).
class CTypeAtTheEnd {
public:
    CTypeAtTheEnd(cardsim::ControlClient& control, std::thread& waiting, std::string pin)
        : m_control(control), m_waiting(waiting), m_pin(std::move(pin)) {}
    ~CTypeAtTheEnd() {
        try {
            Type();
        } catch (...) {
            // The bench is gone: the waiting thread fails on its own.
        }
    }
    CTypeAtTheEnd(const CTypeAtTheEnd&) = delete;
    CTypeAtTheEnd& operator=(const CTypeAtTheEnd&) = delete;

    void Type() {
        if (!m_waiting.joinable())
            return;
        m_control.keypad({m_pin});
        m_waiting.join();
    }

private:
    cardsim::ControlClient& m_control;
    std::thread& m_waiting;
    std::string m_pin;
};

// One card layer over an empty card-file cache; readers used are emptied at the end.
class QuarnCardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Inserts the card into the reader and connects the card layer's reader to it.
    Velna::CReader& Insert(const std::string& card, const std::string& readerPart = "Reader A");
    Velna::CReader& Reader(const std::string& readerPart = "Reader A");
    QuarnBench& Bench() { return QuarnBench::Get(); }
    // A card layer of its own (another process would have one), over the same cache.
    std::unique_ptr<Velna::CCardLayer> NewCardLayer() { return std::make_unique<Velna::CCardLayer>(); }

    std::unique_ptr<cardlayer_test::TempDataHome> m_home;
    std::unique_ptr<Velna::CCardLayer> m_layer;
    std::vector<std::string> m_usedReaders;
};

}  // namespace quarn_test

#endif
