#pragma once
// Where the single-instance guard's local server listens for a block name: in the user's runtime
// folder ($XDG_RUNTIME_DIR, the user's own) when there is one, else Qt's own place for the name
// (the temporary folder). A socket's path holds 107 bytes at most; a runtime folder too long for
// that is reached through a descriptor of it ("/proc/self/fd/N/<name>"), open as long as this
// object lives, so that the socket still lies there, reachable by its owner only.
#include <QString>

class GuardServerPath {
public:
    explicit GuardServerPath(const QString& blockName);
    ~GuardServerPath();
    GuardServerPath(const GuardServerPath&) = delete;
    GuardServerPath& operator=(const GuardServerPath&) = delete;

    // The name for QLocalServer::listen and QLocalSocket::connectToServer.
    const QString& name() const { return m_name; }

private:
    int m_folder = -1;
    QString m_name;
};
