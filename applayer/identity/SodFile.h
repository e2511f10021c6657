// APL_EidFile_Sod: the document security object (3F005F00EF04). From byte 4 on it holds a PKCS#7
// SignedData whose signer must chain to the security object's CA list of the card's certificate
// store; its content, the LDS security object, gives the hashes of the identity data (data group
// 1), the photo (2), data group 3 (kept, compared with nothing) and the card authentication key
// (4). With the check switched off nothing is verified or parsed and the hashes stay empty.
#ifndef JURN_APPLAYER_SODFILE_H
#define JURN_APPLAYER_SODFILE_H

#include "applayer/card/EidFile.h"
#include "common/MWException.h"

namespace Velna {

class APL_CryptoFwk;

const char* const SOD_FILE_PATH = "3F005F00EF04";

class APL_EidFile_Sod : public APL_EidFile {
public:
    explicit APL_EidFile_Sod(APL_EIDCard* card);
    ~APL_EidFile_Sod() override;

    void doSODCheck(bool check) override { storeSODCheck(check); }

    // Each hash when the file can be shown, else empty. Loading the file may throw the security
    // object's errors (VELNA_SOD_ERR_VERIFY_SOD_SIGN, the parser's).
    CByteArray getIdHash();
    CByteArray getPictureHash();
    CByteArray getPubKeyHash();

protected:
    tCardFileStatus VerifyFile() override;
    bool parseFields() override;
    void clearFields() override;

private:
    CByteArray shownHash(const CByteArray& hash);

    CByteArray m_idHash;
    CByteArray m_pictureHash;
    CByteArray m_dataGroup3Hash;
    CByteArray m_pubKeyHash;
    CByteArray m_encapsulatedContent;
};

// Throws error (after a debug line naming it with the expected hash) unless the SHA-256 digest of
// data equals expected in length and content: a missing hash is a mismatch.
void checkHashOrThrow(APL_CryptoFwk& crypto, const CByteArray& data, const CByteArray& expected, const char* name,
                      tErrorCode error);

}  // namespace Velna

#endif
