#include "applayer/network/pac-evaluator/JsText.h"

#include <cstdint>

namespace pac_evaluator {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The character of the UTF-8 sequence at text[at] (at moves past it); kNotUtf8, with at moved one
// byte, for a byte that begins no valid sequence (overlong forms, surrogates and values past
// U+10FFFF are none).
char32_t NextCharacter(const std::string& text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    size_t extra = 0;
    char32_t value = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        value = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        value = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        value = lead & 0x07;
        lowest = 0x10000;
    } else {
        ++at;
        return kNotUtf8;
    }
    if (at + extra >= text.size()) {
        ++at;
        return kNotUtf8;
    }
    for (size_t i = 1; i <= extra; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return kNotUtf8;
        }
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return kNotUtf8;
    }
    at += extra + 1;
    return value;
}

void AppendUnit(std::string& out, uint32_t unit) {
    static const char hex[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(unit >> shift) & 0xF];
}

// The character as escapes: one UTF-16 unit, or the two of a surrogate pair.
void AppendEscaped(std::string& out, char32_t c) {
    if (c < 0x10000) {
        AppendUnit(out, c);
        return;
    }
    const uint32_t offset = c - 0x10000;
    AppendUnit(out, 0xD800 + (offset >> 10));
    AppendUnit(out, 0xDC00 + (offset & 0x3FF));
}

bool IsUtf8(const std::string& text) {
    for (size_t at = 0; at < text.size();)
        if (NextCharacter(text, at) == kNotUtf8)
            return false;
    return true;
}

}  // namespace

std::string ScriptForTheEngine(const std::string& script) {
    if (!IsUtf8(script))
        return script;
    std::string out;
    out.reserve(script.size());
    size_t backslashes = 0;  // the backslashes right before the character
    for (size_t at = 0; at < script.size();) {
        const char32_t c = NextCharacter(script, at);
        if (c < 0x80) {
            out += static_cast<char>(c);
            backslashes = c == '\\' ? backslashes + 1 : 0;
            continue;
        }
        // "\é" is "é" where an escape may stand (a string, a regular expression): the backslash
        // would escape the escape's own, so the escape takes its place.
        if (backslashes % 2 == 1)
            out.pop_back();
        AppendEscaped(out, c);
        backslashes = 0;
    }
    return out;
}

std::string QuotableText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t c = NextCharacter(text, at);
        if (c == kNotUtf8)
            c = kReplacement;
        if (c >= 0x20 && c < 0x7F && c != '\'' && c != '"' && c != '\\')
            out += static_cast<char>(c);
        else
            AppendEscaped(out, c);
    }
    return out;
}

}  // namespace pac_evaluator
