/*
 * Gives the writer read access to the input by absolute offsets. Reads go through pread, which
 * leaves the descriptor's position alone, so the methods can be called in any order. The size is
 * taken once, on opening, and the later range checks rely on it; a file that shrinks afterwards
 * shows up as a short read.
 */
#include "pdfsign/SourceFile.h"

#include "pdfsign/ByteSink.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Velna::pdfsign {

std::unique_ptr<SourceFile> SourceFile::open(const std::string& path, int& errorNumber) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        errorNumber = errno;
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        errorNumber = S_ISDIR(st.st_mode) ? EISDIR : (errno ? errno : EINVAL);
        ::close(fd);
        return nullptr;
    }
    // The object owns the descriptor from here on and closes it in the destructor.
    return std::unique_ptr<SourceFile>(new SourceFile(fd, static_cast<int64_t>(st.st_size)));
}

SourceFile::~SourceFile() { ::close(m_fd); }

bool SourceFile::copyTo(ByteSink& sink, int64_t offset, int64_t length) const {
    // Comparing with m_size - offset avoids an overflow in offset + length. With a size of 1000,
    // offset 900 and length 200 fail as 200 > 100, before the sink gets a byte.
    if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset) {
        return false;
    }
    if (!sink.wantsBytes()) {
        sink.skip(length);
        return true;
    }
    constexpr size_t chunkSize = 1 << 20;
    std::vector<char> chunk(static_cast<size_t>(std::min<int64_t>(length, chunkSize)));
    while (length > 0) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(length, chunkSize));
        ssize_t got = pread(m_fd, chunk.data(), want, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // 0 means that the file ended early; the sink then keeps the chunks already written.
        if (got <= 0) {
            return false;
        }
        sink.write(chunk.data(), static_cast<size_t>(got));
        offset += got;
        length -= got;
    }
    return true;
}

// Returns fewer bytes than asked for at the end of the file or on an error; length must not be
// negative.
std::string SourceFile::read(int64_t offset, int64_t length) const {
    std::string bytes(static_cast<size_t>(length), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = pread(m_fd, &bytes[done], bytes.size() - done, offset + static_cast<int64_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

int64_t SourceFile::lastStartXRef() const {
    const int64_t tailLength = std::min<int64_t>(m_size, 1024);
    const std::string tail = read(m_size - tailLength, tailLength);
    // The last match counts, since each incremental update appends a startxref of its own.
    const size_t at = tail.rfind("startxref");
    if (at == std::string::npos) {
        return -1;
    }
    size_t i = at + 9;
    // strchr also finds the terminating zero, so a zero byte has to be ruled out first.
    while (i < tail.size() && tail[i] != '\0' && std::strchr(" \t\r\n\f", tail[i])) {
        ++i;
    }
    int64_t value = 0;
    size_t digits = 0;
    // 18 digits always fit into int64_t.
    while (i < tail.size() && tail[i] >= '0' && tail[i] <= '9' && digits < 18) {
        value = value * 10 + (tail[i] - '0');
        ++i;
        ++digits;
    }
    return digits ? value : -1;
}

bool SourceFile::endsWithLineEnd() const {
    if (m_size == 0) {
        return true;
    }
    const std::string last = read(m_size - 1, 1);
    // A failed read gives an empty string and so false.
    return last == "\n" || last == "\r";
}

bool SourceFile::headerVersion(int& major, int& minor) const {
    const std::string head = read(0, std::min<int64_t>(m_size, 1024));
    const size_t at = head.find("%PDF-");
    // "%PDF-1.7" takes 8 characters, all of which must lie in the part read. On false, major and
    // minor stay untouched, and writeRewrite relies on that.
    if (at == std::string::npos || at + 8 > head.size()) {
        return false;
    }
    const char* p = head.c_str() + at + 5;
    if (p[0] < '0' || p[0] > '9' || p[1] != '.' || p[2] < '0' || p[2] > '9') {
        return false;
    }
    major = p[0] - '0';
    minor = p[2] - '0';
    return true;
}

}  // namespace Velna::pdfsign
