// A card class of the tests for the simulator's plain ISO card: it selects its applet by AID and
// reads transparent files by path, as a real card class does, so that the base class's cache,
// transactions and recovery can be watched through the real pcscd.
#ifndef JURN_CARDLAYER_TESTS_TESTISOCARD_H
#define JURN_CARDLAYER_TESTS_TESTISOCARD_H

#include "cardlayer/Card.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace cardlayer_test {

class TestIsoCard : public Velna::CCard {
public:
    // The applet and the serial-number file of the tests' ISO card images.
    static const char* const APPLET_AID;
    static const char* const SERIAL_FILE;

    // Connects to the card in the reader (null when there is none).
    static std::unique_ptr<TestIsoCard> Connect(const std::string& csReader, Velna::CContext* poContext);

    TestIsoCard(Velna::tCardHandle hCard, unsigned long ulProtocol, Velna::CContext* poContext);

    Velna::tCardType GetType() override { return Velna::CARD_UNKNOWN; }
    Velna::CByteArray GetSerialNrBytes() override;
    Velna::tCacheInfo GetCacheInfo(const std::string& csPath) override;
    // SELECT by path from the MF, then READ BINARY in chunks of CHUNK bytes.
    Velna::CByteArray ReadUncachedFile(const std::string& csPath, unsigned long ulOffset = 0,
                                       unsigned long ulMaxLen = Velna::FULL_FILE_LENGTH) override;
    bool SelectApplet() override;

    static constexpr unsigned long CHUNK = 0x80;
    std::map<std::string, Velna::tCacheInfo> policies;

private:
    void SelectPath(const std::string& csPath);
};

}  // namespace cardlayer_test

#endif
