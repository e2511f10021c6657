/*
 * Writes and removes the desktop entry that starts the program with the session. Both operations
 * take the file's place from FilePath and give false when it is empty; Write puts in the path as
 * ExecValue has quoted it.
 */
#include "settings/AutostartEntry.h"

#include "settings/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace fasko {

QString AutostartEntry::FilePath() {
    const QString config = UserConfigFolder();
    return config.isEmpty() ? QString() : config + QStringLiteral("/autostart/jurn.desktop");
}

// The path goes in double quotes, where '"', '`', '$' and '\' are escaped with a backslash; the
// value as a whole is then escaped as a desktop entry string ('\' doubled) and a '%' (a field code
// otherwise) doubled.
QString AutostartEntry::ExecValue(const QString& programPath) {
    QString quoted;
    for (const QChar c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // The order matters: the second escaping must also double the backslashes the quoting added.
    // The path /opt/a$b% becomes "/opt/a\\$b%%", and a single backslash in a path ends up as four.
    QString value = '"' + quoted + '"';
    value.replace('\\', QStringLiteral("\\\\"));
    value.replace('%', QStringLiteral("%%"));
    return value;
}

bool AutostartEntry::Write(const QString& programPath) {
    const QString path = FilePath();
    // A line break in the path would end the Exec line and start another one in the entry.
    if (path.isEmpty() || programPath.isEmpty() || programPath.contains('\n') || programPath.contains('\r'))
        return false;
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // QSaveFile writes to a temporary file that replaces the entry only on commit, so an earlier
    // entry survives a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Torlanda eID\n"
                              "Exec=%1\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n")
                              .arg(ExecValue(programPath));
    const QByteArray bytes = entry.toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool AutostartEntry::Remove() {
    const QString path = FilePath();
    if (path.isEmpty())
        return false;
    QFileInfo info(path);
    // exists() follows links, so a link whose target is gone is only found by isSymLink.
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(path);
}

}  // namespace fasko
