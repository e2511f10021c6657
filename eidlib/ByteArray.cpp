// QUARN_ByteArray: the caller's own bytes, or a view on bytes that the card's objects keep. A view
// is checked against its card on every use, so that it never reads bytes freed with an earlier card.
#include "eidlib/SdkBytes.h"
#include "eidlib/SdkInternal.h"

#include "applayer/card/XMLDoc.h"

namespace Velna {

namespace {

CByteArray& Bytes(void* impl) { return *static_cast<CByteArray*>(impl); }

}  // namespace

namespace sdk {

CByteArray CopyIn(const QUARN_ByteArray& bytes) { return CByteArray(bytes.GetBytes(), bytes.Size()); }

QUARN_ByteArray CopyOut(const CByteArray& bytes) {
    return Unlocked([&] { return QUARN_ByteArray(bytes.GetBytes(), bytes.Size()); });
}

}  // namespace sdk

QUARN_ByteArray::QUARN_ByteArray() : QUARN_Object(nullptr, new CByteArray()) { m_delimpl = true; }

QUARN_ByteArray::QUARN_ByteArray(const unsigned char* pucData, unsigned long ulSize) : QUARN_Object(nullptr, nullptr) {
    m_impl = sdk::Unlocked([&] { return new CByteArray(pucData, ulSize); });
    m_delimpl = true;
}

QUARN_ByteArray::QUARN_ByteArray(const QUARN_ByteArray& bytearray)
    : QUARN_Object(QUARN_ObjectAccess::context(bytearray), nullptr) {
    m_impl = sdk::Unlocked([&] { return new CByteArray(bytearray.GetBytes(), bytearray.Size()); });
    m_delimpl = true;
}

QUARN_ByteArray::QUARN_ByteArray(const QUARN_SharedContext* context, void* impl) : QUARN_Object(context, impl) {}

QUARN_ByteArray::~QUARN_ByteArray() {
    if (m_delimpl)
        delete static_cast<CByteArray*>(m_impl);
}

QUARN_ByteArray& QUARN_ByteArray::operator=(const QUARN_ByteArray& bytearray) {
    if (this == &bytearray)
        return *this;
    CByteArray* copy = sdk::Unlocked([&] { return new CByteArray(bytearray.GetBytes(), bytearray.Size()); });
    if (m_delimpl)
        delete static_cast<CByteArray*>(m_impl);
    m_impl = copy;
    m_delimpl = true;
    return *this;
}

// The caller's own bytes need no lock or check; a view is checked against its card first.
unsigned long QUARN_ByteArray::Size() const {
    if (m_delimpl)
        return sdk::Unlocked([&] { return Bytes(m_impl).Size(); });
    return QUARN_ObjectAccess::frame(*this, [&] { return Bytes(m_impl).Size(); });
}

const unsigned char* QUARN_ByteArray::GetBytes() const {
    const CByteArray& bytes = Bytes(m_impl);
    if (m_delimpl)
        return sdk::Unlocked([&] { return bytes.GetBytes(); });
    return QUARN_ObjectAccess::frame(*this, [&] { return bytes.GetBytes(); });
}

bool QUARN_ByteArray::Equals(const QUARN_ByteArray& bytearray) const {
    const CByteArray other = sdk::CopyIn(bytearray);
    if (m_delimpl)
        return sdk::Unlocked([&] { return Bytes(m_impl).Equals(other); });
    return QUARN_ObjectAccess::frame(*this, [&] { return Bytes(m_impl).Equals(other); });
}

void QUARN_ByteArray::Append(const unsigned char* pucData, unsigned long ulSize) {
    if (!m_delimpl)
        throw QUARN_ExBadUsage();
    QUARN_ObjectAccess::frame(*this, [&] { Bytes(m_impl).Append(pucData, ulSize); });
}

void QUARN_ByteArray::Append(const QUARN_ByteArray& data) {
    if (!m_delimpl)
        throw QUARN_ExBadUsage();
    const CByteArray other = sdk::CopyIn(data);
    QUARN_ObjectAccess::frame(*this, [&] { Bytes(m_impl).Append(other); });
}

void QUARN_ByteArray::Clear() {
    if (!m_delimpl)
        throw QUARN_ExBadUsage();
    QUARN_ObjectAccess::frame(*this, [&] { Bytes(m_impl).ClearContents(); });
}

bool QUARN_ByteArray::writeToFile(const char* csFilePath) {
    return QUARN_ObjectAccess::frame(
        *this, [&] { return csFilePath != nullptr && APL_XMLDoc::writeToFile(Bytes(m_impl), csFilePath); });
}

}  // namespace Velna
