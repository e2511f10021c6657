// The card's certificate file holds the DER certificate followed by padding: the certificate sent
// to the activation service is cut to the length its own outer header gives.
#ifndef JURN_PLUGIN_CERTIFICATECUT_H
#define JURN_PLUGIN_CERTIFICATECUT_H

#include <cstddef>
#include <string>

namespace jurn_plugin {

// The whole length (tag, length bytes and content) of the DER SEQUENCE at the start of bytes, in
// short or long definite form. False when bytes do not begin with one or it runs past size.
bool DerSequenceLength(const unsigned char* bytes, size_t size, size_t& length);

// The certificate as the activation service takes it: the DER certificate without the card file's
// padding, in Base64. A length that does not fit the bytes read is a card data error
// (QUARN_Exception with VELNA_ERR_CARD), never a cut.
std::string CertificateText(const unsigned char* bytes, size_t size);

}  // namespace jurn_plugin

#endif
