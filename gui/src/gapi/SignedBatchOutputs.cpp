#include "gapi/SignedBatchOutputs.h"

#include <QFileInfo>
#include <QMap>

#include <sys/stat.h>

namespace {

// The file's inode: a signed file replaces the output through a rename, so a new inode shows a
// new file even within the time stamps' resolution.
qint64 InodeOf(const QString& path) {
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<qint64>(info.st_ino);
}

// The input's name without folder and extension, as the SDK bases the output name on it.
QString BaseName(const QString& input) {
    QString base = input.mid(input.lastIndexOf('/') + 1);
    const int dot = base.lastIndexOf('.');
    if (dot >= 0)
        base.truncate(dot);
    return base;
}

}  // namespace

SignedBatchOutputs::SignedBatchOutputs(const QList<QString>& inputs, const QString& outputFolder) {
    QMap<QString, int> used;
    for (const QString& input : inputs) {
        const QString base = BaseName(input);
        const auto seen = used.find(base);
        int count = 0;
        if (seen == used.end())
            used.insert(base, 0);
        else
            count = ++seen.value();
        const QString output =
            outputFolder + "/" + base + (count > 0 ? "_" + QString::number(count) : QString()) + "_signed.pdf";
        const QFileInfo info(output);
        m_outputs.append({input, output, info.exists(), info.lastModified(), InodeOf(output)});
    }
}

QStringList SignedBatchOutputs::signedInputs() const {
    QStringList done;
    for (const tOutput& entry : m_outputs) {
        const QFileInfo info(entry.output);
        if (!info.exists())
            continue;
        if (!entry.existed || info.lastModified() != entry.modified || InodeOf(entry.output) != entry.inode)
            done.append(entry.input);
    }
    return done;
}
