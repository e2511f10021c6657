/*
 * Reads files from a plain ISO card with raw APDUs: Connect opens the reader, SelectApplet selects
 * by AID, and ReadUncachedFile pairs SelectPath with a READ BINARY loop. The selected file is
 * state held by the card, so the SELECT and its reads run under one transaction guard. Failing
 * status words become CMWException, while the cache policy of a path comes from the policies map
 * that the tests fill.
 */
#include "TestIsoCard.h"

#include "cardlayer/Context.h"
#include "cardlayer/TransactionGuard.h"
#include "common/MWException.h"

using namespace Velna;

namespace cardlayer_test {

const char* const TestIsoCard::APPLET_AID = "A0000001514A55524E";
const char* const TestIsoCard::SERIAL_FILE = "3F00D001";

std::unique_ptr<TestIsoCard> TestIsoCard::Connect(const std::string& csReader, CContext* poContext) {
    unsigned long ulProtocol = 0;
    tCardHandle hCard = poContext->m_oPCSC.Connect(csReader, PCSC_SHARE_SHARED, PCSC_PROTOCOL_T0_OR_T1, &ulProtocol);
    if (hCard == 0)
        return nullptr;
    return std::make_unique<TestIsoCard>(hCard, ulProtocol, poContext);
}

TestIsoCard::TestIsoCard(tCardHandle hCard, unsigned long ulProtocol, CContext* poContext)
    : CCard(hCard, ulProtocol, poContext, nullptr) {}

CByteArray TestIsoCard::GetSerialNrBytes() { return ReadUncachedFile(SERIAL_FILE); }

tCacheInfo TestIsoCard::GetCacheInfo(const std::string& csPath) {
    auto it = policies.find(csPath);
    return it == policies.end() ? tCacheInfo() : it->second;
}

bool TestIsoCard::SelectApplet() {
    getSW12(SendAPDU(0xA4, 0x04, 0x0C, CByteArray(APPLET_AID, true)), 0x9000);
    return true;
}

void TestIsoCard::SelectPath(const std::string& csPath) {
    // The path without the MF, as P1 08 wants it.
    CByteArray oPath;
    // i counts bytes, not hex digits: for 3F00D001 it starts at the third byte, so D0 01 is sent.
    for (unsigned long i = 2; i < csPath.size() / 2; i++)
        oPath.Append(Hex2Byte(csPath, i));
    getSW12(SendAPDU(0xA4, 0x08, 0x0C, oPath), 0x9000);
}

CByteArray TestIsoCard::ReadUncachedFile(const std::string& csPath, unsigned long ulOffset, unsigned long ulMaxLen) {
    CTransactionGuard oTransaction(this);
    SelectPath(csPath);
    CByteArray oData;
    unsigned long ulPos = ulOffset;
    while (oData.Size() < ulMaxLen) {
        unsigned long ulWant = std::min<unsigned long>(CHUNK, ulMaxLen - oData.Size());
        CByteArray oResp =
            SendAPDU(0xB0, static_cast<unsigned char>(ulPos >> 8), static_cast<unsigned char>(ulPos), ulWant);
        unsigned long ulSW = getSW12(oResp);
        // A file of 256 bytes ends here: two full chunks, then 6B00 at offset 256. On the first
        // read the same status means a bad starting offset and throws.
        if (ulSW == 0x6B00 && ulPos > ulOffset)
            break;  // the end of the file
        if (ulSW != 0x9000 && ulSW != 0x6282)
            throw CMWException(CPCSC::SW12ToErr(ulSW), __FILE__, __LINE__);
        unsigned long ulGot = oResp.Size() - 2;
        if (ulGot > 0)
            oData.Append(oResp.GetBytes(0, ulGot));
        ulPos += ulGot;
        // A short chunk ends the file without another command: 300 bytes come as 128, 128 and 44.
        if (ulGot < ulWant || ulSW == 0x6282)
            break;
    }
    return oData;
}

}  // namespace cardlayer_test
