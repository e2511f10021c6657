// The parent of the card layer's PIN dialogs: the program's own top-level window.
//
// The window id is taken on the GUI thread whenever the focus window changes and kept, so that a
// PIN worker on a pool thread can hand it to the dialogs without touching a window.
#include "gapi/GAPI.h"

#include "dialogs/dialogs.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

// The visible top-level window of the program that is no dialog or pop-up of its own.
QWindow* ProgramWindow() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr)
        return nullptr;
    QWindow* focus = QGuiApplication::focusWindow();
    if (focus != nullptr && focus->transientParent() == nullptr && focus->type() == Qt::Window)
        return focus;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        if (window->isVisible() && window->transientParent() == nullptr && window->type() == Qt::Window)
            return window;
    }
    return nullptr;
}

}  // namespace

void GAPI::watchTopLevelWindow() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (QWindow* window = ProgramWindow())
            m_dialogParent.store(static_cast<uintptr_t>(window->winId()));
    });
}

void GAPI::setAppAsDlgParent() {
    if (QWindow* window = ProgramWindow())
        m_dialogParent.store(static_cast<uintptr_t>(window->winId()));
    parentPinDialogs();
}

void GAPI::parentPinDialogs() { Velna::SetApplicationWindow(m_dialogParent.load()); }
