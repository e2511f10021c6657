/*
 * Answers questions about signatures by walking the document's objects, starting from the catalog
 * or from one page, without changing them. The type of what is found is checked before it is used,
 * so a missing or malformed entry leads to an empty answer or is skipped. The byte range and the
 * contents both come through firstSignatureValue and therefore describe the same field, whereas
 * occupiedSectors looks at a page's annotations and not at the form.
 */
#include "pdfsign/ReadBack.h"

#include "pdfsign/PopplerObjects.h"

#include <PDFDoc.h>
#include <XRef.h>
#include <goo/GooString.h>

namespace Velna::pdfsign {

namespace {

Object catalogEntry(XRef& xref, const char* key) {
    Object catalog = xref.getCatalog();
    return catalog.isDict() ? catalog.dictLookup(key) : Object(objNull);
}

// The /V dictionary of the first entry of /AcroForm /Fields that is a signature widget.
Object firstSignatureValue(XRef& xref) {
    Object form = catalogEntry(xref, "AcroForm");
    if (!form.isDict()) {
        return Object(objNull);
    }
    Object fields = form.dictLookup("Fields");
    if (!fields.isArray()) {
        return Object(objNull);
    }
    for (int i = 0; i < fields.arrayGetLength(); ++i) {
        Object field = fields.arrayGet(i);
        // Only a field merged with its widget passes, because /Type /Annot is required. A field
        // that keeps its widgets under /Kids is passed over, and the kids are not searched.
        if (field.isDict() && field.dictLookup("Type").isName("Annot") && field.dictLookup("FT").isName("Sig")) {
            Object value = field.dictLookup("V");
            // The first matching field decides: when it has no /V dictionary yet, the search ends
            // with null even if a later field is signed.
            return value.isDict() ? std::move(value) : Object(objNull);
        }
    }
    return Object(objNull);
}

}  // namespace

bool formIsSigned(XRef& xref) {
    Object form = catalogEntry(xref, "AcroForm");
    if (!form.isDict()) {
        return false;
    }
    Object flags = form.dictLookup("SigFlags");
    // Bit 1 of /SigFlags says that signatures exist. A value of 3 gives true, while 2, which only
    // asks for append-only saving, gives false.
    return flags.isInt() && (flags.getInt() & 1) != 0;
}

bool hasUsageRights(XRef& xref) {
    Object perms = catalogEntry(xref, "Perms");
    if (!perms.isDict()) {
        return false;
    }
    // The NF lookup does not follow a reference, so /UR3 counts as present even if its target
    // cannot be loaded.
    const Object& rights = perms.dictLookupNF("UR3");
    return !rights.isNull() && !rights.isNone();
}

std::vector<int64_t> firstSignatureByteRange(XRef& xref) {
    Object value = firstSignatureValue(xref);
    if (!value.isDict()) {
        return {};
    }
    Object range = value.dictLookup("ByteRange");
    if (!range.isArray()) {
        return {};
    }
    std::vector<int64_t> numbers;
    for (int i = 0; i < range.arrayGetLength(); ++i) {
        Object number = range.arrayGet(i);
        if (!number.isInt() && !number.isInt64()) {
            // One entry that is not an integer discards the whole range, so callers never get a
            // partial one.
            return {};
        }
        numbers.push_back(number.getIntOrInt64());
    }
    return numbers;
}

std::optional<std::string> firstSignatureContents(XRef& xref) {
    Object value = firstSignatureValue(xref);
    if (!value.isDict()) {
        return std::nullopt;
    }
    Object contents = value.dictLookup("Contents");
    if (contents.isString()) {
        return contents.getString()->toStr();
    }
    if (contents.isHexString()) {
        return contents.getHexString()->toStr();
    }
    return std::nullopt;
}

std::optional<std::string> occupiedSectors(::PDFDoc& doc, int page) {
    if (page < 1 || page > doc.getNumPages()) {
        return std::nullopt;
    }
    Page* pageObject = doc.getPage(page);
    if (!pageObject) {
        return std::nullopt;
    }
    XRef& xref = *doc.getXRef();
    Object pageDict = xref.fetch(pageObject->getRef());
    Object annots = pageDict.isDict() ? pageDict.dictLookup("Annots") : Object(objNull);
    std::string sectors;
    if (!annots.isArray()) {
        // An existing page without annotations gives an empty string, which callers can tell from
        // the missing result for a page that does not exist.
        return sectors;
    }
    for (int i = 0; i < annots.arrayGetLength(); ++i) {
        Object annot = annots.arrayGet(i);
        if (!annot.isDict() || !annot.dictLookup("Subtype").isName("Widget") || !annot.dictLookup("FT").isName("Sig")) {
            continue;
        }
        Object sector = annot.dictLookup("SigSector");
        if (!sector.isInt()) {
            continue;
        }
        if (!sectors.empty()) {
            sectors += ',';
        }
        // Numbers keep the order of the annotations and duplicates stay: sectors 3, 7 and 3 give
        // "3,7,3".
        sectors += std::to_string(sector.getInt());
    }
    return sectors;
}

}  // namespace Velna::pdfsign
