/*
 * Chooses the server's name in order of preference: a direct path in the runtime folder, a path
 * through an open descriptor of that folder, or the bare block name when neither can be had.
 */
#include "app/GuardServerPath.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/un.h>
#include <unistd.h>

GuardServerPath::GuardServerPath(const QString& blockName) {
    m_name = blockName;
    const QString runtime = QString::fromUtf8(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.startsWith('/') || !QFileInfo(runtime).isDir())
        return;
    const QString direct = runtime + '/' + blockName;
    // The strict comparison leaves one byte for the terminating zero; bytes are counted, not
    // characters.
    if (static_cast<size_t>(direct.toUtf8().size()) < sizeof(sockaddr_un::sun_path)) {
        m_name = direct;
        return;
    }
    m_folder = ::open(runtime.toUtf8().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder >= 0)
        m_name = QStringLiteral("/proc/self/fd/%1/").arg(m_folder) + blockName;
}

GuardServerPath::~GuardServerPath() {
    if (m_folder >= 0)
        ::close(m_folder);
}
