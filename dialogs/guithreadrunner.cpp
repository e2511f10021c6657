// Windows inside this process: built and run on the QApplication's GUI thread. A call from that
// thread waits in a nested event loop; a call from any other thread posts the work to the GUI
// thread and waits for the answer. When the GUI thread does not take the work up in time (it runs
// no event loop, or it is blocked, perhaps on the very caller), the helper program shows the
// dialog instead: a dialog never hangs on a GUI thread that cannot serve it.
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "common/ThreadHandOff.h"
#include "dialogs/dlglog.h"
#include "dialogs/guithreadrunner.h"
#include "dialogs/windowfactory.h"

namespace Velna::Dlg {
namespace {

// Work for the GUI thread, posted as an event of its own: made and filled before the hand-over is
// marked and the event posted (a functor that invokeMethod copies would be written after the mark).
class GuiThreadCall : public QEvent {
public:
    explicit GuiThreadCall(std::function<void()> work) : QEvent(CallType()), m_work(std::move(work)) {}
    static QEvent::Type CallType() {
        static const int type = QEvent::registerEventType();
        return static_cast<QEvent::Type>(type);
    }
    void Run() { m_work(); }

private:
    std::function<void()> m_work;
};

// Runs the calls on the GUI thread.
class GuiThreadCalls : public QObject {
public:
    bool event(QEvent* event) override {
        // Before the event is read: the call is the hand-over's mark.
        HandOffReceived(event);
        if (event->type() != GuiThreadCall::CallType())
            return QObject::event(event);
        static_cast<GuiThreadCall*>(event)->Run();
        return true;
    }
};

// False when there is no application to run it. Work that never runs (the application went away
// first) is destroyed with its event.
bool PostToGuiThread(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return false;
    static std::mutex mutex;
    static GuiThreadCalls* calls = nullptr;  // for the process's life
    std::unique_lock<std::mutex> lock(mutex);
    if (calls == nullptr) {
        calls = new GuiThreadCalls;
        calls->moveToThread(app->thread());
    }
    lock.unlock();
    auto* call = new GuiThreadCall(std::move(work));
    HandOffSent(call);
    QCoreApplication::postEvent(calls, call);
    return true;
}

void PostClose(const QPointer<Win32Dialog>& window) {
    PostToGuiThread([window] {
        if (window)
            window->RequestClose();
    });
}

DialogAnswer RunHere(const DialogRequest& request, const OpenedHandler& opened) {
    std::unique_ptr<Win32Dialog> window = CreateDialogWindow(request);
    if (!window)
        return DialogAnswer::Failure();
    if (opened)
        opened([target = QPointer<Win32Dialog>(window.get())] { PostClose(target); });
    window->DoModal();
    return window->TakeAnswer();
}

// A dialog started on the GUI thread for a caller that waits on another thread. It can be closed
// before the GUI thread got round to making its window (the GUI thread may be busy, even waiting
// for the closer): the window is then never made, and the caller is answered at once. The caller
// may also give up on a GUI thread that does not take the dialog up: then it is never started.
class PendingDialog {
public:
    // On the GUI thread, before anything else: false when the caller has given up or the dialog
    // was closed, and nothing is to be done.
    bool TakeUp() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_answered)
            return false;
        m_takenUp = true;
        m_changed.notify_all();
        return true;
    }

    // From the caller: waits until the GUI thread has taken the dialog up (true) or the dialog was
    // closed. False, with the dialog given up so that the GUI thread will leave it alone, when
    // neither happened within `pickup`.
    bool AwaitTakeUp(std::chrono::milliseconds pickup) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_changed.wait_for(lock, pickup, [this] { return m_takenUp || m_answered; }))
            return true;
        m_answered = true;
        return false;
    }

    // On the GUI thread: false when the dialog was closed before its window could be made.
    bool Attach(Win32Dialog* window) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_answered)
            return false;
        m_window = window;
        m_attached = true;
        return true;
    }

    void Answer(const DialogAnswer& answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_answered) {
            m_answered = true;
            m_answer = answer;
            m_changed.notify_all();
        }
    }

    // From any thread.
    void Close() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_answered)
            return;
        if (!m_attached) {
            // The window does not exist yet: it never will, and the dialog counts as closed.
            m_answered = true;
            m_changed.notify_all();
            return;
        }
        QPointer<Win32Dialog> window = m_window;
        lock.unlock();
        PostClose(window);
    }

    DialogAnswer Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_answered; });
        return m_answer;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_answered = false;
    bool m_takenUp = false;
    bool m_attached = false;
    DialogAnswer m_answer;  // no window until a window answers
    QPointer<Win32Dialog> m_window;
};

// Answers the caller when the posted start is dropped without having run (the application went
// away first).
struct AnswerIfDropped {
    explicit AnswerIfDropped(std::shared_ptr<PendingDialog> dialog) : pending(std::move(dialog)) {}
    ~AnswerIfDropped() {
        if (!ran)
            pending->Answer(DialogAnswer::NoWindow());
    }
    std::shared_ptr<PendingDialog> pending;
    bool ran = false;
};

// The close handler handed out before it is known where the window will live: it reaches the
// window on the GUI thread, or the helper's, and a close that comes before either is kept.
class CloseRelay {
public:
    void Close() {
        CloseHandler target;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
            target = m_target;
        }
        if (target)
            target();
    }

    // False (and `target` not kept) when the close has come already.
    bool Retarget(CloseHandler target) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return false;
        m_target = std::move(target);
        return true;
    }

private:
    std::mutex m_mutex;
    bool m_closed = false;
    CloseHandler m_target;
};

void StartOnGuiThread(const DialogRequest& request, const std::shared_ptr<PendingDialog>& pending) {
    if (!pending->TakeUp())
        return;
    try {
        std::unique_ptr<Win32Dialog> made = CreateDialogWindow(request);
        if (!made) {
            pending->Answer(DialogAnswer::Failure());
            return;
        }
        Win32Dialog* window = made.release();
        if (!pending->Attach(window)) {
            delete window;
            return;
        }
        QObject::connect(window, &Win32Dialog::dialogEnded, window, [window, pending] {
            pending->Answer(window->TakeAnswer());
            window->deleteLater();
        });
        // Quitting the application leaves no one to answer: the dialog counts as dismissed.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &Win32Dialog::RequestClose);
        window->ShowDialog();
    } catch (...) {
        pending->Answer(DialogAnswer::Failure());
    }
}

}  // namespace

bool HasWidgetApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

DialogAnswer RunDialogOnGuiThread(const DialogRequest& request, const OpenedHandler& opened,
                                  std::chrono::milliseconds pickup) {
    if (OnGuiThread())
        return RunHere(request, opened);

    auto pending = std::make_shared<PendingDialog>();
    auto relay = std::make_shared<CloseRelay>();
    relay->Retarget([pending] { pending->Close(); });
    // Closable from now on, also while the GUI thread has not made the window yet.
    if (opened)
        opened([relay] { relay->Close(); });
    // aboutToQuit ends a window already shown; a start that never runs answers when dropped.
    auto start = std::make_shared<AnswerIfDropped>(pending);
    const bool posted = PostToGuiThread([request, start] {
        start->ran = true;
        StartOnGuiThread(request, start->pending);
    });
    start.reset();
    if (!posted)
        return DialogAnswer::Failure();
    if (pending->AwaitTakeUp(pickup))
        return pending->Wait();

    DlgLog(DlgLogLevel::Warning, "  --> the GUI thread did not take the dialog up: the helper program shows it");
    if (!relay->Retarget({}))
        return DialogAnswer::NoWindow();  // closed meanwhile
    return RunDialogInHelper(request, [relay](CloseHandler close) {
        if (!relay->Retarget(close))
            close();
    });
}

}  // namespace Velna::Dlg
