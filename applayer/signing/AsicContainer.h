#pragma once
// ASiC containers (ZIP, libzip): "mimetype" first and stored (ASiC-S for one file, ASiC-E for
// more), an empty "META-INF/manifest.xml" with more than one file, the signed files, the XAdES
// signature as "META-INF/signatures.xml" and a short notice as "META-INF/README.txt".
//
// The container is written to a temporary file beside the output path and renamed over it only
// when it is complete: a failure leaves no partial container and whatever was at the output path
// before stays as it was.
#include "common/ByteArray.h"

#include <string>
#include <vector>

namespace Velna {

// The entry names of the signed files: each path's file name, numbered when an earlier path has
// the same name, as CPathUtil::generate_unique_filenames numbers them. A name never leaves the
// container's top level nor takes the place of its own entries: control characters, backslashes
// and bytes that are not UTF-8 become "_", and "mimetype", "META-INF" or a name given twice get a
// number.
std::vector<std::string> asicEntryNames(const std::vector<std::string>& paths);

// Writes the container; false (logged) when it could not be written, and then nothing is at the
// output path that was not there before. With digests (SHA-256, one per path), a file whose bytes
// no longer have the digest that was signed fails the container.
bool StoreSignatureToDisk(const CByteArray& signature, const std::vector<std::string>& paths,
                          const std::vector<std::string>& entryNames, const char* outputPath,
                          const std::vector<CByteArray>* digests = nullptr);
bool StoreSignatureToDisk(const CByteArray& signature, const char** paths, unsigned int nPaths, const char* outputPath);

}  // namespace Velna
