/*
 * Checks that a document is complete, first page by page and then by walking its objects from the
 * trailer. ReferenceWalk keeps a stack of references still to follow: run takes one off and
 * fetches the object if the table holds it, and visit adds the new references found inside.
 */
#include "pdfsign/DocumentIntegrity.h"

#include "pdfsign/PopplerObjects.h"

#include <PDFDoc.h>
#include <XRef.h>

#include <set>
#include <utility>
#include <vector>

namespace Velna::pdfsign {

namespace {

class ReferenceWalk {
public:
    ReferenceWalk(XRef& xref, const bool& xrefRebuilt) : m_xref(xref), m_xrefRebuilt(xrefRebuilt) {}

    // Follows every reference reachable from the trailer; false at the first one that is lost.
    bool run(std::string& fault) {
        visit(*m_xref.getTrailerDict());
        while (!m_pending.empty()) {
            const Ref ref = m_pending.back();
            m_pending.pop_back();
            if (held(ref)) {
                visit(m_xref.fetch(ref));
            } else if (m_xrefRebuilt) {
                fault = "object " + std::to_string(ref.num) + " " + std::to_string(ref.gen) + " is missing";
                return false;
            }
        }
        return true;
    }

private:
    // Objects that the file does not hold are not fetched: poppler would rebuild a sound table.
    bool held(Ref ref) {
        if (ref.num < 0 || ref.num >= m_xref.getNumObjects()) {
            return false;
        }
        const XRefEntry* entry = m_xref.getEntry(ref.num, false);
        return entry && (entry->type == xrefEntryUncompressed || entry->type == xrefEntryCompressed);
    }

    void visit(const Object& object) {
        if (object.isRef()) {
            // A reference is queued at its first sighting only, so cycles such as a page and its
            // parent come to an end.
            if (m_seen.insert({object.getRefNum(), object.getRefGen()}).second) {
                m_pending.push_back(object.getRef());
            }
        } else if (object.isArray()) {
            for (int i = 0; i < object.arrayGetLength(); ++i) {
                // The NF accessors return a reference unresolved, so recursion goes only through
                // directly nested values, and a long chain of objects does not deepen the call
                // stack.
                visit(object.arrayGetNF(i));
            }
        } else if (object.isDict() || object.isStream()) {
            Dict* dict = object.isDict() ? object.getDict() : object.getStream()->getDict();
            for (int i = 0; i < dict->getLength(); ++i) {
                visit(dict->getValNF(i));
            }
        }
    }

    XRef& m_xref;
    // Must stay a reference to a flag that outlives the walk; a copy would keep the value from
    // before it.
    const bool& m_xrefRebuilt;
    std::set<std::pair<int, int>> m_seen;
    std::vector<Ref> m_pending;
};

}  // namespace

bool loadsWhole(::PDFDoc& doc, const bool& xrefRebuilt, std::string& fault) {
    for (int page = 1; page <= doc.getNumPages(); ++page) {
        if (!doc.getPage(page)) {
            fault = "page " + std::to_string(page) + " does not load";
            return false;
        }
    }
    return ReferenceWalk(*doc.getXRef(), xrefRebuilt).run(fault);
}

}  // namespace Velna::pdfsign
