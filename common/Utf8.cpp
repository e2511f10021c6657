// UTF-8 <-> wide text (one Unicode code point per wchar_t).
#include "common/Util.h"

#include <cstdint>

namespace Velna {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one sequence at text[pos]; pos moves past it. An invalid sequence gives U+FFFD and
// consumes its longest valid-looking start (at least one byte), as Unicode recommends, so that
// one bad byte never swallows the good characters after it.
char32_t DecodeOne(const std::string& text, std::string::size_type& pos) {
    const auto byte = [&](std::string::size_type i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos++);
    if (lead < 0x80)
        return lead;

    unsigned extra;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;  // no overlong forms
        if (lead == 0xF4)
            high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return kReplacement;
    }

    for (unsigned i = 0; i < extra; i++) {
        if (pos >= text.size())
            return kReplacement;
        unsigned char next = byte(pos);
        bool allowed = i == 0 ? (next >= low && next <= high) : IsContinuation(next);
        if (!allowed)
            return kReplacement;
        value = (value << 6) | (next & 0x3F);
        pos++;
    }
    return value;
}

void EncodeOne(char32_t c, std::string& out) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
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

// The characters beyond the C0 and C1 controls that could break a log line (the line and paragraph
// separators) or make it read otherwise than it is written (the marks, embeddings, overrides and
// isolates that turn the direction of the text after them).
bool BreaksOrTurnsALine(char32_t c) {
    return c == 0x2028 || c == 0x2029 || c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::wstring utilStringWiden(const std::string& text, const std::locale&) {
    std::wstring out;
    out.reserve(text.size());
    std::string::size_type pos = 0;
    while (pos < text.size()) {
        char32_t c = DecodeOne(text, pos);
        if (c == 0)
            break;
        out += static_cast<wchar_t>(c);
    }
    return out;
}

std::string utilStringNarrow(const std::wstring& text, const std::locale&) {
    static_assert(sizeof(wchar_t) == 4, "wide text holds one code point per character");
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        EncodeOne(static_cast<char32_t>(static_cast<uint32_t>(c)), out);
    return out;
}

std::string EscapedForLog(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    std::string::size_type pos = 0;
    while (pos < text.size()) {
        const std::string::size_type start = pos;
        const char32_t c = DecodeOne(text, pos);
        // A replacement character that was written as one is printable like any other.
        const bool invalid = c == kReplacement && text.compare(start, pos - start, "\xEF\xBF\xBD") != 0;
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || BreaksOrTurnsALine(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (invalid || control) {
            for (std::string::size_type i = start; i < pos; ++i) {
                const auto byte = static_cast<unsigned char>(text[i]);
                out += "\\x";
                out += hex[byte >> 4];
                out += hex[byte & 0x0F];
            }
        } else {
            out.append(text, start, pos - start);
        }
    }
    return out;
}

}  // namespace Velna
