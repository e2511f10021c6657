// Character-set conversions: file names from UTF-32 to UTF-8, and the texts written into the
// signature dictionary and its appearance from UTF-8 to WINDOWS-1252.
#pragma once

#include <optional>
#include <string>

namespace Velna::pdfsign {

// Invalid code points become U+FFFD.
std::string utf32ToUtf8(const wchar_t* text, size_t length);

// Converts through iconv. A character that has no WINDOWS-1252 form ends the conversion: the text
// converted so far is returned, after a message on standard error. Empty input gives nothing.
std::optional<std::string> utf8ToWindows1252(const char* text);

}  // namespace Velna::pdfsign
