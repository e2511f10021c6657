/*
 * Decides whether this process is the first instance, using a shared-memory block as the record
 * and a local socket as the proof that its owner lives. The decision starts in decide, which
 * either makes this process the server through becomePrimary or sends a handshake through
 * announce. On the other side slotConnectionEstablished checks that handshake and turns it into
 * signals of the application object. The block's fields are read and written under the memory's
 * lock. The block name has to be set before decide runs, since block, socket path and handshake
 * are all built on it.
 */
#include "app/SingleApplicationPrivate.h"

#include "app/SingleApplication.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QtEndian>

#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// The first bytes of the handshake: the name, the type and the instance number.
int HeadLength(const QString& blockName) { return blockName.toLatin1().size() + 1 + 4; }

// Waits until the socket has at least count bytes or the time is up; true when it has them.
bool WaitForBytes(QLocalSocket* socket, qint64 count, QElapsedTimer& timer, int timeout) {
    // One readyRead may bring only part of the bytes, hence the loop. The caller's timer keeps
    // running between calls, so successive waits share one time limit. After a failed wait the
    // count is checked again, because the last bytes may have arrived as the peer disconnected.
    while (socket->bytesAvailable() < count) {
        const qint64 left = timeout - timer.elapsed();
        if (left <= 0 || !socket->waitForReadyRead(static_cast<int>(left)))
            return socket->bytesAvailable() >= count;
    }
    return true;
}

// The process at the other end of a connected local socket (the one that listens); 0 when the
// system does not say.
qint64 PeerProcess(const QLocalSocket* socket) {
    struct ucred peer {};
    socklen_t length = sizeof(peer);
    const int descriptor = static_cast<int>(socket->socketDescriptor());
    if (descriptor < 0 || getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return 0;
    return peer.pid;
}

}  // namespace

SingleApplicationPrivate::SingleApplicationPrivate(SingleApplication* application) : q(application) {}

SingleApplicationPrivate::~SingleApplicationPrivate() { release(); }

// The system may give no buffer size (-1), and then 16384 bytes are used. The entry's strings
// point into that buffer, so the name is copied into a QString before returning. An empty result
// makes makeBlockName use the home folder instead.
QString SingleApplicationPrivate::userName() {
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_name == nullptr)
        return QString();
    return QString::fromUtf8(found->pw_name);
}

// Two starts meet only when they hash the same inputs, so the application's name, organisation and
// version must be set before this runs. Unless excluded by the options, another version or another
// program path gives another name and thus a separate guard.
QString SingleApplicationPrivate::makeBlockName(int options) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData("SingleApplication", 17);
    hash.addData(QCoreApplication::applicationName().toUtf8());
    hash.addData(QCoreApplication::organizationName().toUtf8());
    hash.addData(QCoreApplication::organizationDomain().toUtf8());
    if ((options & SingleApplication::ExcludeVersion) == 0)
        hash.addData(QCoreApplication::applicationVersion().toUtf8());
    if ((options & SingleApplication::ExcludePath) == 0)
        hash.addData(QCoreApplication::applicationFilePath().toLower().toUtf8());
    if ((options & SingleApplication::ScopeUser) != 0) {
        const QString user = userName();
        if (!user.isEmpty())
            hash.addData(user.toUtf8());
        else
            hash.addData(QStandardPaths::standardLocations(QStandardPaths::HomeLocation).join(QString()).toUtf8());
    }
    // The 32-byte digest becomes 44 Base64 characters; a slash in it would split the socket's
    // path, so it is replaced.
    return QString::fromLatin1(hash.result().toBase64()).replace('/', '_');
}

// Writes the 16-bit checksum in base 256, highest digit first, adding 0x30 to digits below 10 and
// 0x57 to the others, modulo 256. A sum of 266 is 1 and 10, which gives "1a"; a sum of 0 still
// gives "0". The result is thus one or two bytes long, and the receiver learns which by computing
// it from the head.
QByteArray SingleApplicationPrivate::checkBytes(const QByteArray& message) {
    quint16 sum = qChecksum(message.constData(), static_cast<uint>(message.size()));
    QByteArray digits;
    do {
        const int digit = sum % 256;
        digits.prepend(static_cast<char>(digit < 10 ? digit + 0x30 : (digit + 0x57) % 256));
        sum /= 256;
    } while (sum != 0);
    return digits;
}

// The layout is name, type, number in little-endian order, then the check bytes: 44 + 1 + 4 + 1 or
// 2, so 50 or 51 bytes. HeadLength and the offsets in slotConnectionEstablished have to follow any
// change here.
QByteArray SingleApplicationPrivate::handshake(const QString& blockName, char type, quint32 instanceNumber) {
    QByteArray message = blockName.toLatin1();
    message.append(type);
    uchar number[4];
    qToLittleEndian(instanceNumber, number);
    message.append(reinterpret_cast<const char*>(number), 4);
    return message + checkBytes(message);
}

SingleApplicationPrivate::InstanceBlock* SingleApplicationPrivate::block() const {
    return static_cast<InstanceBlock*>(memory->data());
}

// True means that this process goes on, as first or as secondary instance; false means that the
// caller should end it. Only one process can create the block, which settles a race between two
// starts.
bool SingleApplicationPrivate::decide(bool allowSecondary, int timeout) {
    memory = new QSharedMemory(blockName);
    serverPath = std::make_unique<GuardServerPath>(blockName);
    if (memory->create(sizeof(InstanceBlock))) {
        memory->lock();
        becomePrimary(true);
        memory->unlock();
        return true;
    }
    if (memory->attach()) {
        memory->lock();
        InstanceBlock* shared = block();
        // The block outlives a first instance that stepped down while another process was
        // attached. Its place is free, and the secondary count is kept so that numbers already
        // given are not used again.
        if (shared->primary == 0) {
            becomePrimary(false);
            memory->unlock();
            return true;
        }
        if (allowSecondary) {
            // The first instance has number 0, so the first secondary one gets 1.
            const quint32 count = qFromLittleEndian<quint32>(shared->secondaryCount) + 1;
            qToLittleEndian(count, shared->secondaryCount);
            instanceNumber = count;
            if ((options & SingleApplication::NotifySecondary) != 0)
                announce('S', timeout);
            memory->unlock();
            return true;
        }
        // The flag says a first instance runs; when its server does not answer, it was killed and
        // left the block behind: this start takes its place.
        if (!connectToPrimary(timeout)) {
            becomePrimary(true);
            memory->unlock();
            return true;
        }
        memory->unlock();
    }
    // After the test above the socket is already connected, and announce uses that connection
    // again. A start that could neither create nor attach the block also comes here.
    announce('N', timeout);
    return false;
}

// The caller holds the memory's lock. A socket left from trying to reach the previous first
// instance is dropped, as this process is now the one that listens.
void SingleApplicationPrivate::becomePrimary(bool reset) {
    if (socket != nullptr) {
        socket->abort();
        delete socket;
        socket = nullptr;
    }
    const QString& name = serverPath->name();
    // A killed instance leaves its socket file behind, and listen would fail on the existing name.
    QLocalServer::removeServer(name);
    server = new QLocalServer(this);
    // Access options take effect when the server starts listening, so they are set before listen.
    server->setSocketOptions((options & SingleApplication::ScopeUser) != 0 ? QLocalServer::UserAccessOption
                                                                           : QLocalServer::WorldAccessOption);
    if (!server->listen(name))
        qWarning("SingleApplication: cannot listen as %s: %s", qPrintable(name), qPrintable(server->errorString()));
    connect(server, &QLocalServer::newConnection, this, &SingleApplicationPrivate::slotConnectionEstablished);
    InstanceBlock* shared = block();
    shared->primary = 1;
    if (reset)
        qToLittleEndian<quint32>(0, shared->secondaryCount);
    instanceNumber = 0;
}

// Can be called repeatedly: an open connection is kept, and a new attempt is made only from a
// closed or closing state. The wait is skipped when connectToServer has already succeeded or
// failed.
bool SingleApplicationPrivate::connectToPrimary(int timeout) {
    if (socket == nullptr)
        socket = new QLocalSocket(this);
    if (socket->state() == QLocalSocket::ConnectedState)
        return true;
    if (socket->state() == QLocalSocket::UnconnectedState || socket->state() == QLocalSocket::ClosingState)
        socket->connectToServer(serverPath->name());
    if (socket->state() == QLocalSocket::ConnectingState)
        socket->waitForConnected(timeout);
    return socket->state() == QLocalSocket::ConnectedState;
}

void SingleApplicationPrivate::announce(char type, int timeout) {
    if (!connectToPrimary(timeout))
        return;
    // The peer can be asked only while the socket is connected; SingleApplication prints this
    // number after decide returns.
    primaryProcess = PeerProcess(socket);
    socket->write(handshake(blockName, type, instanceNumber));
    socket->flush();
    // A later start exits without running an event loop, so the bytes have to be written out here.
    socket->waitForBytesWritten(timeout);
}

// Runs from stepDown and again from the destructor; the pointers set to null make the second run
// do nothing.
void SingleApplicationPrivate::release() {
    if (socket != nullptr) {
        socket->close();
        delete socket;
        socket = nullptr;
    }
    if (memory == nullptr)
        return;
    if (memory->isAttached()) {
        memory->lock();
        // Only the process with the server clears the flag. Doing so under the lock lets the next
        // start that gets the lock find 0 and become the first instance.
        if (server != nullptr) {
            server->close();
            block()->primary = 0;
        }
        memory->unlock();
    }
    delete memory;  // detaches; the block goes with the last process that holds it
    memory = nullptr;
    // The server's socket is removed through its path as the server closes: the path's folder
    // stays open until then.
    if (server != nullptr) {
        server->close();
        delete server;
        server = nullptr;
    }
    serverPath.reset();
}

// Blocks for at most about 100 ms in all, since both waits use the same timer. The name in the
// head must match, so a connection that does not know this guard's name is dropped.
void SingleApplicationPrivate::slotConnectionEstablished() {
    QLocalSocket* next = server->nextPendingConnection();
    if (next == nullptr)
        return;
    const QByteArray name = blockName.toLatin1();
    QElapsedTimer timer;
    timer.start();
    bool valid = WaitForBytes(next, HeadLength(blockName), timer, 100);
    QByteArray head;
    char type = 0;
    quint32 instanceId = 0;
    if (valid) {
        head = next->read(HeadLength(blockName));
        type = head.at(name.size());
        instanceId = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(head.constData()) + name.size() + 1);
        valid = head.startsWith(name) && (type == 'N' || type == 'S' || type == 'R');
    }
    if (valid) {
        const QByteArray check = checkBytes(head);
        valid = WaitForBytes(next, check.size(), timer, 100) && next->read(check.size()) == check;
    }
    // The close handler is not connected yet, so a rejected socket has to be deleted here.
    if (!valid) {
        next->close();
        next->deleteLater();
        return;
    }
    connect(next, &QLocalSocket::aboutToClose, this,
            [this, next, instanceId] { slotClientConnectionClosed(next, instanceId); });
    connect(next, &QLocalSocket::readyRead, this, [this, next, instanceId] { slotDataAvailable(next, instanceId); });
    // A start of type R is accepted but not announced, and one of type S only with
    // NotifySecondary.
    if (type == 'N' || (type == 'S' && (options & SingleApplication::NotifySecondary) != 0))
        emit q->instanceStarted();
    // Bytes that came together with the handshake may raise no further readyRead, so they are
    // passed on now.
    if (next->bytesAvailable() > 0)
        emit q->receivedMessage(instanceId, next->readAll());
}

// The stream has no message borders: each signal carries what has arrived so far, so a long
// message may come in several parts.
void SingleApplicationPrivate::slotDataAvailable(QLocalSocket* dataSocket, quint32 instanceId) {
    emit q->receivedMessage(instanceId, dataSocket->readAll());
}

// aboutToClose comes before the socket closes, so leftover bytes can still be read. The socket is
// deleted later because this runs inside its own signal.
void SingleApplicationPrivate::slotClientConnectionClosed(QLocalSocket* closedSocket, quint32 instanceId) {
    if (closedSocket->bytesAvailable() > 0)
        emit q->receivedMessage(instanceId, closedSocket->readAll());
    closedSocket->deleteLater();
}
