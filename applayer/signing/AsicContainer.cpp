#include "applayer/signing/AsicContainer.h"

#include "applayer/util/OpenSslPtr.h"
#include "applayer/signing/EntryCompression.h"
#include "applayer/signing/PathUtil.h"
#include "applayer/util/Utils.h"
#include "common/Log.h"

#include <openssl/rand.h>
#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace Velna {

namespace {

const char* const MIMETYPE_ASIC_S = "application/vnd.etsi.asic-s+zip";
const char* const MIMETYPE_ASIC_E = "application/vnd.etsi.asic-e+zip";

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

std::string FileNameOf(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> name(getFileNameFromPath(path.c_str()), &std::free);
    return name ? std::string(name.get()) : std::string();
}

// The length of the UTF-8 sequence at text[i], or 0 when none starts there.
size_t Utf8SequenceAt(const std::string& text, size_t i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x06 ? 2 : (lead >> 4) == 0x0E ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size() || (length == 2 && lead < 0xC2))
        return 0;
    for (size_t k = 1; k < length; k++)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    return length;
}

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
    if (safe.empty() || safe == "." || safe == "..")
        safe = "_";
    return safe;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<std::string> Strings(const char** paths, unsigned int nPaths) {
    std::vector<std::string> strings;
    for (unsigned int i = 0; paths != nullptr && i < nPaths; i++)
        strings.push_back(paths[i] ? paths[i] : "");
    return strings;
}

// A new empty file beside the output path, with the permissions a new file gets there.
std::string CreateTemporaryBeside(const std::string& outputPath) {
    for (int attempt = 0; attempt < 16; attempt++) {
        unsigned char random[6];
        if (RAND_bytes(random, sizeof random) != 1)
            return std::string();
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%02x%02x%02x%02x%02x%02x", random[0], random[1], random[2], random[3],
                      random[4], random[5]);
        const std::string candidate = outputPath + suffix + ".part";
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return candidate;
        }
        if (errno != EEXIST)
            return std::string();
    }
    return std::string();
}

bool AddBuffer(zip_t* archive, const char* name, const void* data, size_t length, zip_int64_t* index) {
    zip_source_t* source = zip_source_buffer(archive, data, length, 0);
    if (source == nullptr)
        return false;
    *index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    if (*index < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

// A signed file as a libzip source that hashes the bytes as the archive takes them and fails the
// archive when they are not the bytes that were signed (the file changed after it was hashed, for
// example while the user typed the PIN).
class SignedFileSource {
public:
    SignedFileSource(const std::string& path, const CByteArray& digest) : m_path(path), m_digest(digest) {
        zip_error_init(&m_error);
    }
    ~SignedFileSource() {
        Close();
        zip_error_fini(&m_error);
    }

    static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<SignedFileSource*>(self)->Run(data, length, command);
    }

private:
    zip_int64_t Fail(int zipError, int systemError) {
        zip_error_set(&m_error, zipError, systemError);
        return -1;
    }

    void Close() {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

    zip_int64_t Run(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            m_fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
            if (m_fd < 0)
                return Fail(ZIP_ER_OPEN, errno);
            m_hash.reset(EVP_MD_CTX_new());
            if (!m_hash || EVP_DigestInit_ex(m_hash.get(), EVP_sha256(), nullptr) != 1)
                return Fail(ZIP_ER_MEMORY, 0);
            return 0;
        case ZIP_SOURCE_READ: {
            ssize_t got;
            do
                got = read(m_fd, data, static_cast<size_t>(length));
            while (got < 0 && errno == EINTR);
            if (got < 0)
                return Fail(ZIP_ER_READ, errno);
            if (got > 0) {
                EVP_DigestUpdate(m_hash.get(), data, static_cast<size_t>(got));
                return got;
            }
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int size = 0;
            if (EVP_DigestFinal_ex(m_hash.get(), digest, &size) != 1 || !CByteArray(digest, size).Equals(m_digest)) {
                MWLOG(LEV_ERROR, MOD_APPLAYER, "The file %s changed after it was signed", m_path.c_str());
                return Fail(ZIP_ER_CHANGED, 0);
            }
            return 0;
        }
        case ZIP_SOURCE_CLOSE:
            Close();
            return 0;
        case ZIP_SOURCE_STAT: {
            zip_stat_t* stat = static_cast<zip_stat_t*>(data);
            struct stat info;
            if (length < sizeof(zip_stat_t) || ::stat(m_path.c_str(), &info) != 0)
                return Fail(ZIP_ER_READ, errno);
            zip_stat_init(stat);
            stat->size = static_cast<zip_uint64_t>(info.st_size);
            stat->mtime = info.st_mtime;
            stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return Fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    std::string m_path;
    CByteArray m_digest;
    int m_fd = -1;
    EvpMdCtxPtr m_hash;
    zip_error_t m_error;
};

zip_source_t* FileSource(zip_t* archive, const std::string& path, const CByteArray* digest) {
    if (digest == nullptr)
        return zip_source_file(archive, path.c_str(), 0, -1);
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    SignedFileSource* file = new SignedFileSource(path, *digest);
    zip_source_t* source = zip_source_function(archive, SignedFileSource::Callback, file);
    if (source == nullptr)
        delete file;
    return source;
}

}  // namespace

std::vector<std::string> asicEntryNames(const std::vector<std::string>& paths) {
    std::vector<std::string> unique(paths);
    std::vector<std::string*> pointers;
    for (std::string& path : unique)
        pointers.push_back(&path);
    CPathUtil::generate_unique_filenames("temporary_folder_name", pointers, "");

    std::set<std::string> taken{"mimetype", "meta-inf"};
    std::vector<std::string> names;
    for (const std::string& path : unique) {
        const std::string name = SafeEntryName(FileNameOf(path));
        std::string candidate = name;
        const std::string stem = removeExtension(name.c_str());
        const std::string extension = name.substr(stem.size());
        for (unsigned long n = 1; taken.count(Lower(candidate)) > 0; n++)
            candidate = stem + "_" + std::to_string(n) + extension;
        taken.insert(Lower(candidate));
        names.push_back(candidate);
    }
    return names;
}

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
    if (output.empty() || paths.empty() || entryNames.size() != paths.size() ||
        (digests && digests->size() != paths.size()))
        return false;

    const std::string temporary = CreateTemporaryBeside(output);
    if (temporary.empty()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "zip_open() failed, error %d\n", ZIP_ER_OPEN);
        return false;
    }
    int error = 0;
    zip_t* archive = zip_open(temporary.c_str(), ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "zip_open() failed, error %d\n", error);
        unlink(temporary.c_str());
        return false;
    }
    auto abandon = [&](const std::string& message) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "%s", message.c_str());
        zip_discard(archive);
        unlink(temporary.c_str());
        return false;
    };

    const char* mimetype = paths.size() > 1 ? MIMETYPE_ASIC_E : MIMETYPE_ASIC_S;
    zip_int64_t index = -1;
    if (!AddBuffer(archive, "mimetype", mimetype, std::strlen(mimetype), &index))
        return abandon("Failed to add mymetype file to zip container");
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
        return abandon("Failed to set store compression of mymetype");
    if (paths.size() > 1 && !AddBuffer(archive, "META-INF/manifest.xml", "", 0, &index))
        return abandon("Failed to add manifest.xml to zip container");

    for (size_t i = 0; i < paths.size(); i++) {
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "Adding file %s to archive", paths[i].c_str());
        zip_source_t* source = FileSource(archive, paths[i], digests ? &(*digests)[i] : nullptr);
        if (source == nullptr)
            return abandon("Failed to add " + entryNames[i] + " to zip container");
        const zip_int64_t added = zip_file_add(archive, entryNames[i].c_str(), source, ZIP_FL_ENC_UTF_8);
        if (added < 0) {
            zip_source_free(source);
            return abandon("Failed to add " + entryNames[i] + " to zip container");
        }
        const tEntryCompression compression = EntryCompressionFor(paths[i]);
        if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(added), compression.method,
                                     static_cast<zip_uint32_t>(compression.level)) != 0)
            return abandon("Failed to set the compression of " + entryNames[i]);
    }
    if (!AddBuffer(archive, "META-INF/signatures.xml", signature.GetBytes(), signature.Size(), &index))
        return abandon("Failed to add signature to zip container");
    if (!AddBuffer(archive, "META-INF/README.txt", NOTICE, std::strlen(NOTICE), &index))
        return abandon("Failed to add README.txt to zip container");

    if (zip_close(archive) != 0) {
        // zip_close reads the signed files now: a file that went away or cannot be read ends here.
        MWLOG(LEV_ERROR, MOD_APPLAYER, "zip_close failed with error %s", zip_strerror(archive));
        zip_discard(archive);
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), output.c_str()) != 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "StoreSignatureToDisk(): the container cannot be moved to %s", output.c_str());
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace Velna
