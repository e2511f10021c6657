// APL_CardFile_Certificate: one X.509 certificate as a card file, read from a certificate file of
// the card or given as bytes (the certificates directory, caller-given CA certificates).
//
// The card keeps each certificate in a file larger than the certificate, padded with zero bytes.
// Mapping parses the DER object at the start of the bytes, within the buffer, and keeps exactly
// that object: the padding never reaches a digest, an export or a signature. Bytes that hold no
// certificate do not map (CARDFILESTATUS_MAPPING_ERROR).
#ifndef JURN_APPLAYER_CERTIFFILE_H
#define JURN_APPLAYER_CERTIFFILE_H

#include "applayer/card/CardFile.h"

#include <cstdint>

namespace Velna {

class APL_CardFile_Certificate : public APL_CardFile {
public:
    APL_CardFile_Certificate(APL_Card* card, const char* csPath, const CByteArray* data = nullptr);
    ~APL_CardFile_Certificate() override;

    void doSODCheck(bool) override {}

    // The certificate's unique id (issuer-and-serial hash), computed once; the file is loaded when
    // still unread. 0 when the file is not OK.
    unsigned long getUniqueId();

protected:
    void readFromCard() override;
    tCardFileStatus VerifyFile() override { return CARDFILESTATUS_OK; }
    bool parseFields() override;
    void clearFields() override {}

private:
    uint32_t m_uniqueId = 0;
};

}  // namespace Velna

#endif
