// The input file of a document, read through a descriptor of its own: the byte copy of an
// incremental update, the raw stream data of a full rewrite and the few facts the writer takes
// from the file's head and tail.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Velna::pdfsign {

class ByteSink;

class SourceFile {
public:
    // Opens a regular file for reading; on failure returns null and sets errorNumber.
    static std::unique_ptr<SourceFile> open(const std::string& path, int& errorNumber);
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    int descriptor() const { return m_fd; }
    int64_t size() const { return m_size; }

    // Copies [offset, offset + length) to the sink (or lets a counting sink skip it). False when the
    // file is shorter or cannot be read.
    bool copyTo(ByteSink& sink, int64_t offset, int64_t length) const;

    // The number after the last "startxref" near the end of the file, or -1.
    int64_t lastStartXRef() const;
    // The file ends in a carriage return or a line feed (an empty file counts as ending in one).
    bool endsWithLineEnd() const;
    // The version of the "%PDF-" header in the first kilobyte; false when there is none.
    bool headerVersion(int& major, int& minor) const;

private:
    SourceFile(int fd, int64_t size) : m_fd(fd), m_size(size) {}
    std::string read(int64_t offset, int64_t length) const;

    int m_fd;
    int64_t m_size;
};

}  // namespace Velna::pdfsign
