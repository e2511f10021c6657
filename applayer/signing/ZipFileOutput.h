#pragma once
// A new ZIP archive written by libzip straight into a file: in 512 KiB writes, with the kernel asked
// to start writing each part out to the disk as soon as it is complete, so that a large archive
// takes little waiting when the caller syncs it. Nothing is synced here and nothing is removed on
// failure: the caller owns the file.
#include <zip.h>

#include <string>

namespace Velna {

// The empty archive that zip_close writes into the existing file at path (truncated then); null
// (with the libzip error code in *error) when it cannot be made.
zip_t* OpenZipForWriting(const std::string& path, int* error);

}  // namespace Velna
