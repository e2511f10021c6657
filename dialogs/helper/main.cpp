// jurn-dlgswin32-helper: shows one PIN dialog for a process that has no QApplication.
//
// The PIN dialog library starts it with its end of a socket pair as descriptor 3, sends the
// request there and reads the answer from there; the PIN never passes through the arguments or the
// environment. When the library closes its end (it gave up, or its process died) the window goes
// and the helper exits without an answer.
#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "dialogs/dlglog.h"
#include "dialogs/helperprotocol.h"
#include "dialogs/windowfactory.h"

using namespace Velna::Dlg;

namespace {

constexpr int kChannelFd = 3;

bool ChannelIsSocket() {
    struct stat info {};
    return ::fstat(kChannelFd, &info) == 0 && S_ISSOCK(info.st_mode);
}

// Nothing but the channel and the standard streams is needed; the rest was inherited by accident.
void CloseInheritedDescriptors() { ::close_range(kChannelFd + 1, ~0U, 0); }

// What Qt and its plug-ins have to say goes into the middleware's log, as the library's own lines
// do: the helper's standard streams lead nowhere (the library starts it so), since the program
// that asked for the dialog owns the terminal.
void LogQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    DlgLogLevel level = DlgLogLevel::Debug;
    if (type == QtWarningMsg)
        level = DlgLogLevel::Warning;
    else if (type == QtCriticalMsg || type == QtFatalMsg)
        level = DlgLogLevel::Error;
    DlgLog(level, "  --> PIN dialog helper: %s", message.toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv) {
    if (!ChannelIsSocket()) {
        std::fprintf(stderr, "%s: shows the PIN dialogs of the jurn-dlgswin32 library and is started by it only\n",
                     argv[0]);
        return 2;
    }
    CloseInheritedDescriptors();
    qInstallMessageHandler(LogQtMessage);

    // The request first: a bad one never touches the display.
    SecureBytes payload;
    DialogRequest request;
    if (ReadFrame(kChannelFd, payload) != ReadStatus::Frame || !DecodeRequest(payload, request)) {
        DlgLog(DlgLogLevel::Error, "  --> PIN dialog helper: malformed request");
        return 3;
    }

    // The dialogs are plain widgets: without OpenGL the X11 platform loads no GL driver, which
    // only slows the start (and Mesa's, unloaded at exit, leaves its buffers behind).
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    std::unique_ptr<Win32Dialog> window = CreateDialogWindow(request);

    // The library either closes the PIN-pad prompt or goes away; both end the dialog.
    bool libraryGone = false;
    QSocketNotifier channel(kChannelFd, QSocketNotifier::Read);
    QObject::connect(&channel, &QSocketNotifier::activated, [&] {
        SecureBytes message;
        MessageType type{};
        if (ReadFrame(kChannelFd, message) == ReadStatus::Frame && PeekMessageType(message, type) &&
            type == MessageType::Close) {
            window->RequestClose();
            return;
        }
        libraryGone = true;
        channel.setEnabled(false);
        window->RequestClose();
    });

    window->DoModal();
    int status = 0;
    if (!libraryGone && !WriteFrame(kChannelFd, EncodeAnswer(window->TakeAnswer())))
        status = 4;
    window.reset();
    return status;
}
