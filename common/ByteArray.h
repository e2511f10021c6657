// CByteArray: the growable byte buffer that carries binary data (APDUs, card files, certificates,
// hashes, signatures) between the libraries. A plain value type: copied deeply, never shared.
// CByteArrayReader reads one back in the order the Append operations wrote it.
//
// Arrays carry PINs, PUKs and keys: every buffer is overwritten before it goes back to the heap
// (growth, assignment, destruction, ClearContents), so no freed block keeps what it held.
//
// Multi-byte integers are 4 bytes, most significant first. Failures raise CMWException:
// VELNA_ERR_PARAM_RANGE for indexes and ranges outside the data, VELNA_ERR_MEMORY once an allocation
// has failed (a failed allocation in a constructor or assignment is reported at the next use).
#ifndef JURN_COMMON_BYTEARRAY_H
#define JURN_COMMON_BYTEARRAY_H

#include <cstdint>
#include <string>

namespace Velna {

class CByteArray {
public:
    CByteArray();
    // Empty; the hint is recorded as capacity but nothing is allocated.
    explicit CByteArray(unsigned long capacityHint);
    // Copies length bytes from data; with a null data pointer the array holds length zero bytes.
    CByteArray(const unsigned char* data, unsigned long length, unsigned long capacityHint = 0);
    // hex false: the bytes of the text. hex true: pairs of hexadecimal digits (any other character
    // is skipped, a last unpaired digit is dropped).
    CByteArray(const std::string& text, bool hex);
    CByteArray(const CByteArray& other);
    CByteArray& operator=(const CByteArray& other);
    ~CByteArray();

    unsigned long Size() const;
    unsigned char GetByte(unsigned long index) const;
    uint32_t GetLong(unsigned long index) const;
    void SetByte(unsigned char value, unsigned long index);

    // The buffer itself, for filling or reading in place (null when never allocated).
    unsigned char* GetBytes();
    // The buffer, or null when the array is empty.
    const unsigned char* GetBytes() const;
    // A copy of the bytes from offset; a length reaching past the end (or 0xFFFFFFFF) means "to the
    // end". VELNA_ERR_PARAM_RANGE when offset >= Size().
    CByteArray GetBytes(unsigned long offset, unsigned long length = 0xFFFFFFFF) const;

    bool Equals(const CByteArray& other) const;

    // Upper-case hexadecimal text of a range. One-line form: ranges over 16 bytes show their first
    // 10 bytes, ".." and their last 5. Multi-line form: a line feed, then a tab-indented line per
    // 16 bytes.
    std::string ToString(bool addSpace = true, bool oneLine = true, unsigned long offset = 0,
                         unsigned long length = 0xFFFFFFFF) const;
    std::wstring ToWString(bool addSpace = true, bool oneLine = true, unsigned long offset = 0,
                           unsigned long length = 0xFFFFFFFF) const;

    void Append(const unsigned char* data, unsigned long length);
    void Append(unsigned char value);
    void Append(const CByteArray& other);
    void Append(std::string text);
    void AppendLong(uint32_t value);
    // Length as 4 bytes, then the bytes: the counterpart of CByteArrayReader::GetString.
    void AppendString(std::string text);
    CByteArray& operator+=(unsigned char value);
    CByteArray& operator+=(const CByteArray& other);
    CByteArray& operator+=(std::string text);

    void Chop(unsigned long count);
    void TrimRight(unsigned char value);
    void ClearContents();
    void Replace(unsigned char from, unsigned char to);

    // Line feeds and apostrophes become the pairs 27 1A and 27 37, so that the data can travel
    // where those two bytes are special; RevealNewLineCharsA undoes it.
    void HideNewLineCharsA();
    void RevealNewLineCharsA();

private:
    friend struct CByteArrayInternals;  // lets the tests look at the capacity

    void MakeArray(const unsigned char* data, unsigned long length, unsigned long capacityHint);
    void ThrowIfAllocFailed() const;
    // Makes room for extra more bytes (growth: exactly the missing size plus 10).
    void Reserve(unsigned long extra);

    unsigned char* m_data;
    uint32_t m_length;
    uint32_t m_capacity;
    bool m_allocFailed;
};

class CByteArrayReader {
public:
    // The array is not owned and must outlive the reader.
    explicit CByteArrayReader(CByteArray* array);

    bool IsEmpty() const;
    unsigned char GetByte();
    uint32_t GetLong();
    std::string GetString();
    // The bytes at the current position (not range-checked).
    const unsigned char* GetBytes() const;

private:
    CByteArray* m_array;
    uint32_t m_position;
};

}  // namespace Velna

#endif
