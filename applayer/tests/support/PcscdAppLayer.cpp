/*
 * Puts simulated cards into readers and hands the test the application layer's view of them. Each
 * insertion notes its reader, and TearDown empties the noted ones, so that no card is left for the
 * next case.
 */
#include "PcscdAppLayer.h"

#include <algorithm>
#include <stdexcept>

namespace applayer_test {

using namespace Velna;

std::string IsoTestCardImage() { return JURN_CARDSIM_CARDS_DIR "/iso-test-card.json"; }

// GoogleTest takes only letters, digits and underscores in the names of parameterised cases, hence
// the replacement.
std::string CardCaseName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

void PcscdAppLayerTest::TearDown() {
    // The application layer is released first, so it no longer exists when the cards are taken
    // out.
    CAppLayer::release();
    for (const std::string& part : m_usedReaders)
        Bench().Empty(part);
}

void PcscdAppLayerTest::Use(const std::string& readerPart) {
    if (std::find(m_usedReaders.begin(), m_usedReaders.end(), readerPart) == m_usedReaders.end())
        m_usedReaders.push_back(readerPart);
}

APL_ReaderContext& PcscdAppLayerTest::Reader(const std::string& readerPart) {
    return AppLayer().getReader(Bench().PcscName(readerPart).c_str());
}

APL_ReaderContext& PcscdAppLayerTest::Insert(const std::string& card, const std::string& readerPart) {
    return InsertImage(quarn_test::ImagePath(card), readerPart);
}

APL_ReaderContext& PcscdAppLayerTest::InsertImage(const std::string& imagePath, const std::string& readerPart) {
    // Noted before the card goes in, so that TearDown empties the reader even if the insertion
    // throws.
    Use(readerPart);
    Bench().Empty(readerPart);
    Bench().InsertImage(readerPart, imagePath);
    return Reader(readerPart);
}

APL_EIDCard& PcscdAppLayerTest::InsertEIDCard(const std::string& card, const std::string& readerPart) {
    APL_EIDCard* eidCard = Insert(card, readerPart).getEIDCard();
    if (eidCard == nullptr)
        throw std::runtime_error("no national card object for " + card);
    return *eidCard;
}

void PcscdAppLayerTest::Remove(const std::string& readerPart) { Bench().Empty(readerPart); }

}  // namespace applayer_test
