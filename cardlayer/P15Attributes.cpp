// The pieces that every PKCS#15 object shares: the common object attributes and paths.
#include "cardlayer/P15Parser.h"

namespace Velna {

// The SEQUENCE is cut off the object's cursor before its contents are read, so the caller's next
// read on the object meets the class attributes. Contents are told apart by tag alone, in whatever
// order they come; a repeated tag overwrites the earlier value.
tCommonObjAttr ParseCommonObjectAttributes(tTlvItem& object) {
    if (object.ulValueLen < 2)
        P15_FORMAT_ERROR();
    tTlvItem attributes = RequireNext(object, P15_TAG_SEQUENCE);
    StepOver(object, attributes);

    tCommonObjAttr result;
    while (attributes.ulValueLen > 0) {
        const tTlvItem element = RequireNext(attributes);
        switch (element.ulTag) {
        case P15_TAG_UTF8_STRING:
            result.csLabel = ValueToText(element);
            break;
        case P15_TAG_BIT_STRING:
            result.ulFlags = BitStringToFlags(element.pValue, element.ulValueLen);
            break;
        case P15_TAG_OCTET_STRING:
            result.ulAuthID = ValueToInt(element, P15_INT8);
            break;
        case P15_TAG_INTEGER:
            result.ulUserConsent = ValueToInt(element, P15_INT8);
            break;
        default:
            break;
        }
        StepOver(attributes, element);
    }
    return result;
}

std::string ParsePath(const tTlvItem& item) {
    if (item.ulTag != P15_TAG_SEQUENCE)
        P15_FORMAT_ERROR();
    return ValueToHex(RequireNext(item, P15_TAG_OCTET_STRING));
}

std::string ParseNestedPath(tTlvItem& item) {
    if (item.ulTag != P15_TAG_SEQUENCE)
        P15_FORMAT_ERROR();
    // Decoding does not move the item, so the StepOver below is what lets ParseKeyObject find the
    // modulus length as the next element after the path.
    const tTlvItem inner = RequireNext(item, P15_TAG_SEQUENCE);
    const std::string path = ValueToHex(RequireNext(inner));
    StepOver(item, inner);
    return path;
}

}  // namespace Velna
