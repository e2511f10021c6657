// A PIN held in a small fixed buffer that is wiped whenever it is replaced or destroyed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/SecureWipe.h"

namespace Velna::Dlg {

// The entry boxes accept 4 to 8 characters, whatever the caller's DlgPinInfo says.
constexpr int kPinMinLength = 4;
constexpr int kPinMaxLength = 8;

class PinBuffer {
public:
    static constexpr size_t kCapacity = kPinMaxLength;

    PinBuffer() = default;
    PinBuffer(const PinBuffer& other) { *this = other; }
    PinBuffer& operator=(const PinBuffer& other) {
        if (this != &other)
            Assign(other.m_chars, other.m_length);
        return *this;
    }
    ~PinBuffer() { Wipe(); }

    // False (and the buffer left empty) when the text is longer than kCapacity.
    bool Assign(const wchar_t* text, size_t length) {
        Wipe();
        if (length > kCapacity)
            return false;
        for (size_t i = 0; i < length; ++i)
            m_chars[i] = text[i];
        m_length = length;
        return true;
    }

    // Writes the PIN and its terminator; false, writing nothing, when `outLength` (in characters,
    // terminator included) is too short: a truncated PIN would cost a card try.
    bool CopyTo(wchar_t* out, uint32_t outLength) const {
        if (out == nullptr || outLength < m_length + 1)
            return false;
        for (size_t i = 0; i < m_length; ++i)
            out[i] = m_chars[i];
        out[m_length] = L'\0';
        return true;
    }

    bool SameAs(const PinBuffer& other) const {
        if (m_length != other.m_length)
            return false;
        for (size_t i = 0; i < m_length; ++i)
            if (m_chars[i] != other.m_chars[i])
                return false;
        return true;
    }

    void Wipe() {
        WipeMemory(m_chars, sizeof(m_chars));
        m_length = 0;
    }

    const wchar_t* data() const { return m_chars; }
    size_t size() const { return m_length; }
    bool empty() const { return m_length == 0; }

private:
    wchar_t m_chars[kCapacity] = {};
    size_t m_length = 0;
};

}  // namespace Velna::Dlg
