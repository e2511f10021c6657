#pragma once
// Conversions between the encodings that settings and logs meet: UTF-8 (narrow text, file paths),
// wide text (UTF-32 wchar_t) and the little-endian UTF-16 layout of registry text values. Invalid
// input becomes U+FFFD; nothing here throws except on exhausted memory.
#include <string>
#include <vector>

namespace Velna {

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

// UTF-16LE code units, without a terminator; characters outside the BMP become surrogate pairs.
std::vector<unsigned char> WideToUtf16Le(const std::wstring& text);
// Decodes whole code units (an odd last byte is ignored); unpaired surrogates become U+FFFD.
std::wstring Utf16LeToWide(const unsigned char* data, size_t size);

}  // namespace Velna
