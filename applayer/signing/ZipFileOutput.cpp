/*
 * Gives libzip a writable source whose callback stores the archive in an existing file.
 * OpenZipForWriting wraps a FileOutput in that source and opens an empty archive on it; the file
 * itself is opened only when libzip begins writing. Data then gathers in a buffer that goes to the
 * file when full, before a seek and at commit. Failures are kept in the object's error record,
 * which libzip fetches with a separate command.
 */
#include "applayer/signing/ZipFileOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace Velna {

namespace {

// libzip's own file output writes a temporary file of its own in 8 KiB writes; this one writes the
// caller's file in large blocks and starts the disk writes early.
class FileOutput {
public:
    explicit FileOutput(const std::string& path) : m_path(path) { zip_error_init(&m_error); }
    ~FileOutput() {
        Close();
        zip_error_fini(&m_error);
    }
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<FileOutput*>(self)->Run(data, length, command);
    }

private:
    // Returning -1 only signals a failure; libzip reads the two codes through ZIP_SOURCE_ERROR.
    zip_int64_t Fail(int zipError, int systemError) {
        zip_error_set(&m_error, zipError, systemError);
        return -1;
    }

    void Close() {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

    bool WriteAll(const unsigned char* data, size_t length) {
        while (length > 0) {
            // write may take fewer bytes than asked, so the loop goes on from where it stopped;
            // m_position advances with each part and stays right even if a later part fails.
            const ssize_t written = write(m_fd, data, length);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            length -= static_cast<size_t>(written);
            m_position += static_cast<off_t>(written);
        }
        return true;
    }

    // The buffer to the file; every WRITEBACK_STEP bytes the part written is handed to the disk.
    bool Flush() {
        if (!WriteAll(m_buffer.data(), m_buffer.size()))
            return false;
        m_buffer.clear();
        // With full buffers of 512 KiB from offset 0, the first hand-over comes after 32 flushes,
        // at 16 MiB. After a seek back, m_position lies below m_handedToDisk, so nothing is handed
        // over until writing has passed that mark by a whole step.
        if (m_position >= m_handedToDisk + WRITEBACK_STEP) {
            // Only a hint: the caller's fsync is what makes the file durable.
            sync_file_range(m_fd, m_handedToDisk, m_position - m_handedToDisk, SYNC_FILE_RANGE_WRITE);
            m_handedToDisk = m_position;
        }
        return true;
    }

    zip_int64_t Run(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_STAT: {
            // An existing empty file: with ZIP_TRUNCATE libzip reads nothing of it.
            zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &m_error);
            if (stat == nullptr)
                return -1;
            zip_stat_init(stat);
            stat->size = 0;
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_READ:
        case ZIP_SOURCE_TELL:
        case ZIP_SOURCE_SEEK:
            return 0;
        case ZIP_SOURCE_BEGIN_WRITE:
            // Without O_CREAT the open fails if the file does not exist; old content is dropped
            // here, not in OpenZipForWriting.
            m_fd = open(m_path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (m_fd < 0)
                return Fail(ZIP_ER_OPEN, errno);
            m_position = m_handedToDisk = 0;
            m_buffer.clear();
            m_buffer.reserve(BUFFER);
            return 0;
        case ZIP_SOURCE_WRITE: {
            const unsigned char* bytes = static_cast<const unsigned char*>(data);
            size_t left = static_cast<size_t>(length);
            while (left > 0) {
                // Never takes more than the buffer has room for. With 500 KiB buffered, a 20 KiB
                // write adds 12 KiB, flushes the full 512 KiB and leaves 8 KiB in the buffer.
                const size_t taken = std::min(left, BUFFER - m_buffer.size());
                m_buffer.insert(m_buffer.end(), bytes, bytes + taken);
                bytes += taken;
                left -= taken;
                if (m_buffer.size() == BUFFER && !Flush())
                    return Fail(ZIP_ER_WRITE, errno);
            }
            return static_cast<zip_int64_t>(length);
        }
        case ZIP_SOURCE_TELL_WRITE:
            // Buffered bytes count as written: with 524288 bytes in the file and 100 in the
            // buffer, libzip is told 524388.
            return static_cast<zip_int64_t>(m_position + static_cast<off_t>(m_buffer.size()));
        case ZIP_SOURCE_SEEK_WRITE: {
            zip_source_args_seek_t* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &m_error);
            if (seek == nullptr)
                return -1;
            // The buffer belongs at the old offset, so it must be written before the move. This
            // also makes a seek relative to the current position start from the offset libzip was
            // told.
            if (!Flush())
                return Fail(ZIP_ER_WRITE, errno);
            const off_t to = lseek(m_fd, static_cast<off_t>(seek->offset), seek->whence);
            if (to < 0)
                return Fail(ZIP_ER_SEEK, errno);
            m_position = to;
            return 0;
        }
        case ZIP_SOURCE_COMMIT_WRITE: {
            const bool flushed = Flush();
            // Saved at once because close may overwrite errno, and the flush failure is the one
            // reported.
            const int failure = errno;
            const int closed = close(m_fd);
            // Cleared whatever close returned, so that a later rollback or the destructor does not
            // close the same descriptor number again.
            m_fd = -1;
            if (!flushed)
                return Fail(ZIP_ER_WRITE, failure);
            return closed == 0 ? 0 : Fail(ZIP_ER_CLOSE, errno);
        }
        case ZIP_SOURCE_ROLLBACK_WRITE:
            Close();
            return 0;
        case ZIP_SOURCE_REMOVE:
            // An archive left without entries: an empty file, which the caller removes.
            return truncate(m_path.c_str(), 0) == 0 ? 0 : Fail(ZIP_ER_REMOVE, errno);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        case ZIP_SOURCE_FREE:
            // The source owns this object once it has been created, and this command ends its
            // life; no member may be touched afterwards.
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        default:
            return Fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    static const size_t BUFFER = 512 * 1024;  // as large as a signed file's read block
    static const off_t WRITEBACK_STEP = 16 * 1024 * 1024;

    std::string m_path;
    int m_fd = -1;
    off_t m_position = 0;      // the file's length so far (where the buffer goes)
    off_t m_handedToDisk = 0;  // the bytes before this were handed to the disk
    std::vector<unsigned char> m_buffer;
    zip_error_t m_error;
};

}  // namespace

zip_t* OpenZipForWriting(const std::string& path, int* error) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    FileOutput* output = new FileOutput(path);
    zip_source_t* source = zip_source_function_create(FileOutput::Callback, output, &zipError);
    if (source == nullptr) {
        // No source took over the object, so it is deleted here. From a successful creation on, it
        // is freed only through the source, and a successfully opened archive owns that source in
        // turn.
        delete output;
    } else {
        zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &zipError);
        if (archive != nullptr) {
            zip_error_fini(&zipError);
            return archive;
        }
        zip_source_free(source);  // frees output too
    }
    *error = zip_error_code_zip(&zipError);
    zip_error_fini(&zipError);
    return nullptr;
}

}  // namespace Velna
