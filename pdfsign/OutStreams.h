// Output streams that a document can be saved into: the abstract stream and the growable in-memory
// stream used for trial saves.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Velna {

class OutStream {
public:
    OutStream() = default;
    virtual ~OutStream();
    OutStream(const OutStream&) = delete;
    OutStream& operator=(const OutStream&) = delete;

    virtual void close() = 0;
    virtual int64_t getPos() = 0;
    virtual void put(char c) = 0;
    virtual void printf(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;

    // Bulk write; the default puts byte by byte.
    virtual void write(const void* data, size_t length);
    // True once a write was lost (full disk, closed descriptor and the like).
    virtual bool failed() const { return false; }
};

// Writes into a buffer allocated with the C allocator that it owns and frees. The buffer doubles
// whenever a write does not fit; a failed allocation ends the process, as poppler does.
class MemOutStream : public OutStream {
public:
    // Takes ownership of a zeroed buffer of the given capacity (which may be null and 0).
    MemOutStream(unsigned char* buffer, size_t capacity);
    ~MemOutStream() override;

    void close() override {}
    int64_t getPos() override { return static_cast<int64_t>(m_length); }
    void put(char c) override;
    void printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void write(const void* data, size_t length) override;

    const unsigned char* data() const { return m_buffer; }
    size_t size() const { return m_length; }
    size_t capacity() const { return m_capacity; }

private:
    void reserve(size_t extra);

    unsigned char* m_buffer;
    size_t m_capacity;
    size_t m_length = 0;
};

}  // namespace Velna
