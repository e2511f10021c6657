#pragma once
// The libzip sources of a signed container's entries: a signed file, read once in large blocks and
// hashed as libzip takes its bytes, and an entry whose bytes are made only when libzip comes to it
// (the signature, made after the signed files before it were written).
#include "common/ByteArray.h"

#include <zip.h>

#include <exception>
#include <functional>
#include <string>

namespace Velna {

// What a signed file's source reports: each block of bytes it hands to libzip (in order), then the
// SHA-256 of them all, which digestDone accepts or refuses (refused fails the archive).
struct tSignedFileObserver {
    std::function<void(const unsigned char* data, size_t length)> bytes;  // may be empty
    std::function<bool(const CByteArray& digest)> digestDone;
};

// The source of the regular file at path; null (nothing to free) when the path names no regular
// file or libzip cannot make the source.
zip_source_t* SignedFileSource(zip_t* archive, const std::string& path, tSignedFileObserver observer);

// A source whose bytes make() returns when libzip first asks for its size or content; they are
// kept in *made. An exception from make() fails the source (and so the archive) and is kept in
// *failure. made and failure must outlive the archive.
zip_source_t* LateBufferSource(zip_t* archive, std::function<CByteArray()> make, CByteArray* made,
                               std::exception_ptr* failure);

}  // namespace Velna
