// Start-up of the desktop program with a national card in the reader (bench/gui/run.sh runs it on
// Xvfb with Mesa's software renderer against the simulated card, a first and a second time).
//
//   fasko-gui-bench card   the card's own reading through the SDK: identity data and photo, with
//                          the check against the security object that GAPI's reading makes
//   fasko-gui-bench gui    the program as main wires it: from the process's start to the first
//                          frame, then the card menu opened as a person would; from the process's
//                          start to the first frame drawn after GAPI has the identity data and
//                          photo; the peak resident
//                          memory and, of the memory resident at the end, the OpenGL driver's
//                          libraries
// Each prints "name value" lines: seconds, or MiB.
#include "DesktopProgram.h"
#include "process_memory.h"
#include "app/SingleApplication.h"
#include "eidlib.h"
#include "gapi/GAPI.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <time.h>
#include <unistd.h>

using namespace Velna;

namespace {

// Seconds since the kernel started this process (its start time in /proc, against the boot clock).
double SecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22)
            startTicks = std::stoull(field);
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec + now.tv_nsec / 1e9 - static_cast<double>(startTicks) / sysconf(_SC_CLK_TCK);
}

// The simulated cards are signed by the project's test PKI: both runs are in test mode, as the
// program is with "-test".
int CardOnly() {
    QUARN_InitSDK();
    QUARN_Config::SetTestMode(true);
    const auto start = std::chrono::steady_clock::now();
    try {
        QUARN_EIDCard& card = QUARN_ReaderSet::instance().getReader().getEIDCard();
        card.doSODCheck(true);
        QUARN_EId& id = card.getID();
        std::printf("card holder: %s %s\n", id.getGivenName(), id.getSurname());
        const unsigned long photoBytes = id.getPhotoObj().getphoto().Size();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("card_identity_and_photo %.3f (photo %lu bytes)\n", seconds, photoBytes);
    } catch (QUARN_Exception& e) {
        std::fprintf(stderr, "card reading failed: %08lx\n", static_cast<unsigned long>(e.GetError()));
        QUARN_ReleaseSDK();
        return 1;
    }
    QUARN_ReleaseSDK();
    return 0;
}

int Program(int argc, char* argv[]) {
    const std::set<std::string> librariesAtStart = benchmemory::LoadedLibraries();
    SingleApplication app(argc, argv, false, SingleApplication::ScopeUser, 100);
    QCoreApplication::setOrganizationName(QStringLiteral("Governo de Torlanda"));
    QUARN_ReaderSet::initSDK(false);
    auto program = std::make_unique<DesktopProgram>(QStringList{QStringLiteral("-test")});
    QQuickWindow* window = program->window();
    if (!window) {
        std::fprintf(stderr, "the interface did not load\n");
        return 1;
    }
    // Frames are swapped on the render thread: the time is taken there, the rest runs on the GUI
    // thread.
    std::atomic<double> firstFrame{-1}, shownAt{-1};
    std::atomic<bool> dataArrived{false};
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [&] {
            const double now = SecondsSinceProcessStart();
            if (firstFrame.load() < 0) {
                firstFrame = now;
                QTimer::singleShot(0, &app, [&] {
                    // The card menu, as a click on it does; its first page, the identity page,
                    // reads the card. While that page is still an empty placeholder, the bench
                    // asks GAPI to read, as the page will.
                    QQmlExpression open(qmlContext(window), window, QStringLiteral("Functions.mainMenuPressed(0)"));
                    open.evaluate();
                    auto* loader = window->findChild<QQuickItem*>(QStringLiteral("pageLoader"));
                    auto* page = loader ? loader->property("item").value<QQuickItem*>() : nullptr;
                    if (!page || page->childItems().isEmpty())
                        program->gapi().startCardReading();
                });
            } else if (dataArrived && shownAt.load() < 0) {
                shownAt = now;
                QTimer::singleShot(0, &app, [] { QCoreApplication::quit(); });
            }
        },
        Qt::DirectConnection);
    QObject::connect(&program->gapi(), &GAPI::signalCardDataChanged, &app, [&] {
        dataArrived = true;
        window->update();
    });
    int cardError = -1;
    QObject::connect(&program->gapi(), &GAPI::signalCardAccessError, &app, [&cardError](int code) {
        cardError = code;
        QCoreApplication::exit(3);
    });
    QTimer::singleShot(60000, [] {
        std::fprintf(stderr, "no card data within a minute\n");
        QCoreApplication::exit(1);
    });
    const int status = QCoreApplication::exec();
    // What the driver's libraries hold stays resident until the process ends; measured while the
    // window still has its OpenGL context.
    const double driverMiB = benchmemory::ResidentMiB(benchmemory::GlDriverLibraries(librariesAtStart));
    program->gapi().quitApplication();
    program->gapi().waitForCardTasks();
    QUARN_ReaderSet::releaseSDK();
    program.reset();
    std::printf("first_frame %.3f\n", firstFrame.load());
    if (status != 0) {
        if (cardError >= 0)
            std::printf("the identity data was not shown: GAPI reported card access error %d\n", cardError);
        return status;
    }
    // From the process's start, as a person waits for it: a slower first frame counts in it.
    std::printf("identity_shown %.3f\n", shownAt.load());
    std::printf("peak_memory %.1f\n", benchmemory::PeakResidentMiB());
    std::printf("gl_driver_libraries %.1f\n", driverMiB);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc >= 2 && std::strcmp(argv[1], "card") == 0)
        return CardOnly();
    if (argc >= 2 && std::strcmp(argv[1], "gui") == 0)
        return Program(argc, argv);
    std::fprintf(stderr, "usage: fasko-gui-bench card|gui\n");
    return 2;
}
