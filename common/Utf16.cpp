/*
 * Converts between code points held in wchar_t and UTF-16 code units stored low byte first,
 * splitting and joining surrogate pairs. Both directions put U+FFFD in place of surrogates that
 * form no pair.
 */
#include "common/Utf16.h"

namespace Velna {

namespace {

const char32_t kReplacementCharacter = 0xFFFD;

bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

std::vector<unsigned char> WideToUtf16Le(const std::wstring& text) {
    std::vector<unsigned char> out;
    out.reserve(text.size() * 2);
    auto unit = [&out](char32_t u) {
        out.push_back(static_cast<unsigned char>(u & 0xFF));
        out.push_back(static_cast<unsigned char>(u >> 8));
    };
    for (wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        if (!IsScalar(c))
            c = kReplacementCharacter;
        // Taking off 0x10000 leaves at most 0xFFFFF, so both halves fit in ten bits: U+10FFFF
        // becomes DBFF DFFF.
        if (c >= 0x10000) {
            c -= 0x10000;
            unit(0xD800 | (c >> 10));
            unit(0xDC00 | (c & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

std::wstring Utf16LeToWide(const unsigned char* data, size_t size) {
    std::wstring out;
    size_t units = size / 2;
    out.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        char32_t u = data[2 * i] | (data[2 * i + 1] << 8);
        // The check on i + 1 keeps the read of the second unit inside data when a high surrogate
        // comes last.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            char32_t low = data[2 * i + 2] | (data[2 * i + 3] << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                // Skips the low surrogate just used; the loop itself steps past the high one.
                ++i;
                continue;
            }
        }
        out += static_cast<wchar_t>((u >= 0xD800 && u <= 0xDFFF) ? kReplacementCharacter : u);
    }
    return out;
}

}  // namespace Velna
