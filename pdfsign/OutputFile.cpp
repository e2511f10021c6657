#include "pdfsign/OutputFile.h"

#include "pdfsign/ByteSink.h"
#include "pdfsign/PDFSigningDoc.h"

#include <Error.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/random.h>
#include <unistd.h>

namespace Velna::pdfsign {

namespace {

struct FileCloser {
    void operator()(FILE* file) const {
        if (file) {
            std::fclose(file);
        }
    }
};

std::string temporaryNameFor(const std::string& path) {
    unsigned int random = 0;
    if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        random = static_cast<unsigned int>(getpid()) ^ static_cast<unsigned int>(time(nullptr));
    }
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", random);
    return path + suffix;
}

int createTemporary(const std::string& path, std::string& temporary) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = temporaryNameFor(path);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

int writeFileReplacing(const std::string& path, bool accessDeniedResult, const std::function<int(ByteSink&)>& produce) {
    std::string temporary;
    const int fd = path.empty() ? -1 : createTemporary(path, temporary);
    if (path.empty()) {
        errno = ENOENT;
    }
    if (fd < 0) {
        const int failure = errno;
        error(errIO, -1, "Couldn't open file '{0:s}'", path.c_str());
        const bool denied = failure == EACCES || failure == EPERM || failure == EROFS;
        return denied && accessDeniedResult ? pdfSaveAccessDenied : pdfSaveOpenFailed;
    }
    std::unique_ptr<FILE, FileCloser> file(fdopen(fd, "wb"));
    if (!file) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return pdfSaveOpenFailed;
    }
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 20);

    FileSink sink(file.get());
    int result = produce(sink);
    if (result == pdfSaveOk && (sink.failed() || std::fflush(file.get()) != 0 || fsync(fd) != 0)) {
        result = pdfSaveWriteFailed;
    }
    if (std::fclose(file.release()) != 0 && result == pdfSaveOk) {
        result = pdfSaveWriteFailed;
    }
    if (result == pdfSaveOk && std::rename(temporary.c_str(), path.c_str()) != 0) {
        result = pdfSaveWriteFailed;
    }
    if (result != pdfSaveOk) {
        if (result == pdfSaveWriteFailed) {
            error(errIO, -1, "Writing '{0:s}' failed: {1:s}", path.c_str(), std::strerror(errno));
        }
        ::unlink(temporary.c_str());
    }
    return result;
}

}  // namespace Velna::pdfsign
