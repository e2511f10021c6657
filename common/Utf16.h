#pragma once
// Wide text (one code point per wchar_t) to and from the little-endian UTF-16 layout of registry
// text values. Invalid input becomes U+FFFD.
#include <string>
#include <vector>

namespace Velna {

// UTF-16LE code units, without a terminator; characters outside the BMP become surrogate pairs.
std::vector<unsigned char> WideToUtf16Le(const std::wstring& text);
// Decodes whole code units (an odd last byte is ignored); unpaired surrogates become U+FFFD.
std::wstring Utf16LeToWide(const unsigned char* data, size_t size);

}  // namespace Velna
