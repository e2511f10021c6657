// Windows inside this process: built and run on the QApplication's GUI thread. A call from that
// thread waits in a nested event loop; a call from any other thread posts the work to the GUI
// thread and waits for the answer.
#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <future>

#include "dialogs/dialogrunner.h"
#include "dialogs/dlglog.h"
#include "dialogs/windowfactory.h"

namespace Velna::Dlg {
namespace {

CloseHandler CloserFor(Win32Dialog* window)
{
    QPointer<Win32Dialog> target(window);
    return [target] {
        QMetaObject::invokeMethod(
            qApp,
            [target] {
                if (target)
                    target->RequestClose();
            },
            Qt::QueuedConnection);
    };
}

DialogAnswer RunHere(const DialogRequest& request, const OpenedHandler& opened)
{
    std::unique_ptr<Win32Dialog> window = CreateDialogWindow(request);
    if (!window)
        return DialogAnswer::Failure();
    if (opened)
        opened(CloserFor(window.get()));
    window->DoModal();
    return window->TakeAnswer();
}

// Holds the waiting caller's promise; answering twice is ignored.
struct PendingAnswer {
    std::promise<DialogAnswer> promise;
    bool answered = false;

    void Answer(const DialogAnswer& answer)
    {
        if (!answered) {
            answered = true;
            promise.set_value(answer);
        }
    }
};

void StartOnGuiThread(const DialogRequest& request, const OpenedHandler& opened,
                      const std::shared_ptr<PendingAnswer>& pending)
{
    try {
        Win32Dialog* window = CreateDialogWindow(request).release();
        if (window == nullptr) {
            pending->Answer(DialogAnswer::Failure());
            return;
        }
        QObject::connect(window, &Win32Dialog::dialogEnded, window, [window, pending] {
            pending->Answer(window->TakeAnswer());
            window->deleteLater();
        });
        // Quitting the application leaves no one to answer: the dialog counts as dismissed.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &Win32Dialog::RequestClose);
        if (opened)
            opened(CloserFor(window));
        window->ShowDialog();
    } catch (...) {
        pending->Answer(DialogAnswer::Failure());
    }
}

}  // namespace

DialogAnswer RunDialogOnGuiThread(const DialogRequest& request, const OpenedHandler& opened)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread())
        return RunHere(request, opened);

    auto pending = std::make_shared<PendingAnswer>();
    std::future<DialogAnswer> answer = pending->promise.get_future();
    const bool posted = QMetaObject::invokeMethod(
        app, [request, opened, pending] { StartOnGuiThread(request, opened, pending); }, Qt::QueuedConnection);
    pending.reset();
    if (!posted)
        return DialogAnswer::Failure();
    try {
        return answer.get();
    } catch (const std::future_error&) {
        // The application went away before the window could be shown.
        DlgLog(DlgLogLevel::Warning, "  --> the application ended before the dialog could be shown");
        return DialogAnswer::NoWindow();
    }
}

}  // namespace Velna::Dlg
