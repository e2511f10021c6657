// The document base with its exports, and the public key.
#include "eidlib/SdkBytes.h"
#include "eidlib/SdkInternal.h"

#include "applayer/card/PublicKey.h"
#include "applayer/card/XMLDoc.h"

namespace Velna {

namespace {

// The pointer must have been an APL_XMLDoc* when it became void*, which is why the certificate
// classes cast to that base before passing it.
APL_XMLDoc& ExportDoc(void* doc) { return *static_cast<APL_XMLDoc*>(doc); }

}  // namespace

// Keeps two pointers that can differ for one object: impl for the derived class's own calls, and
// exportDoc for its APL_XMLDoc part, which the exports below use.
QUARN_XMLDoc::QUARN_XMLDoc(const QUARN_SharedContext* context, void* impl, void* exportDoc)
    : QUARN_Object(context, impl), m_exportDoc(exportDoc) {}

// The wrapped objects belong to the card; none of the document classes owns one.
QUARN_XMLDoc::~QUARN_XMLDoc() = default;

// The export is made inside the frame and then copied into an array that the caller owns, as in
// getCSV and getTLV.
QUARN_ByteArray QUARN_XMLDoc::getXML() {
    return sdk::CopyOut(QUARN_ObjectAccess::frame(*this, [&] { return ExportDoc(m_exportDoc).getXML(false); }));
}

QUARN_ByteArray QUARN_XMLDoc::getCSV() {
    return sdk::CopyOut(QUARN_ObjectAccess::frame(*this, [&] { return ExportDoc(m_exportDoc).getCSV(); }));
}

QUARN_ByteArray QUARN_XMLDoc::getTLV() {
    return sdk::CopyOut(QUARN_ObjectAccess::frame(*this, [&] { return ExportDoc(m_exportDoc).getTLV(); }));
}

// A null path gives false and writes nothing, but only after the frame has been entered, so an
// object that is no longer usable is still reported first. The other two writers do the same.
bool QUARN_XMLDoc::writeXmlToFile(const char* csFilePath) {
    return QUARN_ObjectAccess::frame(
        *this, [&] { return csFilePath != nullptr && ExportDoc(m_exportDoc).writeXmlToFile(csFilePath); });
}

bool QUARN_XMLDoc::writeCsvToFile(const char* csFilePath) {
    return QUARN_ObjectAccess::frame(
        *this, [&] { return csFilePath != nullptr && ExportDoc(m_exportDoc).writeCsvToFile(csFilePath); });
}

bool QUARN_XMLDoc::writeTlvToFile(const char* csFilePath) {
    return QUARN_ObjectAccess::frame(
        *this, [&] { return csFilePath != nullptr && ExportDoc(m_exportDoc).writeTlvToFile(csFilePath); });
}

QUARN_Crypto::QUARN_Crypto(const QUARN_SharedContext* context, void* impl, void* exportDoc)
    : QUARN_XMLDoc(context, impl, exportDoc) {}
QUARN_Crypto::~QUARN_Crypto() = default;

QUARN_PublicKey::QUARN_PublicKey(const QUARN_SharedContext* context, void* impl) : QUARN_Object(context, impl) {}
QUARN_PublicKey::~QUARN_PublicKey() = default;

// Files each view by the address of its bytes, so modulus and exponent get separate views without
// slot numbers. Both callers run it inside their frame.
QUARN_ByteArray& QUARN_PublicKey::view(void* bytes) {
    return QUARN_ObjectAccess::byImplChild<QUARN_ByteArray>(*this, bytes);
}

// The bytes stay with the key object; the caller receives a reference to a view that this wrapper
// keeps.
QUARN_ByteArray& QUARN_PublicKey::getCardAuthKeyModulus() {
    return QUARN_ObjectAccess::frame(
        *this, [&]() -> QUARN_ByteArray& { return view(static_cast<APLPublicKey*>(m_impl)->getModulus()); });
}

QUARN_ByteArray& QUARN_PublicKey::getCardAuthKeyExponent() {
    return QUARN_ObjectAccess::frame(
        *this, [&]() -> QUARN_ByteArray& { return view(static_cast<APLPublicKey*>(m_impl)->getExponent()); });
}

}  // namespace Velna
