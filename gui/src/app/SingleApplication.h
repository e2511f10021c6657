#pragma once
// SingleApplication: the program's application object, and the guard that lets it run once per
// user. The first instance keeps a shared-memory block and a local socket server under one name
// made from the program's identity and the user; a later start connects, announces itself, says
// on its standard error which process already runs, and ends with exit status 0 before any window
// exists; the first instance emits instanceStarted.
// A block left by a first instance that was killed is taken over when its server does not answer.
#include <QApplication>
#include <QByteArray>

class SingleApplicationPrivate;

class SingleApplication : public QApplication {
    Q_OBJECT

public:
    enum Mode {
        ScopeUser = 0x01,        // the name holds the user's name; the server accepts only the user
        NotifySecondary = 0x04,  // secondary instances announce themselves too
        ExcludeVersion = 0x08,   // the application version is left out of the name
        ExcludePath = 0x10,      // the program's path is left out of the name
    };

    // Returns only in a first instance or an allowed secondary one; a later start ends the
    // process here with exit status 0.
    SingleApplication(int& argc, char* argv[], bool allowSecondary = false, int options = ScopeUser, int timeout = 100);
    ~SingleApplication() override;

    // Gives the guard up while the process still runs (the program is ending, and finishes its
    // card work with its window hidden): the next start becomes the first instance and opens a
    // working program, instead of handing over to one that takes no more work.
    void stepDown();

    // True in the first instance (it holds the local server).
    bool isPrimary() const;
    // The name of the block and the server.
    QString blockName() const;

signals:
    void instanceStarted();
    void receivedMessage(quint32 instanceId, QByteArray message);

private:
    SingleApplicationPrivate* d;
    friend class SingleApplicationPrivate;
};
