// A small program built on the single-instance guard, as the desktop program starts it: the tests
// start it twice or more as real processes. Arguments: "app" or "hold", then the application name
// (one per test, so that tests running at the same time never share a guard).
//   app   the guard; in the first instance prints "first <pid> <block name>", a line
//         "instanceStarted" for each later start, and "bye" when its standard input ends. A line
//         "step-down" on its standard input gives the guard up as an ending program does; it
//         prints "stepped down" then.
//   hold  attaches to the first instance's block, prints "holding", keeps it until its standard
//         input ends, then lets it go and prints "released".
#include "app/SingleApplication.h"
#include "app/SingleApplicationPrivate.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSharedMemory>
#include <QSocketNotifier>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

int Hold(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QSharedMemory block(SingleApplicationPrivate::makeBlockName(SingleApplication::ScopeUser));
    if (!block.attach())
        return 2;
    std::printf("holding\n");
    std::fflush(stdout);
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    block.detach();  // the last one out removes the block
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3)
        return 64;
    QCoreApplication::setApplicationName(QString::fromUtf8(argv[2]));
    if (std::strcmp(argv[1], "hold") == 0)
        return Hold(argc, argv);

    SingleApplication application(argc, argv, false, SingleApplication::ScopeUser, 100);
    std::printf("first %d %s\n", static_cast<int>(getpid()), qPrintable(application.blockName()));
    std::fflush(stdout);
    QObject::connect(&application, &SingleApplication::instanceStarted, [] {
        std::printf("instanceStarted\n");
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            application.quit();
            return;
        }
        pending.append(buffer, static_cast<int>(count));
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line == "step-down") {
                application.stepDown();
                std::printf("stepped down\n");
                std::fflush(stdout);
            }
        }
    });
    const int status = application.exec();
    std::printf("bye\n");
    std::fflush(stdout);
    return status;
}
