/*
 * Verifies the signature of the security object and then splits the signed content into the hashes
 * that other card data is compared with. VerifyFile() has to come before parseFields(), because it
 * fills m_encapsulatedContent, the parser's only input. The flags m_verified and m_mapped turn
 * repeated calls into no-ops until clearFields() resets them.
 */
#include "applayer/identity/SodFile.h"

#include "applayer/certificates/Certifs.h"
#include "applayer/certificates/CryptoFwk.h"
#include "applayer/card/EIDCard.h"
#include "applayer/identity/SODParser.h"
#include "applayer/identity/SODVerify.h"
#include "common/Log.h"

#include <openssl/evp.h>

namespace Velna {

APL_EidFile_Sod::APL_EidFile_Sod(APL_EIDCard* card) : APL_EidFile(card, SOD_FILE_PATH) {}

APL_EidFile_Sod::~APL_EidFile_Sod() = default;

tCardFileStatus APL_EidFile_Sod::VerifyFile() {
    if (m_verified || !m_sodCheck)
        return CARDFILESTATUS_OK;
    if (m_card == nullptr)
        return CARDFILESTATUS_NO_CARD;
    // Throws on failure, so m_verified stays false and the next call verifies again.
    m_encapsulatedContent = verifySodSignature(m_data, eidCard()->getCertificates()->getSODCACertificates());
    m_verified = true;
    return CARDFILESTATUS_OK;
}

bool APL_EidFile_Sod::parseFields() {
    // With the check off, m_mapped is left unset, so the hashes can still be parsed once the check
    // is on.
    if (m_mapped || !m_sodCheck)
        return true;
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "m_encapsulatedContent contains %lu bytes", m_encapsulatedContent.Size());
    SODParser parser;
    parser.parse(m_encapsulatedContent);
    const std::vector<CByteArray>& hashes = parser.getHashes();
    m_idHash = hashes[0];
    m_pictureHash = hashes[1];
    m_dataGroup3Hash = hashes[2];
    m_pubKeyHash = hashes[3];
    m_mapped = true;
    return true;
}

void APL_EidFile_Sod::clearFields() {
    m_mapped = false;
    m_verified = false;
    for (CByteArray* bytes : {&m_idHash, &m_pictureHash, &m_dataGroup3Hash, &m_pubKeyHash, &m_encapsulatedContent})
        bytes->ClearContents();
}

// The hash comes in by reference and is copied only after canShowData() has answered, so a value
// filled in during that call is the one returned.
CByteArray APL_EidFile_Sod::shownHash(const CByteArray& hash) { return canShowData() ? hash : CByteArray(); }

CByteArray APL_EidFile_Sod::getIdHash() { return shownHash(m_idHash); }

CByteArray APL_EidFile_Sod::getPictureHash() { return shownHash(m_pictureHash); }

CByteArray APL_EidFile_Sod::getPubKeyHash() { return shownHash(m_pubKeyHash); }

void checkHashOrThrow(APL_CryptoFwk& crypto, const CByteArray& data, const CByteArray& expected, const char* name,
                      tErrorCode error) {
    if (crypto.VerifyHash(data, expected, EVP_sha256()))
        return;
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "%s: %s", name, expected.ToString(true, false).c_str());
    throw CMWException(error, __FILE__, __LINE__);
}

}  // namespace Velna
