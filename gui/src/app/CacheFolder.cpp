#include "app/CacheFolder.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace fasko {

namespace {

struct DirClose {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The names the SDK gives its cache files, matched without regard to case as the folder listing
// of the desktop program always did.
bool IsCacheFileName(const QString& name) {
    return name.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive) ||
           name.compare(QLatin1String(".cache.csc"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool RemoveCacheFiles(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::unique_ptr<DIR, DirClose> dir(fdopendir(fd));  // owns fd from here
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = readdir(dir.get())) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!IsCacheFileName(name))
            continue;
        struct stat info {};
        if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))
            unlinkat(fd, entry->d_name, 0);  // a failure leaves that file; the others still go
    }
    return true;
}

}  // namespace fasko
