// The signature builder: the widget annotation that is the signature field, the signature
// dictionary with its placeholder, and the links of the field into the page and the form.
#pragma once

#include "pdfsign/PDFSigningDoc.h"

#include "pdfsign/PopplerObjects.h"

#include <cstddef>
#include <ctime>

class PDFDoc;

namespace Velna::pdfsign {

struct SigningState;

struct SignerRecord {
    const char* name = nullptr;         // UTF-8
    const char* civilNumber = nullptr;  // identification number, UTF-8
    const char* attribute1 = nullptr;   // professional attributes: kept, written nowhere
    const char* attribute2 = nullptr;
};

struct SignatureFieldRequest {
    PDFRectangle rect;  // page space; all 0 for an invisible signature
    SignerRecord signer;
    Ref pageRef = Ref::INVALID();
    const char* location = nullptr;  // UTF-8, may be null
    const char* reason = nullptr;    // UTF-8, may be null
    int page = 1;
    int sector = 0;
    const unsigned char* image = nullptr;  // custom JPEG picture for the appearance
    size_t imageLength = 0;
    int language = 2;
    bool nationalCardBanner = false;
    std::time_t when = 0;
};

// Adds the field and its dictionary and records the dictionary in the state. False when the page
// or the catalog is not a dictionary; the document may then hold part of the additions, and the
// caller must not save it as signed.
bool addSignatureField(::PDFDoc& doc, SigningState& state, const SignatureFieldRequest& request);

// True when the rectangle describes a visible signature (any coordinate other than 0).
bool isVisible(const PDFRectangle& rect);

}  // namespace Velna::pdfsign
