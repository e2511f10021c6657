/*
 * Lets C++ objects serve as libzip sources. SourceBase::Callback receives libzip's commands and
 * passes them to the virtual Stat, Open, Read and Close of the object, which libzip owns once Wrap
 * has succeeded. FileSource reads a file forward, hashing and reporting each block before libzip
 * gets it, and reports the digest at the end. LateSource has no bytes until libzip asks for its
 * size or opens it, and then makes them once. Failures are noted in the shared zip_error_t, which
 * libzip fetches with a separate command.
 */
#include "applayer/signing/AsicEntrySources.h"

#include "applayer/util/OpenSslPtr.h"
#include "common/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace Velna {

namespace {

// The parts every source shares: its error and libzip's calls into the object.
class SourceBase {
public:
    SourceBase() { zip_error_init(&m_error); }
    // Virtual because Callback deletes the object through a SourceBase pointer.
    virtual ~SourceBase() { zip_error_fini(&m_error); }
    SourceBase(const SourceBase&) = delete;
    SourceBase& operator=(const SourceBase&) = delete;

    // Static, as libzip takes a plain function pointer; self is the object given to
    // zip_source_function. A negative result makes libzip ask for the reason with
    // ZIP_SOURCE_ERROR.
    static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        SourceBase* source = static_cast<SourceBase*>(self);
        switch (command) {
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&source->m_error, data, length);
        case ZIP_SOURCE_FREE:
            // libzip's last call for this source; the object must not be touched afterwards.
            delete source;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Seeking is not offered, so libzip can only take the bytes front to back, as the
            // running hash needs. The -1 ends the argument list.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        case ZIP_SOURCE_STAT: {
            if (length < sizeof(zip_stat_t))
                return source->Fail(ZIP_ER_INVAL, 0);
            zip_stat_t* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            return source->Stat(stat) ? static_cast<zip_int64_t>(sizeof(zip_stat_t)) : -1;
        }
        case ZIP_SOURCE_OPEN:
            return source->Open() ? 0 : -1;
        case ZIP_SOURCE_READ:
            return source->Read(static_cast<unsigned char*>(data), length);
        case ZIP_SOURCE_CLOSE:
            source->Close();
            return 0;
        default:
            return source->Fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }

protected:
    // Notes the error and returns the -1 that Read and Callback give to libzip; Refuse does the
    // same for the methods that return bool.
    zip_int64_t Fail(int zipError, int systemError) {
        zip_error_set(&m_error, zipError, systemError);
        return -1;
    }
    bool Refuse(int zipError, int systemError) {
        Fail(zipError, systemError);
        return false;
    }
    virtual bool Stat(zip_stat_t* stat) = 0;
    virtual bool Open() = 0;
    virtual zip_int64_t Read(unsigned char* data, zip_uint64_t length) = 0;
    virtual void Close() {}

private:
    zip_error_t m_error;
};

// When libzip makes no source it has not taken the object, which is deleted here. The caller thus
// has nothing to free on null.
zip_source_t* Wrap(zip_t* archive, SourceBase* object) {
    zip_source_t* source = zip_source_function(archive, SourceBase::Callback, object);
    if (source == nullptr)
        delete object;
    return source;
}

// A file read in large blocks (libzip asks for a few KiB at a time), hashed block by block: the
// digest is over exactly the bytes libzip stored.
class FileSource : public SourceBase {
public:
    FileSource(const std::string& path, tSignedFileObserver observer) : m_path(path), m_observer(std::move(observer)) {}
    // Covers a source freed while still open. Close resets m_fd, so closing twice does no harm.
    ~FileSource() override { Close(); }

private:
    bool Stat(zip_stat_t* stat) override {
        struct stat info;
        if (::stat(m_path.c_str(), &info) != 0)
            return Refuse(ZIP_ER_READ, errno);
        stat->size = static_cast<zip_uint64_t>(info.st_size);
        stat->mtime = info.st_mtime;
        stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return true;
    }

    // Each opening starts afresh, with a new hash context and an empty buffer, so the digest
    // covers one pass from the first byte.
    bool Open() override {
        m_fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return Refuse(ZIP_ER_OPEN, errno);
        m_hash.reset(EVP_MD_CTX_new());
        if (!m_hash || EVP_DigestInit_ex(m_hash.get(), EVP_sha256(), nullptr) != 1)
            return Refuse(ZIP_ER_MEMORY, 0);
        m_buffer.resize(READ_BLOCK);
        m_next = m_filled = 0;
        m_ended = false;
        return true;
    }

    // Refills the buffer only when libzip has taken all of it. For a file of 600,000 bytes, with
    // reads that fill the buffer, the blocks are 524,288 and 75,712 bytes; the third read gives 0
    // and leads to the digest.
    zip_int64_t Read(unsigned char* data, zip_uint64_t length) override {
        if (m_ended)
            return 0;
        if (m_next == m_filled) {
            ssize_t got;
            // A signal may interrupt read() before any byte arrived; that is no error and the read
            // is repeated.
            do
                got = read(m_fd, m_buffer.data(), m_buffer.size());
            while (got < 0 && errno == EINTR);
            if (got < 0)
                return Fail(ZIP_ER_READ, errno);
            m_next = 0;
            m_filled = static_cast<size_t>(got);
            // The whole block is hashed and reported as soon as it is read, not in the small
            // pieces libzip takes, so each byte counts once.
            if (EVP_DigestUpdate(m_hash.get(), m_buffer.data(), m_filled) != 1)
                return Fail(ZIP_ER_INTERNAL, 0);
            if (m_filled > 0 && m_observer.bytes)
                m_observer.bytes(m_buffer.data(), m_filled);
        }
        if (m_next < m_filled) {
            const size_t given = std::min(static_cast<size_t>(length), m_filled - m_next);
            std::memcpy(data, m_buffer.data() + m_next, given);
            m_next += given;
            return static_cast<zip_int64_t>(given);
        }
        // Set before the digest is finished, so that a further Read returns 0 and the hash context
        // is not finalised a second time.
        m_ended = true;
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(m_hash.get(), digest, &size) != 1)
            return Fail(ZIP_ER_INTERNAL, 0);
        // Called without a test for an empty function, so every observer must set digestDone. A
        // refusal turns the end of the file into a read error, and zip_close fails although the
        // bytes were already passed on.
        if (!m_observer.digestDone(CByteArray(digest, size))) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "The file %s changed after it was signed", m_path.c_str());
            return Fail(ZIP_ER_CHANGED, 0);
        }
        return 0;
    }

    void Close() override {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

    // Half of the memory a container takes while it is written; the output buffer the other half.
    static const size_t READ_BLOCK = 512 * 1024;

    std::string m_path;
    tSignedFileObserver m_observer;
    std::vector<unsigned char> m_buffer;
    size_t m_next = 0;    // the first byte of the buffer not yet given to libzip
    size_t m_filled = 0;  // the bytes the last read put into the buffer
    bool m_ended = false;
    int m_fd = -1;
    EvpMdCtxPtr m_hash;
};

// Calls m_make at most once, from whichever of Stat and Open comes first. *m_failure must be null
// at the start, since a set one counts as a failed attempt.
class LateSource : public SourceBase {
public:
    LateSource(std::function<CByteArray()> make, CByteArray* made, std::exception_ptr* failure)
        : m_make(std::move(make)), m_made(made), m_failure(failure) {}

private:
    // Nothing that make() throws may cross libzip's C frames: it is kept for the caller.
    bool Made() {
        if (m_done)
            return true;
        // After a failure make() is not tried again, so a cancelled PIN, for example, is not asked
        // for a second time.
        if (*m_failure)
            return Refuse(ZIP_ER_INTERNAL, 0);
        try {
            *m_made = m_make();
            m_done = true;
            return true;
        } catch (...) {
            *m_failure = std::current_exception();
            return Refuse(ZIP_ER_INTERNAL, 0);
        }
    }

    // The size is known only once the bytes exist, so asking for it already makes them.
    bool Stat(zip_stat_t* stat) override {
        if (!Made())
            return false;
        stat->size = m_made->Size();
        stat->valid |= ZIP_STAT_SIZE;
        return true;
    }

    bool Open() override {
        m_next = 0;
        return Made();
    }

    zip_int64_t Read(unsigned char* data, zip_uint64_t length) override {
        // Gives 0 once all bytes were taken, which is libzip's end of data; m_next never passes
        // the size, so the subtraction cannot wrap.
        const size_t given = std::min(static_cast<size_t>(length), static_cast<size_t>(m_made->Size()) - m_next);
        if (given > 0)
            std::memcpy(data, m_made->GetBytes() + m_next, given);
        m_next += given;
        return static_cast<zip_int64_t>(given);
    }

    std::function<CByteArray()> m_make;
    CByteArray* m_made;
    std::exception_ptr* m_failure;
    bool m_done = false;
    size_t m_next = 0;
};

}  // namespace

zip_source_t* SignedFileSource(zip_t* archive, const std::string& path, tSignedFileObserver observer) {
    struct stat info;
    // stat follows symbolic links, so a link to a regular file is accepted, while folders, pipes
    // and devices are turned away before libzip sees them.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    return Wrap(archive, new FileSource(path, std::move(observer)));
}

zip_source_t* LateBufferSource(zip_t* archive, std::function<CByteArray()> make, CByteArray* made,
                               std::exception_ptr* failure) {
    return Wrap(archive, new LateSource(std::move(make), made, failure));
}

}  // namespace Velna
