// String helpers of the middleware: wide/narrow conversion, prefix tests, hexadecimal text, text
// replacement and the code page 850 conversion of card texts.
//
// Narrow text is UTF-8 everywhere and wide text (wchar_t) holds one Unicode code point per
// character, so the two conversions are exact inverses for valid text.
#ifndef JURN_COMMON_UTIL_H
#define JURN_COMMON_UTIL_H

#include <locale>
#include <string>
#include <string_view>

namespace Velna {

// UTF-8 to wide text; every invalid or truncated sequence becomes U+FFFD. The result ends at the
// first zero character. The locale is not used: the narrow side is always UTF-8.
std::wstring utilStringWiden(const std::string& text, const std::locale& locale = std::locale());
// Wide text to UTF-8; characters that are no Unicode scalar value (surrogates, values beyond
// U+10FFFF) become U+FFFD. The locale is not used.
std::string utilStringNarrow(const std::wstring& text, const std::locale& locale = std::locale());

// True when text begins with prefix (an empty prefix always matches). A null text is the empty
// text, a null prefix the empty prefix.
bool StartsWith(const char* text, const char* prefix);
bool StartsWith(std::string_view text, std::string_view prefix);
bool StartsWith(std::wstring_view text, std::wstring_view prefix);
// As StartsWith, but an upper-case letter in the text also matches the lower-case letter in the
// prefix (not the other way round): a text byte 32 below the prefix byte, as signed 8-bit values.
bool StartsWithCI(const char* text, const char* prefix);

// Code page 850 text (as the card stores it) to UTF-8, through the middleware's own table: box
// drawing characters come out as plain ASCII look-alikes.
std::string IBM850_toUtf8(const std::string& text);

// 2 x length upper-case hexadecimal digits and a terminating zero, in an array the caller frees
// with delete[]. A null data pointer gives the empty text.
char* bin2AsciiHex(const unsigned char* data, unsigned long length);

// Replaces every occurrence of from, left to right, continuing after each inserted text (so the
// replacement is never replaced again). An empty from changes nothing.
void replace(std::string& text, const std::string& from, const std::string& to);

// Outside text as a log line may carry it: every byte that is not part of a printable UTF-8
// character (a control character, C1 ones included, a line or paragraph separator, a character that
// turns the direction of the text, or a byte of no valid sequence) as \xHH and a backslash as \\, so
// that the text can neither break a line nor pass for another one.
std::string EscapedForLog(const std::string& text);

}  // namespace Velna

#endif
