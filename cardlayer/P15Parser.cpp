// The three files that lead to the card's objects: EF.DIR (where the application lives), the ODF
// (where its directory files are) and the TokenInfo (serial number and label).
#include "cardlayer/P15Parser.h"

namespace Velna {

tDirInfo ParseEfDir(const CByteArray& oData) {
    // The template must be the very first element: padding or another tag in front of it is a
    // format error. Bytes after the template are not looked at.
    tTlvItem application = RequireNext(WholeOf(oData), P15_TAG_APP1_CONS);
    tDirInfo info;
    while (application.ulValueLen > 0) {
        const tTlvItem element = RequireNext(application);
        switch (element.ulTag) {
        case P15_TAG_APP15_PRIM:
            info.csAppID = ValueToHex(element);
            break;
        case P15_TAG_APP16_PRIM:
            info.csAppLabel = ValueToText(element);
            break;
        case P15_TAG_APP17_PRIM:
            // A path is binary and may contain 00, where ValueToText would cut it short, so it is
            // kept as hexadecimal text.
            info.csAppPath = ValueToHex(element);
            break;
        default:
            break;
        }
        StepOver(application, element);
    }
    return info;
}

tOdfInfo ParseOdf(const CByteArray& oData) {
    tOdfInfo info;
    tTlvItem file = WholeOf(oData);
    tTlvItem entry;
    while (NextOrEnd(file, entry)) {
        const uint32_t n = P15TagNumber(entry.ulTag);
        // csPaths has nine slots, so the limit on n must hold before SlotOfTag is used as an
        // index. A0 gives n = 0 and slot 1. Padding has class 0 and is just stepped over.
        if (P15IsContext(entry.ulTag) && P15IsConstructed(entry.ulTag) && n <= 8) {
            tTlvItem path;
            // NextIn rather than RequireNext, so that an entry with an empty value is skipped
            // instead of failing the whole file.
            const int rc = NextIn(entry, path);
            if (rc == TLV_VALUE_TRUNCATED)
                P15_FORMAT_ERROR();
            // Once a SEQUENCE is found, ParsePath insists on an OCTET STRING at its start and
            // raises a format error otherwise. If a tag occurs twice, the later path replaces the
            // earlier one.
            if (rc == TLV_OK && path.ulTag == P15_TAG_SEQUENCE)
                info.csPaths[tOdfInfo::SlotOfTag(n)] = ParsePath(path);
        }
        StepOver(file, entry);
    }
    return info;
}

namespace {

// The record lengths of the TokenInfo's [1] element: [n] with n from 0 to 6 inside its SEQUENCE.
void ParseRecordLengths(const tTlvItem& recordInfo, tTokenInfo& info) {
    tTlvItem records = RequireNext(recordInfo, P15_TAG_SEQUENCE);
    while (records.ulValueLen > 0) {
        const tTlvItem element = RequireNext(records);
        const uint32_t n = P15TagNumber(element.ulTag);
        // The bound protects the array index: 86 fills the last slot, 6, while 87 is stepped over.
        if (P15IsContext(element.ulTag) && !P15IsConstructed(element.ulTag) && n < tTokenInfo::RECORD_LENGTH_COUNT)
            info.ulRecordLengths[n] = ValueToInt(element);
        StepOver(records, element);
    }
}

}  // namespace

tTokenInfo ParseTokenInfo(const CByteArray& oData) {
    tTokenInfo info;
    tTlvItem token = RequireNext(WholeOf(oData), P15_TAG_SEQUENCE);

    tTlvItem element = RequireNext(token, P15_TAG_INTEGER);
    info.ulVersion = ValueToInt(element);
    StepOver(token, element);

    element = RequireNext(token, P15_TAG_OCTET_STRING);
    info.csSerial = ValueToText(element);
    StepOver(token, element);

    // From here to the flags, element is one step ahead of the cursor: it is stepped over only
    // when its tag matches an optional field, otherwise the next test gets the same element. With
    // neither field present, it is already the flags.
    element = RequireNext(token);
    if (element.ulTag == P15_TAG_UTF8_STRING) {
        info.csManufacturer = ValueToText(element);
        StepOver(token, element);
        element = RequireNext(token);
    }
    if (element.ulTag == P15_TAG_CTX0_PRIM) {
        info.csLabel = ValueToText(element);
        StepOver(token, element);
        element = RequireNext(token);
    }
    // The flags are mandatory and the order before them is fixed: a label followed by a
    // manufacturer ends up here with a UTF8String and fails.
    if (element.ulTag != P15_TAG_BIT_STRING)
        P15_FORMAT_ERROR();
    info.ulFlags = BitStringToFlags(element.pValue, element.ulValueLen);
    StepOver(token, element);

    // After the flags, order no longer matters. A single stray byte at the end of the SEQUENCE is
    // still a format error, because RequireNext cannot decode it.
    while (token.ulValueLen > 0) {
        element = RequireNext(token);
        switch (element.ulTag) {
        case P15_TAG_CTX1_CONS:
            ParseRecordLengths(element, info);
            break;
        case P15_TAG_CTX3_PRIM:
            info.csIssuer = ValueToText(element);
            break;
        case P15_TAG_CTX4_PRIM:
            info.csHolder = ValueToText(element);
            break;
        case P15_TAG_CTX5_PRIM:
            info.csLastUpdate = ValueToText(element);
            break;
        case P15_TAG_CTX30_PRIM:
            // The default limit applies, so a value longer than 4 bytes is a format error and not
            // cut down to its low bits.
            info.ulTag30 = ValueToInt(element);
            break;
        default:
            break;
        }
        StepOver(token, element);
    }
    return info;
}

}  // namespace Velna
