/*
 * Builds a signed ZIP container with libzip, around a signature that exists already or around one
 * made while the archive is being written. Both routes give WriteContainer two factories, one for
 * the sources of the signed files and one for the source of the signature. WriteContainer only
 * queues the entries; zip_close reads their bytes, in the order queued. The one-pass route depends
 * on that order, since the file digests must be final before the signer is called. WriteReplacing
 * surrounds both routes, so that the output path is touched only by a finished file.
 */
#include "applayer/signing/AsicContainer.h"

#include "applayer/signing/AsicEntrySources.h"
#include "applayer/signing/EntryCompression.h"
#include "applayer/signing/PathUtil.h"
#include "applayer/signing/ZipFileOutput.h"
#include "applayer/util/Utils.h"
#include "common/Log.h"
#include "common/MWException.h"
#include "pdfsign/OutputFile.h"
#include "pdfsign/PDFSigningDoc.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <set>

namespace Velna {

namespace {

// WriteContainer picks between the two by the number of signed files: one file gives the first,
// two or more the second.
const char* const MIMETYPE_ASIC_S = "application/vnd.etsi.asic-s+zip";
const char* const MIMETYPE_ASIC_E = "application/vnd.etsi.asic-e+zip";

// Plain ASCII with CRLF line ends, the Portuguese text without accents, so that it reads the same
// whatever encoding a viewer assumes. Its length is taken with strlen, so it must hold no NUL.
const char* const NOTICE =
    "############################################################\r\n"
    "LEIA-ME\r\n"
    "############################################################\r\n"
    "\r\n"
    "Este ficheiro ZIP contem informacao assinada. A assinatura encontra-se na entrada\r\n"
    "META-INF/signatures.xml deste contentor.\r\n"
    "A assinatura foi criada com a aplicacao do Cartao de Identidade de Torlanda, que pode ser\r\n"
    "obtida em https://www.cartao.gov.torlanda/aplicacao\r\n"
    "Especificacao tecnica da assinatura: XAdES / XAdES-T, segundo a norma ETSI EN 319 132-1\r\n"
    "(https://www.etsi.org/deliver/etsi_en/319100_319199/31913201/).\r\n"
    "\r\n"
    "############################################################\r\n"
    "README\r\n"
    "############################################################\r\n"
    "\r\n"
    "This ZIP file holds signed information. The signature is in the entry\r\n"
    "META-INF/signatures.xml of this container.\r\n"
    "The signature was made with the application of the Torlanda Identity Card, which can be\r\n"
    "downloaded from https://www.cartao.gov.torlanda/aplicacao\r\n"
    "Technical specification of the signature: XAdES / XAdES-T, following ETSI EN 319 132-1\r\n"
    "(https://www.etsi.org/deliver/etsi_en/319100_319199/31913201/).\r\n";

// The string from getFileNameFromPath is released with free(), hence the deleter. A null result
// becomes an empty name, which SafeEntryName later turns into "_".
std::string FileNameOf(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> name(getFileNameFromPath(path.c_str()), &std::free);
    return name ? std::string(name.get()) : std::string();
}

// The length of the UTF-8 sequence at text[i], or 0 when none starts there.
size_t Utf8SequenceAt(const std::string& text, size_t i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 0xC3 is 110 00011, so 0xC3 >> 5 is 6 and the
    // length 2. A continuation byte such as 0x80 matches no case and gives 0.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x06 ? 2 : (lead >> 4) == 0x0E ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text is refused. So are the leads 0xC0 and 0xC1, which
    // could only spell an ASCII character in two bytes: C0 AF would be a "/" that SafeEntryName,
    // looking at the first byte alone, would let through.
    if (length == 0 || i + length > text.size() || (length == 2 && lead < 0xC2))
        return 0;
    for (size_t k = 1; k < length; k++)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    return length;
}

// Copies whole UTF-8 sequences and puts one "_" for each byte it refuses, moving on by that byte
// only, so that the text after a bad byte survives. With a Latin-1 E9 in "a/b\xE9.txt", the slash
// becomes "_"; E9 announces three bytes but "." continues nothing, so E9 alone becomes "_" and the
// result is "a_b_.txt".
std::string SafeEntryName(const std::string& name) {
    std::string safe;
    for (size_t i = 0; i < name.size();) {
        const unsigned char byte = static_cast<unsigned char>(name[i]);
        const size_t length = Utf8SequenceAt(name, i);
        if (length == 0 || byte < 0x20 || byte == 0x7F || byte == '\\' || byte == '/') {
            safe += '_';
            i++;
        } else {
            safe.append(name, i, length);
            i += length;
        }
    }
    // These names would mean no file, the folder itself or its parent when the container is
    // unpacked.
    if (safe.empty() || safe == "." || safe == "..")
        safe = "_";
    return safe;
}

// Folds ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters stay
// as they are. Used to compare names, not to store them.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A null list gives an empty vector, which StoreSignatureToDisk then refuses. A null element
// becomes "" instead of being dropped, so that the positions still match the caller's.
std::vector<std::string> Strings(const char** paths, unsigned int nPaths) {
    std::vector<std::string> strings;
    for (unsigned int i = 0; paths != nullptr && i < nPaths; i++)
        strings.push_back(paths[i] ? paths[i] : "");
    return strings;
}

// The final 0 tells libzip neither to copy nor to free data, so the buffer must stay alive until
// zip_close or zip_discard.
bool AddBuffer(zip_t* archive, const char* name, const void* data, size_t length, zip_int64_t* index) {
    zip_source_t* source = zip_source_buffer(archive, data, length, 0);
    if (source == nullptr)
        return false;
    *index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    if (*index < 0) {
        // libzip takes over a source only when zip_file_add succeeds; after a failure it still
        // belongs to the caller.
        zip_source_free(source);
        return false;
    }
    return true;
}

// The source of a signed file: with a digest, one that fails the archive when the file's bytes no
// longer have the digest that was signed (the file changed after it was hashed).
zip_source_t* FileSource(zip_t* archive, const std::string& path, const CByteArray* digest) {
    // Without a digest libzip reads the file itself, from byte 0 to its end (-1), and nothing is
    // compared.
    if (digest == nullptr)
        return zip_source_file(archive, path.c_str(), 0, -1);
    // The callback runs during zip_close, long after this function returned, so it holds its own
    // digest and not the pointer.
    const CByteArray expected = *digest;
    return SignedFileSource(archive, path,
                            {nullptr, [expected](const CByteArray& got) { return got.Equals(expected); }});
}

// The container's entries into a new file at temporary, the i-th signed file's from fileSource, the
// signature's from signatureSource; false (logged) when one cannot be added or the file cannot be
// written.
bool WriteContainer(const std::string& temporary, const std::vector<std::string>& paths,
                    const std::vector<std::string>& entryNames,
                    const std::function<zip_source_t*(zip_t*, size_t)>& fileSource,
                    const std::function<zip_source_t*(zip_t*)>& signatureSource) {
    int error = 0;
    zip_t* archive = OpenZipForWriting(temporary, &error);
    if (archive == nullptr) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "zip_open() failed, error %d\n", error);
        return false;
    }
    // Every failure before zip_close leaves through here: zip_discard drops the queued entries and
    // their sources without writing, and the false can be returned directly.
    auto abandon = [&](const std::string& message) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "%s", message.c_str());
        zip_discard(archive);
        return false;
    };

    const char* mimetype = paths.size() > 1 ? MIMETYPE_ASIC_E : MIMETYPE_ASIC_S;
    zip_int64_t index = -1;
    if (!AddBuffer(archive, "mimetype", mimetype, std::strlen(mimetype), &index))
        return abandon("Failed to add mymetype file to zip container");
    // Stored without compression, so that the media type can be read as plain bytes near the start
    // of the file. index is still that of "mimetype" here; the later AddBuffer calls overwrite it.
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
        return abandon("Failed to set store compression of mymetype");
    if (paths.size() > 1 && !AddBuffer(archive, "META-INF/manifest.xml", "", 0, &index))
        return abandon("Failed to add manifest.xml to zip container");

    // Queues the files in the order of paths, which is also the order in which zip_close reads
    // them and the signer receives their bytes.
    for (size_t i = 0; i < paths.size(); i++) {
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "Adding file %s to archive", paths[i].c_str());
        zip_source_t* source = fileSource(archive, i);
        if (source == nullptr)
            return abandon("Failed to add " + entryNames[i] + " to zip container");
        // The flag makes libzip take the name as UTF-8 and refuse it otherwise, which is why
        // SafeEntryName replaces stray bytes. Without ZIP_FL_OVERWRITE a repeated name fails too,
        // so entryNames must be distinct.
        const zip_int64_t added = zip_file_add(archive, entryNames[i].c_str(), source, ZIP_FL_ENC_UTF_8);
        if (added < 0) {
            zip_source_free(source);
            return abandon("Failed to add " + entryNames[i] + " to zip container");
        }
        // Chosen from the path on disk, not from the entry name, which may have been altered or
        // numbered.
        const tEntryCompression compression = EntryCompressionFor(paths[i]);
        if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(added), compression.method,
                                     static_cast<zip_uint32_t>(compression.level)) != 0)
            return abandon("Failed to set the compression of " + entryNames[i]);
    }
    // Must be queued after the signed files: a source that signs late needs all their digests when
    // zip_close reaches it.
    zip_source_t* signature = signatureSource(archive);
    if (signature == nullptr)
        return abandon("Failed to add signature to zip container");
    if (zip_file_add(archive, "META-INF/signatures.xml", signature, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(signature);
        return abandon("Failed to add signature to zip container");
    }
    if (!AddBuffer(archive, "META-INF/README.txt", NOTICE, std::strlen(NOTICE), &index))
        return abandon("Failed to add README.txt to zip container");

    if (zip_close(archive) != 0) {
        // zip_close reads the signed files now, and then makes the signature's entry: a file that
        // went away or cannot be read, or a signature that failed, ends here.
        MWLOG(LEV_ERROR, MOD_APPLAYER, "zip_close failed with error %s", zip_strerror(archive));
        // A failed zip_close leaves the archive open, so it is still to be discarded, after its
        // error text was read. A successful one has already freed it.
        zip_discard(archive);
        return false;
    }
    return true;
}

// The container written by write beside output, synced and renamed over it; false (logged) when it
// could not be. A folder where the file may not be made throws VELNA_PERMISSION_DENIED before write
// runs, as for a PDF, so that the caller says why.
bool WriteReplacing(const std::string& output, const std::function<bool(const std::string& temporary)>& write) {
    // Translates the writer's bool into the save codes, so that a container that failed is not
    // renamed over the output.
    const int written = pdfsign::writeFileReplacingByName(
        output, true, [&](const std::string& temporary) { return write(temporary) ? pdfSaveOk : pdfSaveWriteFailed; });
    if (written == pdfSaveAccessDenied) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "The container may not be written to %s", output.c_str());
        throw CMWException(VELNA_PERMISSION_DENIED, __FILE__, __LINE__);
    }
    if (written != pdfSaveOk) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "The container cannot be written to %s", output.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Names are made unique twice: first on the paths, then on the cleaned names, since cleaning can
// make two different names equal ("a\b" and "a_b"). The result has one name per path, in the same
// order.
std::vector<std::string> asicEntryNames(const std::vector<std::string>& paths) {
    std::vector<std::string> unique(paths);
    // These point into unique, so that vector must not grow or shrink while they are in use.
    std::vector<std::string*> pointers;
    for (std::string& path : unique)
        pointers.push_back(&path);
    CPathUtil::generate_unique_filenames("temporary_folder_name", pointers, "");

    // Written in lower case because candidates are looked up through Lower. "A.pdf" and "a.pdf"
    // therefore count as the same name and the later one gets a number.
    std::set<std::string> taken{"mimetype", "meta-inf"};
    std::vector<std::string> names;
    for (const std::string& path : unique) {
        const std::string name = SafeEntryName(FileNameOf(path));
        std::string candidate = name;
        // The number goes before the extension: a taken name with stem "a" and extension ".pdf"
        // tries "a_1.pdf", then "a_2.pdf". The substr needs removeExtension to return a leading
        // part of name.
        const std::string stem = removeExtension(name.c_str());
        const std::string extension = name.substr(stem.size());
        for (unsigned long n = 1; taken.count(Lower(candidate)) > 0; n++)
            candidate = stem + "_" + std::to_string(n) + extension;
        taken.insert(Lower(candidate));
        names.push_back(candidate);
    }
    return names;
}

// Derives the entry names itself and passes no digests, so the files are stored as they are now,
// without a comparison.
bool StoreSignatureToDisk(const CByteArray& signature, const char** paths, unsigned int nPaths,
                          const char* outputPath) {
    const std::vector<std::string> files = Strings(paths, nPaths);
    return StoreSignatureToDisk(signature, files, asicEntryNames(files), outputPath);
}

bool StoreSignatureToDisk(const CByteArray& signature, const std::vector<std::string>& paths,
                          const std::vector<std::string>& entryNames, const char* outputPath,
                          const std::vector<CByteArray>* digests) {
    const std::string output = outputPath ? outputPath : "";
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "StoreSignatureToDisk() called with output_file = %s", output.c_str());
    // entryNames and digests are indexed by the position of the path, so their sizes must match
    // before anything is opened.
    if (output.empty() || paths.empty() || entryNames.size() != paths.size() ||
        (digests && digests->size() != paths.size()))
        return false;
    return WriteReplacing(output, [&](const std::string& temporary) {
        return WriteContainer(
            temporary, paths, entryNames,
            [&](zip_t* archive, size_t i) { return FileSource(archive, paths[i], digests ? &(*digests)[i] : nullptr); },
            [&](zip_t* archive) { return zip_source_buffer(archive, signature.GetBytes(), signature.Size(), 0); });
    });
}

bool WriteSignedContainer(AsicSigner& signer, const std::vector<std::string>& paths,
                          const std::vector<std::string>& entryNames, const char* outputPath, CByteArray* signature) {
    const std::string output = outputPath ? outputPath : "";
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "WriteSignedContainer() called with output_file = %s", output.c_str());
    if (output.empty() || paths.empty() || entryNames.size() != paths.size() || signature == nullptr)
        return false;

    // One slot per path from the start, so that each file's observer fills its own by index. An
    // empty slot means that the file was not read to its end.
    std::vector<CByteArray> digests(paths.size());
    std::exception_ptr failure;
    auto fileSource = [&](zip_t* archive, size_t i) {
        tSignedFileObserver observer{
            [&signer](const unsigned char* data, size_t length) { signer.storedBytes(data, length); },
            [&digests, i](const CByteArray& digest) {
                digests[i] = digest;
                return true;
            }};
        return SignedFileSource(archive, paths[i], std::move(observer));
    };
    // libzip comes to the signature's entry after the signed files': their digests are final then.
    auto signatureSource = [&](zip_t* archive) {
        return LateBufferSource(
            archive,
            [&]() {
                // Refuses to sign unless every file has reported its digest. The exception travels
                // through failure like one from the signer.
                auto missing = [](const CByteArray& digest) { return digest.Size() == 0; };
                if (std::any_of(digests.begin(), digests.end(), missing))
                    throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
                return signer.sign(digests);
            },
            signature, &failure);
    };
    const bool written = WriteReplacing(output, [&](const std::string& temporary) {
        return WriteContainer(temporary, paths, entryNames, fileSource, signatureSource);
    });
    // Thrown only now, when libzip's C frames have been left and the archive discarded. It goes
    // before the plain false, so that the caller learns the cause, such as a cancelled PIN.
    if (failure)
        std::rethrow_exception(failure);
    return written;
}

}  // namespace Velna
