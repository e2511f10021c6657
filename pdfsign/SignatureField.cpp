/*
 * Builds a signature field in an open document: a widget annotation, a signature dictionary whose
 * /Contents is only reserved space, and the entries that tie the widget to its page and to the
 * catalog's form. addSignatureField registers the dictionary before the widget, because /V needs
 * its reference, and links the widget last, because /Annots and /Fields need the widget's own. The
 * dictionary and its reference stay in the SigningState for the later steps. Changed objects are
 * marked in the XRef, and those marks decide what SigningWriter appends.
 */
#include "pdfsign/SignatureField.h"
#include "pdfsign/Diagnostics.h"

#include "pdfsign/SignatureAppearance.h"
#include "pdfsign/SignatureTime.h"
#include "pdfsign/SigningState.h"
#include "pdfsign/TextConversion.h"

#include "pdfsign/PopplerObjects.h"

#include <Error.h>
#include <PDFDoc.h>
#include <XRef.h>
#include <goo/GooString.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/random.h>

namespace Velna::pdfsign {

namespace {

// 132 is 4 (bit 3, print) plus 128 (bit 8, locked).
constexpr int kFieldFlags = 132;  // print and locked

// Null or empty text, and text for which the conversion returns nothing, gives an empty string
// object, so the entry is present in the dictionary either way.
Object textString(const char* utf8) {
    std::string text;
    if (utf8 && *utf8) {
        text = utf8ToWindows1252(utf8).value_or(std::string());
    }
    return Object(new GooString(text));
}

Object name(const char* value) { return Object(objName, value); }

// A short or failed getrandom call falls through to the clock-seeded generator, so the caller gets
// a number in either case.
unsigned int randomFieldNumber() {
    unsigned int value = 0;
    if (getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value)) {
        return value;
    }
    diagnostic("rand_s (1) failed, using rand() as fallback!");
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    return static_cast<unsigned int>(std::rand());
}

Object buildPropBuild(XRef* xref) {
    Dict* app = new Dict(xref);
    app->add("REx", Object(new GooString("1.9.8-4178")));
    app->add("Name", name("Torlanda eID Middleware"));
    app->add("OS", name("Linux"));
    Dict* build = new Dict(xref);
    build->add("App", Object(app));
    return Object(build);
}

// /ByteRange is not among these entries: its numbers depend on where /Contents lands, which is
// known only once the file has been laid out.
Object buildSignatureDict(XRef* xref, const SignatureFieldRequest& request, const std::string& pdfDate) {
    Dict* sig = new Dict(xref);
    sig->add("Type", name("Sig"));
    // 30,000 hexadecimal digits of placeholder: 15,000 zero bytes.
    sig->add("Contents", Object(objHexString, new GooString(std::string(kSignaturePlaceholderDigits / 2, '\0'))));
    sig->add("SubFilter", name("ETSI.CAdES.detached"));
    sig->add("Name", textString(request.signer.name));
    sig->add("Location", textString(request.location));
    sig->add("Reason", textString(request.reason));
    sig->add("M", Object(new GooString(pdfDate)));
    sig->add("Prop_Build", buildPropBuild(xref));
    sig->add("Filter", name("Adobe.PPKLite"));
    return Object(sig);
}

void reportWrongType(const Object& object, ObjType expected) {
    error(errInternal, -1, "Call to Object where the object was type {0:d}, not the expected type {1:d}",
          static_cast<int>(object.getType()), static_cast<int>(expected));
}

enum class Appended { toIndirectArray, toDirectArray, noArray };

// Appends item to the array held under key, directly or by reference; an array held by reference
// is marked changed, a direct one changes its holder, which the caller marks.
Appended appendToArray(XRef* xref, Object& holder, const char* key, Ref item) {
    // The lookup must not follow references: a resolved array would no longer show whether it is
    // an object of its own or lies inside the holder, and so which of the two has to be marked.
    const Object& entry = holder.dictLookupNF(key);
    if (entry.isRef()) {
        const Ref arrayRef = entry.getRef();
        Object array = xref->fetch(arrayRef);
        // A reference to anything but an array falls through to noArray, and the caller then
        // replaces the entry.
        if (array.isArray()) {
            array.arrayAdd(Object(item));
            xref->setModifiedObject(&array, arrayRef);
            return Appended::toIndirectArray;
        }
    } else if (entry.isArray()) {
        Object array = entry.copy();  // shares the holder's array
        array.arrayAdd(Object(item));
        return Appended::toDirectArray;
    }
    return Appended::noArray;
}

Object arrayOf(XRef* xref, Ref item) {
    Array* array = new Array(xref);
    array->add(Object(item));
    return Object(array);
}

// Appends the widget to the page's /Annots, or gives the page a new array.
bool linkIntoPage(XRef* xref, Ref pageRef, Ref widgetRef) {
    Object page = xref->fetch(pageRef);
    if (!page.isDict()) {
        reportWrongType(page, objDict);
        return false;
    }
    const Appended appended = appendToArray(xref, page, "Annots", widgetRef);
    if (appended == Appended::noArray) {
        page.dictSet("Annots", arrayOf(xref, widgetRef));
    }
    // An array that is an object of its own was already marked by appendToArray. In the other two
    // cases the new entry lies inside the page dictionary, so the page itself has to be saved.
    if (appended != Appended::toIndirectArray) {
        xref->setModifiedObject(&page, pageRef);
    }
    return true;
}

// A form without a usable /Fields array gets one: a field left out of it would be a signature that
// no reader finds.
void addToFields(XRef* xref, Object& form, Ref widgetRef) {
    // toDirectArray needs no step here, because linkIntoForm goes on to mark the form or the
    // catalog that contains it.
    if (appendToArray(xref, form, "Fields", widgetRef) == Appended::noArray) {
        form.dictSet("Fields", arrayOf(xref, widgetRef));
    }
}

// formRef decides at the end which object is saved: it is valid when the form is an object of its
// own and invalid when the form lies in the catalog.
bool linkIntoForm(XRef* xref, Ref widgetRef) {
    Object catalog = xref->getCatalog();
    if (!catalog.isDict()) {
        reportWrongType(catalog, objDict);
        return false;
    }
    Ref formRef = Ref::INVALID();
    Object form = catalog.getDict()->lookup("AcroForm", &formRef);
    if (form.isDict()) {
        diagnostic("local_acroform is a dict!");
        // 3 is 1 (the document contains signatures) plus 2 (save by appending only).
        form.dictSet("SigFlags", Object(3));
    } else {
        // A missing form, or a reference to something that is not a dictionary, is replaced by a
        // direct form in the catalog.
        formRef = Ref::INVALID();
        form = Object(new Dict(xref));
        form.dictAdd("Fields", Object(new Array(xref)));
        form.dictAdd("SigFlags", Object(3));
    }
    // The entry asks viewers to rebuild the field appearances; without it they show the ones
    // stored in the file.
    form.dictRemove("NeedAppearances");
    addToFields(xref, form, widgetRef);

    if (formRef != Ref::INVALID()) {
        xref->setModifiedObject(&form, formRef);
        diagnostic("AcroForm is an indirect object so we'll just update it...");
    } else {
        catalog.dictSet("AcroForm", std::move(form));
        xref->setModifiedObject(&catalog, xref->getRoot());
    }
    return true;
}

}  // namespace

bool isVisible(const PDFRectangle& rect) { return rect.x1 != 0 || rect.y1 != 0 || rect.x2 != 0 || rect.y2 != 0; }

bool addSignatureField(::PDFDoc& doc, SigningState& state, const SignatureFieldRequest& request) {
    XRef* xref = doc.getXRef();
    state.nationalCardBanner = request.nationalCardBanner;
    const SignatureTimeTexts times = signatureTimeTexts(request.when);

    const PDFRectangle& rect = request.rect;
    Dict* widget = new Dict(xref);
    // widgetObject owns the Dict while the bare pointer goes on filling it. Both see the same
    // entries, so widgetObject has to live as long as widget is used.
    Object widgetObject(widget);
    widget->add("Type", name("Annot"));
    widget->add("Subtype", name("Widget"));
    widget->add("FT", name("Sig"));
    widget->add("F", Object(kFieldFlags));
    widget->add("SigSector", Object(request.sector));
    Array* rectArray = new Array(xref);
    for (double coordinate : {rect.x1, rect.y1, rect.x2, rect.y2}) {
        rectArray->add(Object(coordinate));
    }
    widget->add("Rect", Object(rectArray));
    const bool visible = isVisible(rect);
    if (visible) {
        // A height under 90 counts as small, with a tolerance for rounding: y from 100 to 180
        // gives 80 - 90 = -10 and sets the flag, y from 100 to 190 gives 0 and clears it. An
        // invisible field leaves the flag as it was.
        state.smallLayout = rect.y2 - rect.y1 - 90 < -0.00001;
    }
    // The ud format prints the number as unsigned, so a value above 2147483647 gets no minus sign
    // in the field name.
    widget->add("T", Object(GooString::format("Signature{0:ud}", randomFieldNumber()).release()));

    if (visible) {
        Page* page = doc.getPage(request.page);
        AppearanceRequest appearance;
        appearance.signer = &request.signer;
        appearance.date = times.displayDate;
        appearance.location = request.location;
        appearance.reason = request.reason;
        // One unit comes off and the fraction is cut: x from 50 to 250.5 gives 199.5, hence 199.
        appearance.width = static_cast<int>(rect.x2 - rect.x1 - 1);
        appearance.height = static_cast<int>(rect.y2 - rect.y1 - 1);
        appearance.image = request.image;
        appearance.imageLength = request.imageLength;
        // A page that cannot be had counts as not rotated.
        appearance.rotation = page ? page->getRotate() : 0;
        appearance.language = request.language;
        addSignatureAppearance(doc, state, widget, appearance);
    }

    widget->add("P", Object(request.pageRef));
    Object sigDict = buildSignatureDict(xref, request, times.pdfDate);
    state.sigRef = xref->addIndirectObject(sigDict);
    // The move has to follow addIndirectObject, since it leaves the local object without its
    // dictionary.
    state.sigDict = std::move(sigDict);
    widget->add("V", Object(state.sigRef));
    const Ref widgetRef = xref->addIndirectObject(widgetObject);

    // When the page cannot be linked the form is not touched, though both new objects are in the
    // XRef by then.
    return linkIntoPage(xref, request.pageRef, widgetRef) && linkIntoForm(xref, widgetRef);
}

}  // namespace Velna::pdfsign
