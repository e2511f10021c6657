// The directory files of the card's objects: PINs (AODF), certificates (CDF) and private keys
// (PrKDF). Each object is a SEQUENCE of the common object attributes, the class attributes and,
// for the types read here, the type attributes tagged [1].
#include "cardlayer/P15Parser.h"

namespace Velna {

namespace {

template <typename tRecord>
void TakeCommonAttributes(tTlvItem& object, tRecord& record) {
    const tCommonObjAttr common = ParseCommonObjectAttributes(object);
    record.csLabel = common.csLabel;
    record.ulObjectFlags = common.ulFlags;
    record.ulAuthID = common.ulAuthID;
    record.ulUserConsent = common.ulUserConsent;
}

// A PIN block goes in one short command: a card that claims longer PINs describes them wrongly.
const uint32_t MAX_PIN_LENGTH = 255;

uint32_t PinLength(const tTlvItem& element) {
    const uint32_t ulLen = ValueToInt(element, P15_INT8);
    if (ulLen > MAX_PIN_LENGTH)
        P15_FORMAT_ERROR();
    return ulLen;
}

// The PIN attributes: flags, type, minimum and stored length, then optional elements.
void ParsePinAttributes(const tTlvItem& typeAttributes, tPin& pin) {
    tTlvItem attributes = RequireNext(typeAttributes, P15_TAG_SEQUENCE);

    tTlvItem element = RequireNext(attributes, P15_TAG_BIT_STRING);
    pin.ulPinFlags = BitStringToFlags(element.pValue, element.ulValueLen);
    StepOver(attributes, element);

    element = RequireNext(attributes, P15_TAG_ENUMERATED);
    pin.ulPinType = ValueToInt(element, P15_INT8);
    StepOver(attributes, element);

    element = RequireNext(attributes, P15_TAG_INTEGER);
    pin.ulMinLen = PinLength(element);
    StepOver(attributes, element);

    element = RequireNext(attributes, P15_TAG_INTEGER);
    pin.ulStoredLen = PinLength(element);
    pin.ulMaxLen = pin.ulStoredLen;
    StepOver(attributes, element);

    while (attributes.ulValueLen > 0) {
        element = RequireNext(attributes);
        switch (element.ulTag) {
        case P15_TAG_CTX0_PRIM:
            pin.ulPinRef = ValueToInt(element, P15_INT8);
            break;
        case P15_TAG_INTEGER:
            pin.ulMaxLen = PinLength(element);
            break;
        case P15_TAG_OCTET_STRING:
            if (element.ulValueLen > 0)
                pin.ucPadChar = element.pValue[0];
            break;
        case P15_TAG_SEQUENCE:
            pin.csPath = ParsePath(element);
            break;
        case P15_TAG_GENERALIZED_TIME:
            pin.csLastChange = ValueToText(element);
            break;
        default:
            break;
        }
        StepOver(attributes, element);
    }
    pin.encoding = pin.ulPinType == 1 ? PIN_ENCODING_ASCII : PIN_ENCODING_BCD;
}

tPin ParsePinObject(tTlvItem object) {
    tPin pin;
    pin.bValid = true;
    TakeCommonAttributes(object, pin);

    const tTlvItem authAttributes = RequireNext(object, P15_TAG_SEQUENCE);
    pin.ulID = ValueToInt(RequireNext(authAttributes, P15_TAG_OCTET_STRING), P15_INT8);
    StepOver(object, authAttributes);

    const tTlvItem typeAttributes = RequireNext(object);
    if (typeAttributes.ulTag == P15_TAG_CTX1_PRIM || typeAttributes.ulTag == P15_TAG_CTX1_CONS)
        ParsePinAttributes(typeAttributes, pin);
    return pin;
}

// The certificate attributes: the identifier, then the authority flag and the implicit trust.
void ParseCertClassAttributes(const tTlvItem& element, tCert& cert) {
    tTlvItem attributes = element;
    const tTlvItem id = RequireNext(attributes, P15_TAG_OCTET_STRING);
    cert.ulID = ValueToInt(id, P15_INT8);
    StepOver(attributes, id);
    while (attributes.ulValueLen > 0) {
        const tTlvItem item = RequireNext(attributes);
        if (item.ulTag == P15_TAG_BOOLEAN)
            cert.bAuthority = ValueToInt(item) != 0;
        else if (item.ulTag == P15_TAG_CTX3_CONS)
            cert.bImplicitTrust = ValueToInt(RequireNext(item)) != 0;
        StepOver(attributes, item);
    }
}

tCert ParseCertObject(tTlvItem object) {
    tCert cert;
    cert.bValid = true;
    TakeCommonAttributes(object, cert);

    const tTlvItem classAttributes = RequireNext(object, P15_TAG_SEQUENCE);
    ParseCertClassAttributes(classAttributes, cert);
    StepOver(object, classAttributes);

    while (object.ulValueLen > 0) {
        const tTlvItem element = RequireNext(object);
        if (element.ulTag == P15_TAG_CTX1_CONS) {
            tTlvItem certAttributes = RequireNext(element);
            cert.csPath = ParseNestedPath(certAttributes);
        }
        StepOver(object, element);
    }
    return cert;
}

tPrivKey ParseKeyObject(tTlvItem object) {
    tPrivKey key;
    key.bValid = true;
    key.bNative = true;
    TakeCommonAttributes(object, key);

    // Identifier, usage, access flags and key reference, in this order. Each must lie inside the
    // class attributes, which is what keeps a short value from being read past.
    tTlvItem keyAttributes = RequireNext(object, P15_TAG_SEQUENCE);
    StepOver(object, keyAttributes);
    tTlvItem element = RequireNext(keyAttributes, P15_TAG_OCTET_STRING);
    key.ulID = ValueToInt(element, P15_INT8);
    StepOver(keyAttributes, element);
    element = RequireNext(keyAttributes, P15_TAG_BIT_STRING);
    key.ulKeyUsageFlags = BitStringToFlags(element.pValue, element.ulValueLen);
    StepOver(keyAttributes, element);
    element = RequireNext(keyAttributes, P15_TAG_BIT_STRING);
    key.ulKeyAccessFlags = BitStringToFlags(element.pValue, element.ulValueLen);
    StepOver(keyAttributes, element);
    key.ulKeyRef = ValueToInt(RequireNext(keyAttributes, P15_TAG_INTEGER), P15_INT8);

    const tTlvItem typeAttributes = RequireNext(object);
    if (typeAttributes.ulTag == P15_TAG_CTX1_CONS) {
        tTlvItem rsaAttributes = RequireNext(typeAttributes, P15_TAG_SEQUENCE);
        key.csPath = ParseNestedPath(rsaAttributes);
        const uint64_t bits = ValueToInt(RequireNext(rsaAttributes, P15_TAG_INTEGER), P15_INT8);
        key.ulKeyLenBytes = static_cast<unsigned long>((bits + 7) / 8);
    }
    return key;
}

bool OnlyZerosLeft(const tTlvItem& cursor) {
    for (uint32_t i = 0; i < cursor.ulValueLen; ++i) {
        if (cursor.pValue[i] != 0)
            return false;
    }
    return true;
}

// Every SEQUENCE of the file is an object; other elements are skipped, zero bytes after the last
// element are padding, and an element that does not decode is a format error.
template <typename tRecord>
std::vector<tRecord> ParseEveryObject(const CByteArray& oData, tRecord (*parseObject)(tTlvItem)) {
    std::vector<tRecord> records;
    tTlvItem file = WholeOf(oData);
    while (!OnlyZerosLeft(file)) {
        const tTlvItem element = RequireNext(file);
        if (element.ulTag == P15_TAG_SEQUENCE)
            records.push_back(parseObject(element));
        StepOver(file, element);
    }
    return records;
}

}  // namespace

std::vector<tPin> ParseAodf(const CByteArray& oData) { return ParseEveryObject(oData, ParsePinObject); }

std::vector<tCert> ParseCdf(const CByteArray& oData) { return ParseEveryObject(oData, ParseCertObject); }

std::vector<tPrivKey> ParsePrkdf(const CByteArray& oData) {
    std::vector<tPrivKey> keys;
    tTlvItem file = WholeOf(oData);
    tTlvItem element;
    while (NextOrEnd(file, element)) {
        if (element.ulTag == P15_TAG_SEQUENCE)
            keys.push_back(ParseKeyObject(element));
        StepOver(file, element);
    }
    return keys;
}

}  // namespace Velna
