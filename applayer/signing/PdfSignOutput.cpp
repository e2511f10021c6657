#include "applayer/signing/PdfSignOutput.h"

#include "common/Log.h"
#include "pdfsign/PDFSigningDoc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Velna {

namespace {

bool IsAccessError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The process's umask, read without changing it (umask() itself would, for every thread).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

// The permissions of the file that the output replaces, or those of a new file.
mode_t OutputMode(const std::string& outputPath) {
    struct stat existing {};
    if (stat(outputPath.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    return 0666 & ~CurrentUmask();
}

// Removes the temporary file on every way out.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& outputPath) {
        const std::string pattern = FolderOf(outputPath) + "/tmpXXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            m_error = errno;
            return;
        }
        close(fd);
        m_path = name.data();
    }
    ~TemporaryFile() {
        if (!m_path.empty() && unlink(m_path.c_str()) != 0 && errno != ENOENT)
            MWLOG(LEV_ERROR, MOD_APPLAYER, "signClose: the temporary file %s could not be removed: %s", m_path.c_str(),
                  std::strerror(errno));
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return m_path; }
    int error() const { return m_error; }
    // After a successful rename there is nothing left to remove.
    void renamed() { m_path.clear(); }

private:
    std::string m_path;
    int m_error = 0;
};

SignedOutputResult FromSave(int saveResult) {
    return saveResult == pdfSaveOpenFailed || saveResult == pdfSaveAccessDenied ? signedOutputAccessDenied
                                                                                : signedOutputFailed;
}

}  // namespace

SignedOutputResult saveThroughTemporaryFile(const std::string& outputPath,
                                            const std::function<int(const std::string&)>& save) {
    TemporaryFile temporary(outputPath);
    if (temporary.path().empty()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "signClose: Error occurred GetTempFileName: %d", temporary.error());
        return IsAccessError(temporary.error()) ? signedOutputAccessDenied : signedOutputFailed;
    }
    const int saved = save(temporary.path());
    if (saved != pdfSaveOk) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "signClose: saving the signed document failed: %d", saved);
        return FromSave(saved);
    }
    {
        // What was written must load as a PDF before it takes the output's name.
        PDFDoc check(temporary.path().c_str());
        if (!check.isOk()) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "signClose: the signed document does not load again");
            return signedOutputFailed;
        }
    }
    if (chmod(temporary.path().c_str(), OutputMode(outputPath)) != 0 ||
        rename(temporary.path().c_str(), outputPath.c_str()) != 0) {
        const int error = errno;
        MWLOG(LEV_ERROR, MOD_APPLAYER, "signClose: the signed document could not take its name %s: %s",
              outputPath.c_str(), std::strerror(error));
        return IsAccessError(error) ? signedOutputAccessDenied : signedOutputFailed;
    }
    temporary.renamed();
    // The rename lasts through a crash only once the folder is on disk.
    const int folder = open(FolderOf(outputPath).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return signedOutputOk;
}

}  // namespace Velna
