// What the application layer's tests through pcscd share: the simulated readers with the generated
// national card images (QuarnBench), and a fixture that gives each case the application layer and
// ends it (releasing it, emptying the readers it used).
#ifndef JURN_APPLAYER_TESTS_SUPPORT_PCSCDAPPLAYER_H
#define JURN_APPLAYER_TESTS_SUPPORT_PCSCDAPPLAYER_H

#include "QuarnBench.h"
#include "applayer/card/AppLayer.h"
#include "applayer/card/EIDCard.h"
#include "applayer/card/ReaderContext.h"
#include "common/MWException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace applayer_test {

// The small ISO card of the simulator's own tests: a card of no known kind.
std::string IsoTestCardImage();

using cardlayer_test::ExpectError;

// The name of a case run for each card named in its parameter ("chip1-kal" -> "chip1_kal").
std::string CardCaseName(const ::testing::TestParamInfo<const char*>& info);
// A text made fit for a case name the same way.
std::string CaseNameOf(std::string text);

class PcscdAppLayerTest : public ::testing::Test {
protected:
    void TearDown() override;

    quarn_test::QuarnBench& Bench() { return quarn_test::QuarnBench::Get(); }
    Velna::CAppLayer& AppLayer() { return Velna::CAppLayer::instance(); }
    // The context of the reader named by a part of its name ("Reader A", "PinPad B").
    Velna::APL_ReaderContext& Reader(const std::string& readerPart = "Reader A");
    // Empties the reader, inserts the generated card and waits until the service shows it.
    Velna::APL_ReaderContext& Insert(const std::string& card, const std::string& readerPart = "Reader A");
    Velna::APL_ReaderContext& InsertImage(const std::string& imagePath, const std::string& readerPart = "Reader A");
    // Insert, then the card object, which must be the national card.
    Velna::APL_EIDCard& InsertEIDCard(const std::string& card, const std::string& readerPart = "Reader A");
    // Takes the card out and waits until the service shows the reader empty.
    void Remove(const std::string& readerPart = "Reader A");

private:
    void Use(const std::string& readerPart);
    std::vector<std::string> m_usedReaders;
};

}  // namespace applayer_test

#endif
