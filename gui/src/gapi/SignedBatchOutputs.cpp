/*
 * Tells which inputs of a PDF batch got their signed copy, from two sources: the names an inotify
 * watch saw renamed into the output folder, and a comparison of each expected output with the
 * state the constructor recorded. The object must therefore exist before the batch starts. Without
 * a watch the comparison alone decides.
 */
#include "gapi/SignedBatchOutputs.h"

#include <QFileInfo>
#include <QMap>

#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Without a slash lastIndexOf gives -1, so the whole name is kept.
    QString base = input.mid(input.lastIndexOf('/') + 1);
    const int dot = base.lastIndexOf('.');
    if (dot >= 0)
        base.truncate(dot);
    return base;
}

}  // namespace

SignedBatchOutputs::SignedBatchOutputs(const QList<QString>& inputs, const QString& outputFolder)
    : m_watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // The SDK saves each copy through a temporary file renamed to its name.
    if (m_watch >= 0 &&
        ::inotify_add_watch(m_watch, QFile::encodeName(outputFolder).constData(), IN_MOVED_TO | IN_ONLYDIR) < 0) {
        ::close(m_watch);
        m_watch = -1;
    }
    QMap<QString, int> used;
    for (const QString& input : inputs) {
        // The map holds the last number used for a base name. Inputs /x/a.pdf, /y/a.pdf and
        // /z/a.pdf give a_signed.pdf, a_1_signed.pdf and a_2_signed.pdf.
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

SignedBatchOutputs::~SignedBatchOutputs() {
    if (m_watch >= 0)
        ::close(m_watch);
}

void SignedBatchOutputs::takeWrittenNames() {
    // Aligned for inotify_event, as the records are read in place.
    alignas(inotify_event) char buffer[4096];
    while (m_watch >= 0) {
        const ssize_t size = ::read(m_watch, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR)
            continue;
        // The descriptor does not block: once the queue is empty, read fails with EAGAIN and the
        // loop ends here instead of waiting.
        if (size <= 0)
            return;
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && (event->mask & IN_MOVED_TO) != 0)
                m_written.insert(QFile::decodeName(event->name));
            // Records differ in length: len bytes of name and padding follow the fixed part.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

QStringList SignedBatchOutputs::signedInputs() {
    takeWrittenNames();
    QStringList done;
    for (const tOutput& entry : m_outputs) {
        if (m_written.contains(entry.output.mid(entry.output.lastIndexOf('/') + 1))) {
            done.append(entry.input);
            continue;
        }
        const QFileInfo info(entry.output);
        if (!info.exists())
            continue;
        // An output that was there before the batch counts only when its time or its inode has
        // changed.
        if (!entry.existed || info.lastModified() != entry.modified || InodeOf(entry.output) != entry.inode)
            done.append(entry.input);
    }
    return done;
}

QStringList SignedBatchOutputs::copiesGone(const QStringList& signedInputs) const {
    QStringList gone;
    for (const tOutput& entry : m_outputs) {
        if (signedInputs.contains(entry.input) && !QFileInfo::exists(entry.output))
            gone.append(entry.input);
    }
    return gone;
}
