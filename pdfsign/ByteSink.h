// Where the writer puts the bytes of a saved document. Besides plain writing, a sink can decline the
// bytes that would be copied from the input file, so that a save that only measures offsets never
// reads them.
#pragma once

#include <cstddef>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Velna {
class OutStream;

namespace pdfsign {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(const char* data, size_t length) = 0;
    virtual int64_t pos() const = 0;
    // False for a sink that only counts: the caller then calls skip() instead of reading the bytes.
    virtual bool wantsBytes() const { return true; }
    virtual void skip(int64_t length);
    virtual bool failed() const { return false; }

    void write(const std::string& text) { write(text.data(), text.size()); }
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// Counts the bytes and keeps none.
class CountingSink : public ByteSink {
public:
    void write(const char*, size_t length) override { m_pos += static_cast<int64_t>(length); }
    int64_t pos() const override { return m_pos; }
    bool wantsBytes() const override { return false; }
    void skip(int64_t length) override { m_pos += length; }

private:
    int64_t m_pos = 0;
};

// Keeps every byte except those of one hole [holeStart, holeStart + holeLength): the bytes to sign.
// The buffer comes from the C allocator and is handed to the caller by release().
class HoleSkippingSink : public ByteSink {
public:
    HoleSkippingSink(int64_t holeStart, int64_t holeLength, size_t expectedSize);
    ~HoleSkippingSink() override;
    HoleSkippingSink(const HoleSkippingSink&) = delete;
    HoleSkippingSink& operator=(const HoleSkippingSink&) = delete;

    void write(const char* data, size_t length) override;
    int64_t pos() const override { return m_pos; }
    size_t keptSize() const { return m_length; }
    unsigned char* release();

private:
    void append(const char* data, size_t length);

    int64_t m_holeStart;
    int64_t m_holeEnd;
    int64_t m_pos = 0;
    unsigned char* m_buffer = nullptr;
    size_t m_length = 0;
    size_t m_capacity = 0;
};

// Writes to a C stream and remembers the first failed write.
class FileSink : public ByteSink {
public:
    explicit FileSink(FILE* file) : m_file(file) {}
    void write(const char* data, size_t length) override;
    int64_t pos() const override { return m_pos; }
    bool failed() const override { return m_failed; }

private:
    FILE* m_file;
    int64_t m_pos = 0;
    bool m_failed = false;
};

// Forwards to a caller's OutStream.
class OutStreamSink : public ByteSink {
public:
    explicit OutStreamSink(OutStream& out) : m_out(out) {}
    void write(const char* data, size_t length) override;
    int64_t pos() const override;
    bool failed() const override;

private:
    OutStream& m_out;
};

// printf-style formatting into a string.
std::string formatText(const char* format, va_list args);

// Grows a buffer from the C allocator; ends the process when memory runs out, as poppler does.
void* reallocOrExit(void* buffer, size_t size);

}  // namespace pdfsign
}  // namespace Velna
