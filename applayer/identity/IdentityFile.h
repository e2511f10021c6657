// APL_EidFile_ID: the identity file (3F005F00EF02): the holder's identity data, the card
// authentication public key and the machine-readable zone, mapped with the layout of the card's
// kind (IdentityFields.h). With the check against the security object on, the card key's hash and
// then the identity data's hash must equal those of the security object
// (VELNA_SOD_ERR_HASH_NO_MATCH_PUBLIC_KEY, VELNA_SOD_ERR_HASH_NO_MATCH_ID); a failed check wipes
// what was mapped and read.
#ifndef JURN_APPLAYER_IDENTITYFILE_H
#define JURN_APPLAYER_IDENTITYFILE_H

#include "applayer/card/EidFile.h"
#include "applayer/identity/IdentityFields.h"

#include <memory>

namespace Velna {

class APLPublicKey;

const char* const IDENTITY_FILE_PATH = "3F005F00EF02";

class APL_EidFile_ID : public APL_EidFile {
public:
    explicit APL_EidFile_ID(APL_EIDCard* card);
    ~APL_EidFile_ID() override;

    void doSODCheck(bool check) override { storeSODCheck(check); }

    // The mapped fields; callers ask canShowData first.
    const tIdentityFields& fields() const { return m_fields; }
    // Null until mapped.
    APLPublicKey* getCardAuthKey() const { return m_publicKey.get(); }

protected:
    tCardFileStatus VerifyFile() override;
    // Mapped by VerifyFile.
    bool parseFields() override { return true; }
    void clearFields() override;

    virtual void mapFields();
    virtual void PackIdData(CByteArray& out);
    virtual void PackIdDataKAL(CByteArray& out);
    virtual void PackPublicKey(CByteArray& out);

private:
    void checkAgainstSecurityObject();

    tIdentityFields m_fields;
    std::unique_ptr<APLPublicKey> m_publicKey;
};

}  // namespace Velna

#endif
