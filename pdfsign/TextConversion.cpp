/*
 * Converts text between encodings: wide characters to UTF-8 by hand, and UTF-8 to Windows-1252
 * through iconv. The first replaces bad code points and has no failure result. The second returns
 * nothing for empty input or a missing converter, and otherwise whatever was converted before
 * iconv stopped.
 */
#include "pdfsign/TextConversion.h"
#include "pdfsign/Diagnostics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace Velna::pdfsign {

namespace {

// Surrogates and values above 0x10FFFF become U+FFFD. The ranges then select one to four bytes:
// U+20AC falls below 0x10000 and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        c = 0xFFFD;
    }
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

// Owns one iconv descriptor. Copying is disabled because two owners would close it twice.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (ok() && iconv_close(m_handle) != 0) {
            diagnostic("iconv_close failed: %s", std::strerror(errno));
        }
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool ok() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_handle; }

private:
    iconv_t m_handle;
};

}  // namespace

std::string utf32ToUtf8(const wchar_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        // Going through uint32_t turns a negative wchar_t into a large value, which appendUtf8
        // replaces.
        appendUtf8(out, static_cast<char32_t>(static_cast<uint32_t>(text[i])));
    }
    return out;
}

std::optional<std::string> utf8ToWindows1252(const char* text) {
    const char* from = "UTF-8";
    const char* to = "WINDOWS-1252";
    IconvHandle conversion(to, from);
    if (!conversion.ok()) {
        // errno still comes from iconv_open in the constructor, so nothing may be called between
        // the two.
        if (errno == EINVAL) {
            diagnostic("Conversion from '%s' to '%s' is not supported.", from, to);
        } else {
            diagnostic("Initialization failure: %s", std::strerror(errno));
        }
        return std::nullopt;
    }
    const size_t inLength = text ? std::strlen(text) : 0;
    if (inLength == 0) {
        diagnostic("Input string is empty.");
        return std::nullopt;
    }
    // WINDOWS-1252 never takes more bytes than UTF-8.
    std::vector<char> out(inLength + 1, '\0');
    // iconv takes a non-const pointer but only advances it; the text is not written to.
    char* in = const_cast<char*>(text);
    size_t inLeft = inLength;
    char* outPtr = out.data();
    // One byte less than the buffer has, so the output stays zero-terminated for the %s below.
    size_t outLeft = inLength;
    if (iconv(conversion.get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        // Saved at once, because the diagnostic call may change errno.
        const int failure = errno;
        diagnostic("iconv failed: in string '%s', length %d, out string '%s', length %d", text,
                   static_cast<int>(inLeft), out.data(), static_cast<int>(outLeft));
        if (failure == E2BIG) {
            diagnostic("No more room.");
        } else if (failure == EINVAL) {
            diagnostic("Incomplete multibyte sequence.");
        } else if (failure == EILSEQ) {
            diagnostic("Invalid multibyte sequence.");
        } else {
            diagnostic("Error: %s.", std::strerror(failure));
        }
    }
    // After a failure this is the part converted so far: "A€" followed by a broken sequence gives
    // the two bytes 41 80.
    return std::string(out.data(), static_cast<size_t>(outPtr - out.data()));
}

}  // namespace Velna::pdfsign
