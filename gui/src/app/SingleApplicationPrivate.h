#pragma once
// The state of the single-instance guard and its local-socket slots (SingleApplication.h).
#include "app/GuardServerPath.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QSharedMemory;
class SingleApplication;

class SingleApplicationPrivate : public QObject {
    Q_OBJECT

public:
    // The shared block: primary flag (1 byte), padding (3), count of secondary instances (32-bit
    // little-endian).
    struct InstanceBlock {
        quint8 primary;
        quint8 padding[3];
        quint8 secondaryCount[4];
    };
    static_assert(sizeof(InstanceBlock) == 8, "the block is 8 bytes");

    explicit SingleApplicationPrivate(SingleApplication* q);
    ~SingleApplicationPrivate() override;

    // SHA-256 over the program's identity (and the user's name), Base64 with "/" as "_".
    static QString makeBlockName(int options);
    // The user's name from the password database; empty when it cannot be found.
    static QString userName();
    // The handshake: the name in Latin-1, the type ('N', 'S' or 'R'), the instance number
    // (32-bit little-endian) and the check of all of it.
    static QByteArray handshake(const QString& blockName, char type, quint32 instanceNumber);
    // The check of a message: its CRC-16 (ISO 3309) in base-256 digits, most significant first,
    // a digit d as the byte d + '0' below 10 and as (d + 0x57) mod 256 otherwise.
    static QByteArray checkBytes(const QByteArray& message);

    // Start-up: true in a first or an allowed secondary instance; false in a later start, which
    // has announced itself to the first and ends.
    bool decide(bool allowSecondary, int timeout);
    // Lets the guard go: the server closes, the block's primary flag goes to 0 and the block is
    // detached. Once only; later calls do nothing.
    void release();

    SingleApplication* q;
    QSharedMemory* memory = nullptr;
    QLocalSocket* socket = nullptr;
    QLocalServer* server = nullptr;
    QString blockName;
    std::unique_ptr<GuardServerPath> serverPath;  // made with the block, kept while the server runs
    quint32 instanceNumber = 0;
    int options = 0;
    // In a later start: the first instance's process, as its server's socket tells (0: unknown).
    qint64 primaryProcess = 0;

public slots:
    void slotConnectionEstablished();
    void slotDataAvailable(QLocalSocket* dataSocket, quint32 instanceId);
    void slotClientConnectionClosed(QLocalSocket* closedSocket, quint32 instanceId);

private:
    void becomePrimary(bool reset);  // the block is locked by the caller
    // Connects to the first instance; true when connected.
    bool connectToPrimary(int timeout);
    void announce(char type, int timeout);
    InstanceBlock* block() const;
};
