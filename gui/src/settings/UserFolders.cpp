/*
 * Finds each folder by trying its sources in turn: an environment variable first, then a file or
 * the password database, then a fixed place under the home folder. An empty text means not found
 * and passes through to the caller. Nothing is cached, so each call looks again.
 */
#include "settings/UserFolders.h"

#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace fasko {

namespace {

// A relative value counts as unset, since it would name another folder after each change of the
// working directory.
QString AbsoluteEnv(const char* name) {
    const QString value = QString::fromUtf8(qgetenv(name));
    return value.startsWith('/') ? value : QString();
}

// An empty home stays empty; adding to it would give "/.config" in the root folder.
QString InHome(const QString& relative) {
    const QString home = HomeFolder();
    return home.isEmpty() ? home : home + relative;
}

// One line of user-dirs.dirs: XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path in quotes.
QString DesktopFromUserDirs() {
    const QString config = UserConfigFolder();
    if (config.isEmpty())
        return QString();
    QFile file(config + "/user-dirs.dirs");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QByteArray key = "XDG_DESKTOP_DIR=\"";
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        // The size test refuses a line that is only the key, whose opening quote would also pass
        // as the closing one.
        if (!line.startsWith(key) || line.size() < key.size() + 1 || !line.endsWith('"'))
            continue;
        const QString value = QString::fromUtf8(line.mid(key.size(), line.size() - key.size() - 1));
        // Dropping the five characters of "$HOME" leaves "/Desktop" for InHome.
        if (value.startsWith("$HOME"))
            return InHome(value.mid(5));
        if (value.startsWith('/'))
            return value;
    }
    return QString();
}

}  // namespace

QString HomeFolder() {
    const QString home = AbsoluteEnv("HOME");
    if (!home.isEmpty())
        return home;
    // sysconf gives -1 when there is no fixed limit.
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A user without an entry gives 0 with found null, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return QString();
    return QString::fromUtf8(found->pw_dir);
}

QString UserConfigFolder() {
    const QString folder = AbsoluteEnv("XDG_CONFIG_HOME");
    return folder.isEmpty() ? InHome("/.config") : folder;
}

QString DesktopFolder() {
    QString folder = AbsoluteEnv("XDG_DESKTOP_DIR");
    if (folder.isEmpty())
        folder = DesktopFromUserDirs();
    return folder.isEmpty() ? InHome("/Desktop") : folder;
}

QString SystemSettingsFolder() { return QStringLiteral("/etc/jurn"); }

QString RunningProgramPath() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

}  // namespace fasko
