/*
 * Maps the identity file's bytes into fields and a key object and, when the check is on, compares
 * the repacked fields with the hashes held by the security object. VerifyFile drives this:
 * mapFields fills m_fields, and checkAgainstSecurityObject has the Pack methods turn those fields
 * back into bytes for the comparison, so mapping has to come first.
 */
#include "applayer/identity/IdentityFile.h"

#include "applayer/card/EIDCard.h"
#include "applayer/card/PublicKey.h"
#include "applayer/identity/SodFile.h"
#include "common/Log.h"
#include "common/MWException.h"

namespace Velna {

namespace {

const char DOCUMENT_TYPE_VOB[] = "VOB";

}  // namespace

APL_EidFile_ID::APL_EidFile_ID(APL_EIDCard* card) : APL_EidFile(card, IDENTITY_FILE_PATH) {}

APL_EidFile_ID::~APL_EidFile_ID() = default;

tCardFileStatus APL_EidFile_ID::VerifyFile() {
    if (m_card == nullptr)
        return CARDFILESTATUS_NO_CARD;
    if (m_verified)
        return CARDFILESTATUS_OK;
    try {
        mapFields();
        if (m_sodCheck)
            checkAgainstSecurityObject();
    } catch (...) {
        // Failures of the mapping arrive here as well as those of the check; the exception is
        // passed on and m_verified is not set.
        forgetUnchecked();
        throw;
    }
    m_verified = true;
    return CARDFILESTATUS_OK;
}

void APL_EidFile_ID::checkAgainstSecurityObject() {
    CByteArray key;
    PackPublicKey(key);
    CByteArray identity;
    // The mapped document type, not the card type that mapFields uses, picks the byte layout to
    // hash.
    if (m_fields.documentType == DOCUMENT_TYPE_VOB) {
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "APL_EidFile_ID::VerifyFile - calling PackIdData()");
        PackIdData(identity);
    } else {
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "APL_EidFile_ID::VerifyFile - calling PackIdDataKAL()");
        PackIdDataKAL(identity);
    }
    APL_EidFile_Sod* sod = eidCard()->getFileSod();
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "Performing SOD validation of card public key");
    checkHashOrThrow(*m_cryptoFwk, key, sod->getPubKeyHash(), "SOD_ERR_HASH_NO_MATCH_PUBLIC_KEY",
                     VELNA_SOD_ERR_HASH_NO_MATCH_PUBLIC_KEY);
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "Performing SOD validation of identity data");
    checkHashOrThrow(*m_cryptoFwk, identity, sod->getIdHash(), "SOD_ERR_HASH_NO_MATCH_ID",
                     VELNA_SOD_ERR_HASH_NO_MATCH_ID);
}

void APL_EidFile_ID::mapFields() {
    if (m_mapped)
        return;
    mapIdentityFields(m_data, eidCard()->getType() == APL_CARDTYPE_KAL, m_fields);
    m_publicKey = std::make_unique<APLPublicKey>(m_fields.modulus, m_fields.exponent);
    // Set last, so an exception from the mapping or from building the key lets the next call start
    // over.
    m_mapped = true;
}

void APL_EidFile_ID::PackIdData(CByteArray& out) { out.Append(packIdData(m_fields)); }

void APL_EidFile_ID::PackIdDataKAL(CByteArray& out) { out.Append(packIdDataKAL(m_fields)); }

void APL_EidFile_ID::PackPublicKey(CByteArray& out) { out.Append(packPublicKey(m_fields)); }

void APL_EidFile_ID::clearFields() {
    m_fields = tIdentityFields();
    // Destroys the key, so a pointer obtained from getCardAuthKey must not be used after this.
    m_publicKey.reset();
    m_mapped = false;
    m_verified = false;
}

}  // namespace Velna
