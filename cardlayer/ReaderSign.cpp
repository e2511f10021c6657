// CReader::Sign: hands the card what it can sign by itself.
#include "cardlayer/Reader.h"

#include "cardlayer/SignatureBlocks.h"
#include "common/MWException.h"

namespace Velna {

CByteArray CReader::Sign(const tPrivKey& key, tSignAlgo algo, const CByteArray& oData) {
    // Card() comes first so that a missing card raises VELNA_ERR_NO_CARD before the PKCS#15 view
    // is searched for the key's PIN.
    tSignAlgo supported = Card().GetSupportedAlgorithms();
    tPin pin = m_oPKCS15.GetPinByRef(key.ulAuthID);

    if ((algo & supported) != 0)
        return Card().Sign(key, pin, algo, oData);

    // With SIGN_RSA_PKCS the data is a DigestInfo already and comes back unchanged, ready for the
    // raw branch.
    CByteArray oDigestInfo = MakeDigestInfo(algo, oData);
    if ((supported & SIGN_RSA_PKCS) != 0)
        return Card().Sign(key, pin, algo, oDigestInfo);

    if ((supported & SIGN_RSA_RAW) != 0)
        return Card().Sign(key, pin, SIGN_RSA_RAW, MakePkcs1Block(oDigestInfo, key.ulKeyLenBytes));

    throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
}

}  // namespace Velna
