#pragma once
// How a signed file goes into an ASiC container. Deflating a large file that does not shrink (a
// photo, a PDF of scans, an archive) costs far more than hashing and signing it, for nothing: a
// sample from the start of the file decides. A file that shrinks is deflated at the fastest level.
#include <string>

namespace Velna {

struct tEntryCompression {
    int method;  // ZIP_CM_DEFLATE or ZIP_CM_STORE
    int level;   // for zip_set_file_compression; 0 with ZIP_CM_STORE
};

// Stored when the file's first bytes do not shrink by a tenth when deflated (or cannot be read:
// writing the container then fails on its own), else deflated at level 1.
tEntryCompression EntryCompressionFor(const std::string& path);

}  // namespace Velna
