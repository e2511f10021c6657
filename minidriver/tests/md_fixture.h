#pragma once
// What the minidriver tests share: the bench's readers and the generated cards, a settings store
// and folders of each case's own, and the harness (64-bit or 32-bit, the test's parameter).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/bytes.h"
#include "harness_client.h"
#include "national_card.h"

namespace mdrvtest {

using cardsim::Bytes;

constexpr const char* kPlainReader = "Jurn Sim Reader A";

class MinidriverTest : public cardsim::test::BenchTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override;
    void TearDown() override;
    int bits() const { return GetParam(); }

    // The case's own folder, and the environment the harness gets: settings stores, data, cache
    // and temporary folders inside it.
    const std::string& dir() const { return dir_; }
    std::map<std::string, std::string> env() const;
    // Writes the machine settings store (the log settings) or the user store.
    void writeMachineStore(const std::string& content) const;
    void writeUserStore(const std::string& content) const;
    std::string logPath() const { return dir_ + "/log/jurn-mdrv.log"; }
    std::string logText() const;
    std::string cacheDir() const { return dir_ + "/cache/jurn-mdrv"; }

    std::unique_ptr<Harness> start() const { return std::make_unique<Harness>(bits(), env()); }
    // Inserts a generated card into the plain reader, starts a harness, connects and acquires a
    // context; fails the test when any step does not succeed.
    std::unique_ptr<Harness> openCard(const std::string& image, std::size_t reader = 0);
    // Takes the card out of a reader (when one is in) and waits until pcscd saw it go.
    void ejectCard(std::size_t reader = 0);
    // The card's commands that the reader saw since the last call (hex command and answer).
    std::vector<std::string> cardCommands(std::size_t reader = 0);

private:
    std::string dir_;
};

// "rc=0x..." as a number, for EXPECT_EQ with the status codes.
inline std::uint32_t rcOf(const Reply& r) { return r.rc(); }

// Hex of bytes (upper case, as the harness writes it).
std::string hexOf(const Bytes& bytes);
// The serial number in the card image's token information file (bytes 7 to 14).
Bytes serialOf(const std::string& image);

}  // namespace mdrvtest
