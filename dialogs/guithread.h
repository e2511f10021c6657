// Whether the calling thread is the GUI thread of this process's Qt application: the thread that
// may show windows, and that must never wait for the card. Header only: the desktop program and
// the in-process windows' library (which the dialogs' library opens at run time) both ask it.
#pragma once

#include <QCoreApplication>
#include <QThread>

namespace Velna::Dlg {

inline bool OnGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace Velna::Dlg
