#pragma once
// ASiC containers (ZIP, libzip): "mimetype" first and stored (ASiC-S for one file, ASiC-E for
// more), an empty "META-INF/manifest.xml" with more than one file, the signed files, the XAdES
// signature as "META-INF/signatures.xml" and a short notice as "META-INF/README.txt".
//
// The container is written to a temporary file beside the output path and renamed over it only
// when it is complete: a failure leaves no partial container and whatever was at the output path
// before stays as it was.
//
// WriteSignedContainer writes it in one pass: each signed file is read once, and the bytes stored in
// its entry are the bytes whose digest is signed; the signature entry follows the signed files and
// is made only once they are written.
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

// Writes the container; false (logged) when it could not be written, VELNA_PERMISSION_DENIED thrown
// when its folder may not be written, and then nothing is at the output path that was not there
// before. With digests (SHA-256, one per path), a file whose bytes
// no longer have the digest that was signed fails the container.
bool StoreSignatureToDisk(const CByteArray& signature, const std::vector<std::string>& paths,
                          const std::vector<std::string>& entryNames, const char* outputPath,
                          const std::vector<CByteArray>* digests = nullptr);
bool StoreSignatureToDisk(const CByteArray& signature, const char** paths, unsigned int nPaths, const char* outputPath);

// Makes the signature of a container written in one pass.
class AsicSigner {
public:
    virtual ~AsicSigner() = default;
    // The bytes of the signed files as they are stored: the files in order, each whole before the
    // next.
    virtual void storedBytes(const unsigned char* data, size_t length) noexcept = 0;
    // The signature document over the stored files, given the SHA-256 of each (in the order of the
    // paths); throws when there is none (a cancelled PIN, a time-stamp that failed).
    virtual CByteArray sign(const std::vector<CByteArray>& digests) = 0;
};

// Writes the container with the signature that signer makes over the stored files, which *signature
// receives. False (logged) when the container could not be written (a file that cannot be read, an
// output that cannot be written); VELNA_PERMISSION_DENIED thrown, before any file is read, when the
// output's folder may not be written; what signer.sign throws is thrown again. Either way nothing is at
// the output path that was not there before, and signer.sign is never called before every file was
// read whole.
bool WriteSignedContainer(AsicSigner& signer, const std::vector<std::string>& paths,
                          const std::vector<std::string>& entryNames, const char* outputPath, CByteArray* signature);

}  // namespace Velna
