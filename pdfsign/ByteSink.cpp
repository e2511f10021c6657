/*
 * Implements the sinks that take a saved document's bytes, with the formatting and buffer helpers
 * they use. Formatted text, and by default a skipped range, end up in the sink's own write. The
 * position kept by the hole-skipping and file sinks counts the bytes offered, not those stored, so
 * it keeps advancing across a hole or after a failed write.
 */
#include "pdfsign/ByteSink.h"
#include "pdfsign/Diagnostics.h"

#include "pdfsign/OutStreams.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace Velna::pdfsign {

void* reallocOrExit(void* buffer, size_t size) {
    // A size of 0 becomes 1, since realloc may return null for 0 and that would pass for a lack of
    // memory.
    void* grown = std::realloc(buffer, size == 0 ? 1 : size);
    if (!grown) {
        diagnostic("Out of memory");
        std::exit(1);
    }
    return grown;
}

void ByteSink::skip(int64_t length) {
    static const char zeros[4096] = {};
    while (length > 0) {
        size_t chunk = static_cast<size_t>(std::min<int64_t>(length, sizeof zeros));
        write(zeros, chunk);
        length -= static_cast<int64_t>(chunk);
    }
}

std::string formatText(const char* format, va_list args) {
    va_list measure;
    // Measuring uses up an argument list, so it works on a copy and leaves args for the second
    // pass.
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n <= 0) {
        return std::string();
    }
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    return text;
}

void ByteSink::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    write(text);
}

HoleSkippingSink::HoleSkippingSink(int64_t holeStart, int64_t holeLength, size_t expectedSize)
    : m_holeStart(holeStart), m_holeEnd(holeStart + holeLength), m_capacity(expectedSize) {
    m_buffer = static_cast<unsigned char*>(reallocOrExit(nullptr, m_capacity));
}

HoleSkippingSink::~HoleSkippingSink() { std::free(m_buffer); }

void HoleSkippingSink::append(const char* data, size_t length) {
    if (length == 0) {
        return;
    }
    if (m_capacity - m_length < length) {
        m_capacity = std::max(m_capacity * 2, m_length + length);
        m_buffer = static_cast<unsigned char*>(reallocOrExit(m_buffer, m_capacity));
    }
    std::memcpy(m_buffer + m_length, data, length);
    m_length += length;
}

void HoleSkippingSink::write(const char* data, size_t length) {
    // With a hole from 100 to 150, a write of 100 bytes at position 80 keeps its first 20 bytes
    // and its last 30, which start at offset 70.
    const int64_t start = m_pos;
    const int64_t end = m_pos + static_cast<int64_t>(length);
    m_pos = end;
    // Part before the hole, then part after it.
    if (start < m_holeStart) {
        append(data, static_cast<size_t>(std::min(end, m_holeStart) - start));
    }
    if (end > m_holeEnd) {
        const int64_t from = std::max(start, m_holeEnd);
        append(data + (from - start), static_cast<size_t>(end - from));
    }
}

// The caller now owns the buffer and frees it with free(). keptSize() is 0 afterwards, so it must
// be read first.
unsigned char* HoleSkippingSink::release() {
    unsigned char* buffer = m_buffer;
    m_buffer = nullptr;
    m_length = m_capacity = 0;
    return buffer;
}

void FileSink::write(const char* data, size_t length) {
    if (length == 0 || m_failed) {
        m_pos += static_cast<int64_t>(length);
        return;
    }
    if (std::fwrite(data, 1, length, m_file) != length) {
        m_failed = true;
    }
    m_pos += static_cast<int64_t>(length);
}

void OutStreamSink::write(const char* data, size_t length) { m_out.write(data, length); }

int64_t OutStreamSink::pos() const { return m_out.getPos(); }

bool OutStreamSink::failed() const { return m_out.failed(); }

}  // namespace Velna::pdfsign
