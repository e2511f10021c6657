/*
 * Builds the tree of objects that a viewer draws for a visible signature and attaches it to the
 * widget. addSignatureAppearance converts the texts, then works from the leaves up: fonts and
 * pictures first, then the text and background forms, then the outer form that /AP refers to. That
 * order is needed because a dictionary can only name a part by the Ref that addIndirectObject
 * returned for it. Built-in fonts and pictures are streamed from their static data, while the
 * caller's picture and the generated content are handed to streams that hold them.
 */
#include "pdfsign/SignatureAppearance.h"
#include "pdfsign/Diagnostics.h"

#include "pdfsign/AppearanceContent.h"
#include "pdfsign/AppearanceResources.h"
#include "pdfsign/HeldMemStream.h"
#include "pdfsign/JpegInfo.h"
#include "pdfsign/SignatureField.h"
#include "pdfsign/SigningState.h"
#include "pdfsign/TextConversion.h"

#include "pdfsign/PopplerObjects.h"

#include <PDFDoc.h>
#include <XRef.h>
#include <goo/GooString.h>

#include <cstdio>
#include <initializer_list>
#include <string>

namespace Velna::pdfsign {

namespace {

Object name(const char* value) { return Object(objName, value); }

Object integerArray(XRef* xref, std::initializer_list<int> values) {
    Array* array = new Array(xref);
    for (const int value : values) {
        array->add(Object(value));
    }
    return Object(array);
}

Object number(double value) {
    // A whole value is written as an integer and others stay real: 0.0 becomes 0, -12.5 stays
    // -12.5. The cast is defined only for values within the range of int, which small numbers such
    // as an italic angle keep.
    const int whole = static_cast<int>(value);
    return whole == value ? Object(whole) : Object(value);
}

// The text converted for the appearance; empty when nothing was given or nothing converts.
std::string windows1252(const char* utf8) {
    return utf8 && *utf8 ? utf8ToWindows1252(utf8).value_or(std::string()) : std::string();
}

Object streamObject(Stream* stream) { return Object(stream); }

// A stream over data compiled into the library, which outlives every document.
Object staticStream(const unsigned char* bytes, size_t length, Dict* dict) {
    // The Object takes over the dictionary, so the caller must not use or delete it afterwards.
    return streamObject(
        new MemStream(reinterpret_cast<const char*>(bytes), 0, static_cast<Goffset>(length), Object(dict)));
}

// Adds three linked objects, the font program, its descriptor and the font dictionary, and returns
// the Ref of the last, which is the one that resources name.
Ref addFont(XRef* xref, const EmbeddedFont& font) {
    Dict* programDict = new Dict(xref);
    programDict->add("Filter", name("FlateDecode"));
    programDict->add("Subtype", name("OpenType"));
    // The embedded program is already deflated and nothing compresses it here, so /Length has to
    // be the size of the compressed bytes.
    programDict->add("Length", Object(static_cast<int>(font.programLength)));
    programDict->add("Length1", Object(static_cast<int>(font.programLength1)));
    const Ref program = xref->addIndirectObject(staticStream(font.program, font.programLength, programDict));

    Dict* descriptor = new Dict(xref);
    descriptor->add("Type", name("FontDescriptor"));
    descriptor->add("Descent", Object(font.descent));
    descriptor->add("StemV", Object(font.stemV));
    descriptor->add("FontName", name(font.postScriptName));
    descriptor->add("CapHeight", Object(font.capHeight));
    descriptor->add("Flags", Object(font.flags));
    descriptor->add("Ascent", Object(font.ascent));
    descriptor->add("ItalicAngle", number(font.italicAngle));
    descriptor->add("FontBBox", integerArray(xref, {font.bbox[0], font.bbox[1], font.bbox[2], font.bbox[3]}));
    descriptor->add("FontFile3", Object(program));
    const Ref descriptorRef = xref->addIndirectObject(Object(descriptor));

    Dict* dict = new Dict(xref);
    dict->add("Type", name("Font"));
    dict->add("Subtype", name("Type1"));
    dict->add("Encoding", name("WinAnsiEncoding"));
    dict->add("BaseFont", name(font.postScriptName));
    dict->add("FirstChar", Object(0));
    // Codes 0 to 255 call for exactly 256 entries in /Widths. The loop below writes whatever
    // font.widths holds, so that table must have one width for each code.
    dict->add("LastChar", Object(255));
    Array* widths = new Array(xref);
    for (const int width : font.widths) {
        widths->add(Object(width));
    }
    dict->add("Widths", Object(widths));
    dict->add("FontDescriptor", Object(descriptorRef));
    return xref->addIndirectObject(Object(dict));
}

const char* colourSpace(int components) {
    switch (components) {
    case 1:
        return "DeviceGray";
    case 4:
        return "DeviceCMYK";
    // Every count other than 1 and 4 is described as RGB, which is right for the usual 3
    // components.
    default:
        return "DeviceRGB";
    }
}

// An image XObject of the JPEG picture, described as its headers say.
Dict* imageDict(XRef* xref, const JpegInfo& info, size_t length) {
    Dict* dict = new Dict(xref);
    dict->add("Type", name("XObject"));
    dict->add("Subtype", name("Image"));
    dict->add("ColorSpace", name(colourSpace(info.components)));
    dict->add("BitsPerComponent", Object(8));
    dict->add("Width", Object(info.width));
    dict->add("Height", Object(info.height));
    // The JPEG bytes go into the PDF unchanged, so the size and colour space given here must agree
    // with the picture's own headers.
    dict->add("Filter", name("DCTDecode"));
    if (info.adobeCmyk) {
        // Adobe's CMYK pictures store every value inverted.
        dict->add("Decode", integerArray(xref, {1, 0, 1, 0, 1, 0, 1, 0}));
    }
    dict->add("Length", Object(static_cast<int>(length)));
    return dict;
}

Ref addBuiltInImage(XRef* xref, const EmbeddedPicture& picture) {
    // If the headers cannot be read, the picture is described as 1 by 1 RGB, so the caller still
    // gets a valid Ref to put into the resources.
    const JpegInfo info = readJpegInfo(picture.bytes, picture.length).value_or(JpegInfo{1, 1, 3, false});
    return xref->addIndirectObject(staticStream(picture.bytes, picture.length, imageDict(xref, info, picture.length)));
}

// The caller's picture is copied: the document may be saved after the caller let go of it.
Ref addCustomImage(XRef* xref, const unsigned char* bytes, size_t length, const JpegInfo& info) {
    std::string copy(reinterpret_cast<const char*>(bytes), length);
    return xref->addIndirectObject(
        streamObject(new HeldMemStream(std::move(copy), Object(imageDict(xref, info, length)))));
}

Ref addBanner(XRef* xref, const SigningState& state, const AppearanceRequest& request) {
    if (request.image && request.imageLength > 0) {
        std::string why;
        // An unusable picture does not stop the signature: the reason is reported and control
        // falls through to a built-in banner.
        if (const std::optional<JpegInfo> info = readJpegInfo(request.image, request.imageLength, &why)) {
            return addCustomImage(xref, request.image, request.imageLength, *info);
        }
        diagnostic("The signature picture is not used: %s", why.c_str());
    }
    return addBuiltInImage(xref,
                           state.nationalCardBanner ? builtInNationalCardBanner() : builtInResidencePermitBanner());
}

Object procSet(XRef* xref) {
    Array* array = new Array(xref);
    for (const char* entry : {"PDF", "Text", "ImageB", "ImageC", "ImageI"}) {
        array->add(name(entry));
    }
    return Object(array);
}

Object references(XRef* xref, std::initializer_list<std::pair<const char*, Ref>> entries) {
    Dict* dict = new Dict(xref);
    for (const auto& [key, ref] : entries) {
        dict->add(key, Object(ref));
    }
    return Object(dict);
}

// Both orders produce the same entries. Readers look dictionary entries up by key, so the choice
// changes the written bytes but not the meaning.
enum class FormOrder { resourcesFirst, subtypeFirst };

Ref addForm(XRef* xref, FormOrder order, Object&& resources, int width, int height, std::string content) {
    Dict* dict = new Dict(xref);
    dict->add("Type", name("XObject"));
    if (order == FormOrder::subtypeFirst) {
        dict->add("Subtype", name("Form"));
        dict->add("Resources", std::move(resources));
    } else {
        dict->add("Resources", std::move(resources));
        dict->add("Subtype", name("Form"));
    }
    dict->add("BBox", integerArray(xref, {0, 0, width, height}));
    // The length must be taken before the next statement moves the content away; read afterwards,
    // it could be 0.
    dict->add("Length", Object(static_cast<int>(content.size())));
    return xref->addIndirectObject(streamObject(new HeldMemStream(std::move(content), Object(dict))));
}

}  // namespace

bool customPictureUsable(const unsigned char* image, size_t length, std::string& why) {
    // This is the same check that addBanner makes, so a caller can refuse a picture beforehand
    // instead of getting the built-in banner in its place.
    return readJpegInfo(image, length, &why).has_value();
}

void addSignatureAppearance(::PDFDoc& doc, const SigningState& state, Dict* widget, const AppearanceRequest& request) {
    XRef* xref = doc.getXRef();
    AppearanceFrame frame;
    frame.width = request.width;
    frame.height = request.height;
    frame.rotation = request.rotation;
    frame.smallLayout = state.smallLayout;
    frame.language = request.language;

    AppearanceTexts texts;
    // A request without a signer leaves the name and the number empty instead of failing.
    texts.name = windows1252(request.signer ? request.signer->name : nullptr);
    // Identification numbers are plain digits and letters; converting them keeps any other character
    // readable instead of showing its UTF-8 bytes.
    texts.civilNumber = windows1252(request.signer ? request.signer->civilNumber : nullptr);
    // The date needs no conversion, since its format yields only ASCII characters.
    texts.date = request.date;
    texts.location = windows1252(request.location);
    texts.reason = windows1252(request.reason);
    // The flags look at the text as given, not as converted. A location whose conversion fails is
    // still marked as shown, with an empty text, while a null or empty one is not.
    texts.showLocation = request.location && *request.location;
    texts.showReason = request.reason && *request.reason;

    const Ref regular = addFont(xref, embeddedFont(FontStyle::regular));
    const Ref italic = addFont(xref, embeddedFont(FontStyle::italic));
    const Ref bold = addFont(xref, embeddedFont(FontStyle::bold));
    const Ref logo = addBuiltInImage(xref, builtInLogo());
    const Ref banner = addBanner(xref, state, request);

    Object textResources(new Dict(xref));
    textResources.dictAdd("ProcSet", procSet(xref));
    // The content stream selects fonts and pictures by these resource names, so renaming one here
    // needs the same change in textLayerContent.
    textResources.dictAdd("Font", references(xref, {{"F1", regular}, {"F2", italic}, {"F3", bold}}));
    textResources.dictAdd("XObject", references(xref, {{"Im0", banner}, {"Im1", logo}}));
    // The text layer takes its box from layerWidth and layerHeight, while the background and the
    // outer form use the frame's own width and height.
    const Ref textLayer = addForm(xref, FormOrder::resourcesFirst, std::move(textResources), frame.layerWidth(),
                                  frame.layerHeight(), textLayerContent(frame, texts));

    Object backgroundResources(new Dict(xref));
    backgroundResources.dictAdd("ProcSet", procSet(xref));
    const Ref background = addForm(xref, FormOrder::resourcesFirst, std::move(backgroundResources), frame.width,
                                   frame.height, backgroundLayerContent());

    Object outerResources(new Dict(xref));
    outerResources.dictAdd("ProcSet", procSet(xref));
    // The outer form draws the two layers through the names n2 and n0, which outerFormContent has
    // to use as well. Both layers must already be added, because their Refs are stored here.
    outerResources.dictAdd("XObject", references(xref, {{"n2", textLayer}, {"n0", background}}));
    const Ref outer = addForm(xref, FormOrder::subtypeFirst, std::move(outerResources), frame.width, frame.height,
                              outerFormContent(frame));

    // Dict::add appends without looking for an existing key, so the widget must arrive here
    // without /AP. The entry comes last, when everything it leads to has been added.
    widget->add("AP", references(xref, {{"N", outer}}));
}

}  // namespace Velna::pdfsign
