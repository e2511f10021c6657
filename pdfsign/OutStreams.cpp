/*
 * Gives output streams a byte-by-byte bulk write and implements the in-memory one. There put() and
 * printf() both end in write(), which first makes room and then copies, so growth is handled in
 * one place.
 */
#include "pdfsign/OutStreams.h"

#include "pdfsign/ByteSink.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Velna {

OutStream::~OutStream() = default;

void OutStream::write(const void* data, size_t length) {
    const char* bytes = static_cast<const char*>(data);
    for (size_t i = 0; i < length; ++i) {
        put(bytes[i]);
    }
}

MemOutStream::MemOutStream(unsigned char* buffer, size_t capacity)
    : m_buffer(buffer), m_capacity(buffer ? capacity : 0) {}

MemOutStream::~MemOutStream() { std::free(m_buffer); }

void MemOutStream::reserve(size_t extra) {
    if (m_capacity - m_length >= extra) {
        return;
    }
    size_t capacity = m_capacity == 0 ? 1 : m_capacity;
    // With capacity 4, 3 bytes held and 6 more to come, the capacity goes 4, 8, 16.
    while (capacity - m_length < extra) {
        capacity *= 2;
    }
    m_buffer = static_cast<unsigned char*>(pdfsign::reallocOrExit(m_buffer, capacity));
    std::memset(m_buffer + m_capacity, 0, capacity - m_capacity);
    m_capacity = capacity;
}

void MemOutStream::put(char c) { write(&c, 1); }

void MemOutStream::write(const void* data, size_t length) {
    // Returns early because memcpy() must not be given a null pointer, even for no bytes.
    if (length == 0) {
        return;
    }
    reserve(length);
    std::memcpy(m_buffer + m_length, data, length);
    m_length += length;
}

void MemOutStream::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = pdfsign::formatText(format, args);
    va_end(args);
    write(text.data(), text.size());
}

}  // namespace Velna
