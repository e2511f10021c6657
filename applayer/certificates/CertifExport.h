// The renderings of one certificate as APL_Certif and APL_Certifs export them: XML, CSV and TLV,
// and the record of its PKCS#15 description that all three carry.
#ifndef JURN_APPLAYER_CERTIFEXPORT_H
#define JURN_APPLAYER_CERTIFEXPORT_H

#include "cardlayer/P15Objects.h"
#include "common/ByteArray.h"

#include <string>

namespace Velna {

// One certificate as its renderings show it.
struct tCertifExport {
    const std::string label;
    int status;  // APL_CertifStatus
    const CByteArray& der;
    const tCert& p15;  // empty for a certificate that no card lists
};

// The description in the TLV encoding of the exports (tags 0 to 8), each value as text of at most
// 49 bytes.
CByteArray certifP15Record(const tCert& p15);
// "<certificate>" ... "</certificate>\n", without XML declaration.
std::string certifXML(const tCertifExport& cert);
// Label, status, certificate and record, each followed by ";".
std::string certifCSV(const tCertifExport& cert);
// Tag 0 the certificate, tag 1 the record.
CByteArray certifTLV(const CByteArray& der, const tCert& p15);

}  // namespace Velna

#endif
