/*
 * Converts wide text, one code point per wchar_t, to and from UTF-8 and little-endian UTF-16. Each
 * function makes one pass over its input and keeps no state between calls. Whatever IsScalar
 * rejects, surrogates and values above U+10FFFF, is replaced by kReplacement on the way in or out,
 * so the output holds valid code points only.
 */
#include "common/TextCodec.h"

namespace Velna {

namespace {

const char32_t kReplacement = 0xFFFD;

bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void AppendUtf8(std::string& out, char32_t c) {
    if (!IsScalar(c))
        c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC takes this branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::wstring Utf8ToWide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length;
        char32_t c;
        if (lead < 0x80) {
            length = 1, c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, c = lead & 0x07;
        } else {
            // No sequence starts with these bytes: 80 to BF are continuations, C0 and C1 could
            // only begin overlong forms, and F5 upwards would pass U+10FFFF.
            out += static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        size_t taken = 1;
        // Stops before the first byte that is no continuation, so that byte is decoded as a lead
        // of its own: E2 82 41 gives U+FFFD and then "A".
        while (taken < length && i + taken < text.size() &&
               (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
            ++taken;
        }
        // Indexed by sequence length: the lowest code point that needs that many bytes. E0 80 80
        // decodes to 0, below 0x800, so this overlong form is rejected.
        static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (taken < length || c < smallest[length] || !IsScalar(c)) {
            // A broken sequence is replaced once; what follows is decoded afresh.
            out += static_cast<wchar_t>(kReplacement);
            i += taken;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += length;
    }
    return out;
}

std::string WideToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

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
            c = kReplacement;
        if (c >= 0x10000) {
            // The remaining 20 bits split into two halves of ten: U+1F600 leaves 0xF600, which
            // gives D83D and DE00.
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
        // A high surrogate is joined only with a low one right after it. Otherwise it alone is
        // replaced, and the next unit is decoded on its own in the next round.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            char32_t low = data[2 * i + 2] | (data[2 * i + 3] << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        out += static_cast<wchar_t>((u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
    }
    return out;
}

}  // namespace Velna
