/*
 * Chooses between storing and deflating a file by deflating a sample of its start in memory and
 * comparing the sizes.
 */
#include "applayer/signing/EntryCompression.h"

#include <zip.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace Velna {

namespace {

const size_t SAMPLE_BYTES = 256 * 1024;
const int FAST_LEVEL = 1;

// The first bytes of the file, at most SAMPLE_BYTES.
std::vector<unsigned char> Sample(const std::string& path) {
    std::vector<unsigned char> sample;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return sample;
    sample.resize(SAMPLE_BYTES);
    size_t filled = 0;
    // read may return fewer bytes than asked for, so it is repeated until the sample is full, the
    // file ends or an error occurs.
    while (filled < sample.size()) {
        const ssize_t got = read(fd, sample.data() + filled, sample.size() - filled);
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    close(fd);
    sample.resize(filled);
    return sample;
}

bool Shrinks(const std::vector<unsigned char>& sample) {
    if (sample.empty())
        return false;
    uLongf deflated = compressBound(static_cast<uLong>(sample.size()));
    std::vector<unsigned char> out(deflated);
    if (compress2(out.data(), &deflated, sample.data(), static_cast<uLong>(sample.size()), FAST_LEVEL) != Z_OK)
        return false;
    // Whole numbers avoid rounding: a full sample of 262144 bytes must come out at 235929 bytes or
    // less to count as shrinking.
    return deflated * 10 < sample.size() * 9;
}

}  // namespace

tEntryCompression EntryCompressionFor(const std::string& path) {
    if (Shrinks(Sample(path)))
        return {ZIP_CM_DEFLATE, FAST_LEVEL};
    return {ZIP_CM_STORE, 0};
}

}  // namespace Velna
