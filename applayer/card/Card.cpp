/*
 * Passes raw commands, file access and signing to the card layer's reader, which it gets from the
 * owning context at each call. Each of these methods takes the context's reader lock first and
 * holds it until it returns. PDF signing differs: it hands this card to the job and lets the job
 * run, taking no lock here.
 */
#include "applayer/card/Card.h"

#include "applayer/signing/PDFSignature.h"
#include "applayer/card/ReaderContext.h"
#include "cardlayer/Reader.h"
#include "common/Log.h"
#include "common/MWException.h"

namespace Velna {

APL_Card::APL_Card(APL_ReaderContext* reader) : m_reader(reader) {}

APL_Card::~APL_Card() = default;

CReader& APL_Card::calReader() const { return m_reader->getCalReader(); }

APL_CardType APL_Card::getType() const { return APL_CARDTYPE_UNKNOWN; }

CByteArray APL_Card::sendAPDU(const CByteArray& cmd) {
    APL_ReaderLock lock(*m_reader);
    return calReader().SendAPDU(cmd);
}

CByteArray APL_Card::Sign(const CByteArray& data, bool bSignatureKey, bool bUseSha256) {
    // One lock spans the key lookup and the signature, so no other thread's operation can come
    // between them.
    APL_ReaderLock lock(*m_reader);
    const tPrivKey key = calReader().GetPrivKeyByID(bSignatureKey ? APL_SIGN_KEY_ID : APL_AUTH_KEY_ID);
    return calReader().Sign(key, bUseSha256 ? SIGN_SHA256_RSA_PKCS : SIGN_RSA_PKCS, data);
}

CByteArray APL_Card::SignWithVerifiedAuthenticationPin(const CByteArray& data, bool bUseSha256) {
    APL_ReaderLock lock(*m_reader);
    const tPrivKey key = calReader().GetPrivKeyByID(APL_AUTH_KEY_ID);
    return calReader().SignWithVerifiedPin(key, bUseSha256 ? SIGN_SHA256_RSA_PKCS : SIGN_RSA_PKCS, data);
}

unsigned long APL_Card::readFile(const char* csPath, CByteArray& oData, unsigned long ulOffset,
                                 unsigned long ulMaxLength) {
    // Taken outside the try, so a busy reader's VELNA_ERR_BAD_TRANSACTION reaches the caller
    // instead of turning into 0.
    APL_ReaderLock lock(*m_reader);
    try {
        oData = calReader().ReadFile(csPath, ulOffset, ulMaxLength == 0 ? FULL_FILE_LENGTH : ulMaxLength, false);
    } catch (CMWException&) {
        return 0;
    }
    return oData.Size();
}

bool APL_Card::writeFile(const char* csPath, const CByteArray& oData, unsigned long ulOffset) {
    APL_ReaderLock lock(*m_reader);
    calReader().WriteFile(csPath, ulOffset, oData);
    return true;
}

int APL_Card::SignPDF(PDFSignature* pdfSignature, const char* location, const char* reason, const char* outfilePath) {
    if (pdfSignature == nullptr)
        return -1;
    // The card is set first because signFiles gets no card among its arguments.
    pdfSignature->setCard(this);
    return pdfSignature->signFiles(location, reason, outfilePath, true);
}

}  // namespace Velna
