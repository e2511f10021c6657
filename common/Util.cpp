/*
 * Stateless helpers for prefix tests, hexadecimal text and in-place replacement. The StartsWith
 * overloads share one template that checks the length before the characters, while StartsWithCI
 * walks both C strings byte by byte.
 */
#include "common/Util.h"

#include <cstring>

namespace Velna {

namespace {

template <typename Char>
bool StartsWithView(std::basic_string_view<Char> text, std::basic_string_view<Char> prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool StartsWith(const char* text, const char* prefix) {
    return StartsWithView<char>(text != nullptr ? text : "", prefix != nullptr ? prefix : "");
}

bool StartsWith(std::string_view text, std::string_view prefix) { return StartsWithView(text, prefix); }

bool StartsWith(std::wstring_view text, std::wstring_view prefix) { return StartsWithView(text, prefix); }

bool StartsWithCI(const char* text, const char* prefix) {
    if (prefix == nullptr)
        return true;
    if (text == nullptr)
        return *prefix == '\0';
    for (; *prefix != '\0'; text++, prefix++) {
        if (*text == '\0')
            return false;
        // Text 'A' (65) matches prefix 'a' (97) because 97 - 32 = 65; text 'a' fails against
        // prefix 'A', since 65 - 32 = 33.
        int t = static_cast<signed char>(*text);
        int p = static_cast<signed char>(*prefix);
        if (t != p && t != p - 32)
            return false;
    }
    return true;
}

char* bin2AsciiHex(const unsigned char* data, unsigned long length) {
    static const char digits[] = "0123456789ABCDEF";
    // Zeroing the length skips the loop but still allocates the terminator, so there is an array
    // to free here too.
    if (data == nullptr)
        length = 0;
    char* text = new char[2 * length + 1];
    for (unsigned long i = 0; i < length; i++) {
        text[2 * i] = digits[data[i] >> 4];
        text[2 * i + 1] = digits[data[i] & 0x0F];
    }
    text[2 * length] = '\0';
    return text;
}

void replace(std::string& text, const std::string& from, const std::string& to) {
    // find would match an empty string at once every time, and the loop would never end.
    if (from.empty())
        return;
    for (std::string::size_type pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

}  // namespace Velna
