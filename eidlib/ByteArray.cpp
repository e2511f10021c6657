// QUARN_ByteArray: the caller's own bytes, or a view on bytes that the card's objects keep. A view
// takes its own copy of those bytes when it is made (inside its getter's call frame, so they are
// the right card's): Size, GetBytes and Equals then read bytes directly, with no lock and no look
// at the reader, and never bytes freed with an earlier card. The implementation pointer stays the
// card object's, which is how a getter finds the view it made before.
#include "eidlib/SdkBytes.h"
#include "eidlib/SdkInternal.h"

#include "applayer/card/XMLDoc.h"

#include <cstring>

namespace Velna {

namespace {

CByteArray& Bytes(void* impl) { return *static_cast<CByteArray*>(impl); }

}  // namespace

namespace sdk {

CByteArray CopyIn(const QUARN_ByteArray& bytes) { return CByteArray(bytes.GetBytes(), bytes.Size()); }

QUARN_ByteArray CopyOut(const CByteArray& bytes) {
    return WithSdkExceptions([&] { return QUARN_ByteArray(bytes.GetBytes(), bytes.Size()); });
}

}  // namespace sdk

QUARN_ByteArray::QUARN_ByteArray() : QUARN_Object(nullptr, new CByteArray()), m_viewBytes(nullptr) { m_delimpl = true; }

QUARN_ByteArray::QUARN_ByteArray(const unsigned char* pucData, unsigned long ulSize)
    : QUARN_Object(nullptr, nullptr), m_viewBytes(nullptr) {
    m_impl = sdk::WithSdkExceptions([&] { return new CByteArray(pucData, ulSize); });
    m_delimpl = true;
}

QUARN_ByteArray::QUARN_ByteArray(const QUARN_ByteArray& bytearray)
    : QUARN_Object(QUARN_ObjectAccess::context(bytearray), nullptr), m_viewBytes(nullptr) {
    m_impl = sdk::WithSdkExceptions([&] { return new CByteArray(bytearray.GetBytes(), bytearray.Size()); });
    m_delimpl = true;
}

QUARN_ByteArray::QUARN_ByteArray(const QUARN_SharedContext* context, void* impl)
    : QUARN_Object(context, impl), m_viewBytes(nullptr) {
    m_viewBytes = sdk::WithSdkExceptions([&] { return new CByteArray(Bytes(impl)); });
}

QUARN_ByteArray::~QUARN_ByteArray() {
    delete static_cast<CByteArray*>(m_viewBytes);
    if (m_delimpl)
        delete static_cast<CByteArray*>(m_impl);
}

QUARN_ByteArray& QUARN_ByteArray::operator=(const QUARN_ByteArray& bytearray) {
    if (this == &bytearray)
        return *this;
    CByteArray* copy = sdk::WithSdkExceptions([&] { return new CByteArray(bytearray.GetBytes(), bytearray.Size()); });
    if (m_delimpl)
        delete static_cast<CByteArray*>(m_impl);
    delete static_cast<CByteArray*>(m_viewBytes);
    m_viewBytes = nullptr;
    m_impl = copy;
    m_delimpl = true;
    return *this;
}

namespace {

// The bytes that this array holds: the caller's own, or a view's copy.
const CByteArray& HeldBytes(void* impl, void* viewBytes) { return Bytes(viewBytes != nullptr ? viewBytes : impl); }

}  // namespace

unsigned long QUARN_ByteArray::Size() const { return HeldBytes(m_impl, m_viewBytes).Size(); }

const unsigned char* QUARN_ByteArray::GetBytes() const { return HeldBytes(m_impl, m_viewBytes).GetBytes(); }

bool QUARN_ByteArray::Equals(const QUARN_ByteArray& bytearray) const {
    const CByteArray& mine = HeldBytes(m_impl, m_viewBytes);
    return mine.Size() == bytearray.Size() &&
           (mine.Size() == 0 || std::memcmp(mine.GetBytes(), bytearray.GetBytes(), mine.Size()) == 0);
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
    return QUARN_ObjectAccess::frame(*this, [&] {
        return csFilePath != nullptr && APL_XMLDoc::writeToFile(HeldBytes(m_impl, m_viewBytes), csFilePath);
    });
}

}  // namespace Velna
