/*
 * Keeps a growable run of bytes in one heap buffer and reads such a run back in sequence.
 * Constructors that allocate, and assignment to an array without a buffer, go through MakeArray,
 * which records a failed allocation in m_allocFailed for a later use to raise. The Append family
 * ends in Append(data, length), which gets room from Reserve and then raises m_length. Shortening
 * only lowers m_length, while a block that is given up passes through WipeAndFree.
 * CByteArrayReader holds a pointer to an array and a position that moves on as values are taken
 * out.
 */
#include "common/ByteArray.h"

#include "common/MWException.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

namespace Velna {

namespace {

constexpr unsigned long kMinCapacity = 10;
constexpr unsigned long kGrowthSlack = 10;
// Lengths and capacities are stored as uint32_t, so no size above 4294967295 may reach those
// fields.
constexpr unsigned long kMaxSize = std::numeric_limits<uint32_t>::max();
const char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void AppendHexByte(std::string& out, unsigned char byte, bool addSpace) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
    if (addSpace)
        out += ' ';
}

// Every buffer is overwritten before it goes back to the heap: the arrays carry PINs, PUKs and
// keys, and a freed block must not keep them (growth, assignment and destruction alike).
void WipeAndFree(unsigned char* data, unsigned long capacity) {
    if (data == nullptr)
        return;
    // explicit_bzero is used because a compiler may drop a plain memset just before free. The
    // whole capacity is wiped, not just the length, since Chop and TrimRight leave old bytes
    // behind m_length.
    explicit_bzero(data, capacity);
    std::free(data);
}

// Tells whether p lies in the half-open range from begin to begin + size. The std::less family
// gives a total order even for pointers into different blocks, where the built-in operators
// promise none.
bool PointsInto(const unsigned char* p, const unsigned char* begin, unsigned long size) {
    std::less_equal<const unsigned char*> le;
    std::less<const unsigned char*> lt;
    return begin != nullptr && le(begin, p) && lt(p, begin + size);
}

}  // namespace

CByteArray::CByteArray() : CByteArray(0UL) {}

// m_data stays null while m_capacity may be above zero, so capacity alone does not prove there is
// a buffer; Reserve tests the pointer too. The first append allocates by its own size, not by this
// hint.
CByteArray::CByteArray(unsigned long capacityHint)
    : m_data(nullptr),
      m_length(0),
      m_capacity(static_cast<uint32_t>(capacityHint > kMaxSize ? kMaxSize : capacityHint)),
      m_allocFailed(false) {}

CByteArray::CByteArray(const unsigned char* data, unsigned long length, unsigned long capacityHint) {
    MakeArray(data, length, capacityHint);
}

CByteArray::CByteArray(const std::string& text, bool hex) {
    if (!hex) {
        MakeArray(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0);
        return;
    }
    MakeArray(nullptr, 0, text.size() / 2);
    if (m_allocFailed)
        return;
    // -1 means that no first digit is waiting. Skipped characters leave it alone, so "4 1" gives
    // the single byte 0x41, and in "3FA" the final A is dropped after 0x3F.
    int high = -1;
    for (char c : text) {
        int digit = HexValue(c);
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            // At most text.size() / 2 pairs exist, which is the capacity reserved above.
            m_data[m_length++] = static_cast<unsigned char>((high << 4) | digit);
            high = -1;
        }
    }
}

// A source whose allocation failed raises here instead of being copied as empty. The copy's
// capacity follows the source's length: 3 bytes held in a 40-byte buffer give a 3-byte buffer.
CByteArray::CByteArray(const CByteArray& other) {
    other.ThrowIfAllocFailed();
    MakeArray(other.m_data, other.m_length, 0);
}

CByteArray& CByteArray::operator=(const CByteArray& other) {
    if (this == &other)
        return *this;
    // Size() raises if the source is unusable, before this array has been changed.
    unsigned long size = other.Size();
    if (m_data == nullptr) {
        MakeArray(other.m_data, size, 0);
        return *this;
    }
    // The fields are reset before malloc so that a failure leaves an empty array with no dangling
    // pointer. A buffer that is large enough is reused and keeps its capacity.
    if (m_capacity < size) {
        WipeAndFree(m_data, m_capacity);
        m_data = nullptr;
        m_length = 0;
        m_capacity = 0;
        unsigned long capacity = size == 0 ? kMinCapacity : size;
        m_data = static_cast<unsigned char*>(std::malloc(capacity));
        if (m_data == nullptr) {
            m_allocFailed = true;
            return *this;
        }
        m_capacity = static_cast<uint32_t>(capacity);
    }
    if (size > 0)
        std::memcpy(m_data, other.m_data, size);
    m_length = static_cast<uint32_t>(size);
    m_allocFailed = false;
    return *this;
}

CByteArray::~CByteArray() { WipeAndFree(m_data, m_capacity); }

// Sets every field without looking at the old ones, so it may run only where there is no buffer to
// free: in constructors and on an array whose m_data is null. The capacity is the larger of length
// and hint, for example 8 for length 3 and hint 8.
void CByteArray::MakeArray(const unsigned char* data, unsigned long length, unsigned long capacityHint) {
    m_data = nullptr;
    m_length = 0;
    m_capacity = 0;
    m_allocFailed = false;

    unsigned long capacity = length > capacityHint ? length : capacityHint;
    if (capacity == 0)
        capacity = kMinCapacity;
    if (capacity <= kMaxSize)
        m_data = static_cast<unsigned char*>(std::malloc(capacity));
    if (m_data == nullptr) {
        m_allocFailed = true;
        return;
    }
    m_capacity = static_cast<uint32_t>(capacity);
    if (length > 0) {
        // Without source bytes the content is zeroed, never left as whatever the heap held.
        if (data != nullptr)
            std::memcpy(m_data, data, length);
        else
            std::memset(m_data, 0, length);
    }
    m_length = static_cast<uint32_t>(length);
}

void CByteArray::ThrowIfAllocFailed() const {
    if (m_allocFailed)
        throw CMWException(VELNA_ERR_MEMORY, __FILE__, __LINE__);
}

// After a normal return m_data is non-null and has at least extra free bytes behind m_length,
// which is itself unchanged. With 10 bytes in a 10-byte buffer, extra 4 allocates 24. When it
// raises, the old buffer is still held but the array is marked as failed.
void CByteArray::Reserve(unsigned long extra) {
    if (m_data != nullptr && extra <= m_capacity - m_length)
        return;
    if (extra > kMaxSize - kGrowthSlack - m_length) {
        m_allocFailed = true;
        throw CMWException(VELNA_ERR_MEMORY, __FILE__, __LINE__);
    }
    unsigned long capacity = m_length + extra + kGrowthSlack;
    // Not realloc: it would free the old block as it stands.
    auto* grown = static_cast<unsigned char*>(std::malloc(capacity));
    if (grown == nullptr) {
        m_allocFailed = true;
        throw CMWException(VELNA_ERR_MEMORY, __FILE__, __LINE__);
    }
    if (m_length > 0)
        std::memcpy(grown, m_data, m_length);
    WipeAndFree(m_data, m_capacity);
    m_data = grown;
    m_capacity = static_cast<uint32_t>(capacity);
}

unsigned long CByteArray::Size() const {
    ThrowIfAllocFailed();
    return m_length;
}

unsigned char CByteArray::GetByte(unsigned long index) const {
    ThrowIfAllocFailed();
    if (index >= m_length)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    return m_data[index];
}

uint32_t CByteArray::GetLong(unsigned long index) const {
    ThrowIfAllocFailed();
    // The length test comes first because m_length - 4UL would wrap around for shorter arrays.
    // With 6 bytes the last valid index is 2.
    if (m_length < 4 || index > m_length - 4UL)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    const unsigned char* p = m_data + index;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void CByteArray::SetByte(unsigned char value, unsigned long index) {
    ThrowIfAllocFailed();
    if (index >= m_length)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    m_data[index] = value;
}

unsigned char* CByteArray::GetBytes() {
    ThrowIfAllocFailed();
    return m_data;
}

const unsigned char* CByteArray::GetBytes() const {
    ThrowIfAllocFailed();
    return m_length == 0 ? nullptr : m_data;
}

CByteArray CByteArray::GetBytes(unsigned long offset, unsigned long length) const {
    ThrowIfAllocFailed();
    if (offset >= m_length)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    // At least 1 here, as offset is below m_length. In a 6-byte array, offset 4 and length 10 give
    // the last 2 bytes.
    unsigned long available = m_length - offset;
    return CByteArray(m_data + offset, length > available ? available : length);
}

bool CByteArray::Equals(const CByteArray& other) const {
    ThrowIfAllocFailed();
    other.ThrowIfAllocFailed();
    if (m_length != other.m_length)
        return false;
    return m_length == 0 || std::memcmp(m_data, other.m_data, m_length) == 0;
}

// An offset at or past the end gives an empty string, where GetBytes would raise.
std::string CByteArray::ToString(bool addSpace, bool oneLine, unsigned long offset, unsigned long length) const {
    ThrowIfAllocFailed();
    if (offset >= m_length)
        return std::string();
    unsigned long available = m_length - offset;
    if (length > available)  // also the 0xFFFFFFFF "to the end"
        length = available;
    if (length == 0)
        return std::string();

    const unsigned char* range = m_data + offset;
    std::string out;
    if (oneLine) {
        // 20 bytes show bytes 0 to 9, the dots and bytes 15 to 19; 16 bytes are shown whole.
        unsigned long head = length > 16 ? 10 : length;
        for (unsigned long i = 0; i < head; i++)
            AppendHexByte(out, range[i], addSpace);
        if (length > 16) {
            out += addSpace ? ".. " : "..";
            for (unsigned long i = length - 5; i < length; i++)
                AppendHexByte(out, range[i], addSpace);
        }
        if (addSpace)
            out.pop_back();
    } else {
        out += '\n';
        for (unsigned long line = 0; line < length; line += 16) {
            out += '\t';
            for (unsigned long i = line; i < length && i < line + 16; i++)
                AppendHexByte(out, range[i], addSpace);
            out += '\n';
        }
    }
    return out;
}

std::wstring CByteArray::ToWString(bool addSpace, bool oneLine, unsigned long offset, unsigned long length) const {
    std::string text = ToString(addSpace, oneLine, offset, length);
    return std::wstring(text.begin(), text.end());
}

void CByteArray::Append(const unsigned char* data, unsigned long length) {
    ThrowIfAllocFailed();
    if (data == nullptr || length == 0)
        return;
    // The source may lie inside this very buffer, which growing can move.
    bool inside = PointsInto(data, m_data, m_length);
    // An offset survives the move, where the pointer would refer to the freed block. This is what
    // lets an array be appended to itself.
    unsigned long sourceOffset = inside ? static_cast<unsigned long>(data - m_data) : 0;
    Reserve(length);
    if (inside)
        data = m_data + sourceOffset;
    std::memmove(m_data + m_length, data, length);
    m_length += static_cast<uint32_t>(length);
}

void CByteArray::Append(unsigned char value) { Append(&value, 1); }

void CByteArray::Append(const CByteArray& other) {
    other.ThrowIfAllocFailed();
    Append(other.m_data, other.m_length);
}

void CByteArray::Append(std::string text) { Append(reinterpret_cast<const unsigned char*>(text.data()), text.size()); }

void CByteArray::AppendLong(uint32_t value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    Append(bytes, sizeof bytes);
}

// "ab" becomes 00 00 00 02 61 62, and an empty text just four zero bytes. The size check keeps the
// cast below from cutting the length.
void CByteArray::AppendString(std::string text) {
    ThrowIfAllocFailed();
    if (text.size() > kMaxSize)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    AppendLong(static_cast<uint32_t>(text.size()));
    Append(text);
}

CByteArray& CByteArray::operator+=(unsigned char value) {
    Append(value);
    return *this;
}

CByteArray& CByteArray::operator+=(const CByteArray& other) {
    Append(other);
    return *this;
}

CByteArray& CByteArray::operator+=(std::string text) {
    Append(std::move(text));
    return *this;
}

// A count above the length empties the array without an error. The buffer and its capacity are
// kept for later appends.
void CByteArray::Chop(unsigned long count) {
    ThrowIfAllocFailed();
    m_length = count >= m_length ? 0 : static_cast<uint32_t>(m_length - count);
}

void CByteArray::TrimRight(unsigned char value) {
    ThrowIfAllocFailed();
    while (m_length > 0 && m_data[m_length - 1] == value)
        m_length--;
}

void CByteArray::ClearContents() {
    WipeAndFree(m_data, m_capacity);
    m_data = nullptr;
    m_length = 0;
    m_capacity = 0;
}

void CByteArray::Replace(unsigned char from, unsigned char to) {
    for (uint32_t i = 0; i < m_length; i++) {
        if (m_data[i] == from)
            m_data[i] = to;
    }
}

namespace {
constexpr unsigned char kEscape = 0x27;
constexpr unsigned char kNewLine = 0x0A;
constexpr unsigned char kEscapeShift = 0x10;
}  // namespace

// Counts first, so the buffer grows at most once and an array with nothing to hide is left alone.
// 41 0A 42 has count 1: 42 moves to index 3, 1A and 27 go to 2 and 1, and 41 stays at 0.
void CByteArray::HideNewLineCharsA() {
    unsigned long count = 0;
    for (uint32_t i = 0; i < m_length; i++) {
        if (m_data[i] == kNewLine || m_data[i] == kEscape)
            count++;
    }
    if (count == 0)
        return;
    Reserve(count);
    // From the end, so that every byte moves right into room not yet read.
    unsigned long out = m_length + count;
    for (unsigned long in = m_length; in-- > 0;) {
        unsigned char b = m_data[in];
        if (b == kNewLine || b == kEscape) {
            // Writing runs backwards, so the shifted byte goes in first and the escape lands in
            // front of it.
            m_data[--out] = static_cast<unsigned char>(b + kEscapeShift);
            m_data[--out] = kEscape;
        } else {
            m_data[--out] = b;
        }
    }
    m_length += static_cast<uint32_t>(count);
}

// Works in place, since out never passes in: each step writes one byte and reads one or two. 27 1A
// becomes 0A and 27 37 becomes 27, and a decoded 27 is not examined again as an escape.
void CByteArray::RevealNewLineCharsA() {
    uint32_t out = 0;
    for (uint32_t in = 0; in < m_length; in++) {
        // A lone escape byte at the very end has nothing to decode: it is kept as it is.
        if (m_data[in] == kEscape && in + 1 < m_length)
            m_data[out++] = static_cast<unsigned char>(m_data[++in] - kEscapeShift);
        else
            m_data[out++] = m_data[in];
    }
    m_length = out;
}

CByteArrayReader::CByteArrayReader(CByteArray* array) : m_array(array), m_position(0) {}

bool CByteArrayReader::IsEmpty() const { return m_position >= m_array->Size(); }

// The position moves only after the read has succeeded, so a raised error leaves the reader where
// it was.
unsigned char CByteArrayReader::GetByte() {
    unsigned char value = m_array->GetByte(m_position);
    m_position++;
    return value;
}

uint32_t CByteArrayReader::GetLong() {
    uint32_t value = m_array->GetLong(m_position);
    m_position += 4;
    return value;
}

std::string CByteArrayReader::GetString() {
    uint32_t length = GetLong();
    if (length == 0)
        return std::string();
    unsigned long size = m_array->Size();
    // With 6 bytes and a prefix of 3, the position is 4 and available is 2, so the read raises and
    // IsEmpty() then gives true.
    unsigned long available = m_position < size ? size - m_position : 0;
    if (length > available) {
        // Same outcome as reading byte by byte: everything up to the end is consumed.
        m_position = static_cast<uint32_t>(size);
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    }
    const unsigned char* bytes = static_cast<const CByteArray*>(m_array)->GetBytes();
    std::string text(reinterpret_cast<const char*>(bytes) + m_position, length);
    m_position += length;
    return text;
}

const unsigned char* CByteArrayReader::GetBytes() const {
    const unsigned char* bytes = static_cast<const CByteArray*>(m_array)->GetBytes();
    return bytes == nullptr ? nullptr : bytes + m_position;
}

}  // namespace Velna
