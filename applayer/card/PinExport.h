// The renderings of one PIN (its PKCS#15 description with the usage code and tries left read from
// the card) as APL_Pin and APL_Pins export them: XML, CSV and TLV, and the PKCS#15 record (tags 0
// to 17) that all three carry.
#ifndef JURN_APPLAYER_PINEXPORT_H
#define JURN_APPLAYER_PINEXPORT_H

#include "cardlayer/CardLayerConst.h"
#include "cardlayer/P15Objects.h"
#include "common/ByteArray.h"

#include <cstdint>
#include <string>

namespace Velna {

// One PIN as its renderings show it.
struct tPinExport {
    const tPin& pin;  // the card's PKCS#15 description
    PinUsage usage;
    int32_t triesLeft;
};

// The record in the TLV encoding of the exports, each value as decimal or raw text.
CByteArray pinP15Record(const tPinExport& pin);
// "<pin>" ... "</pin>\n", without XML declaration.
std::string pinXML(const tPinExport& pin);
// Seven fields, each followed by ";".
std::string pinCSV(const tPinExport& pin);
// The record as tag 0.
CByteArray pinTLV(const tPinExport& pin);

}  // namespace Velna

#endif
