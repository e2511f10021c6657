#pragma once
// The certificates of the card that signs a PDF: its signature certificate, and every certificate
// the card holds, among which the chain embedded in the signature is found. They come from the
// card object that signs, never from another reader's card.
#include "common/ByteArray.h"

#include <string>
#include <vector>

namespace Velna {

class APL_Card;

struct SigningCardCertificates {
    CByteArray signer;                   // DER of the signature certificate, padding cut off
    std::vector<CByteArray> candidates;  // DER of every certificate file of the card that reads
};

// Reads the card's certificate files. VELNA_ERR_NO_CARD when the signature certificate cannot be
// read (the card is gone, or answers with something that is no certificate).
SigningCardCertificates readSigningCardCertificates(APL_Card& card);

// The DER of the certificate at the start of bytes (card files are padded); empty when there is
// none.
CByteArray certificateDerPrefix(const CByteArray& bytes);

// The subject's commonName and serialNumber as UTF-8 (each at most 255 bytes); false when the
// certificate does not decode.
bool certificateHolder(const CByteArray& der, std::string& name, std::string& number);

}  // namespace Velna
