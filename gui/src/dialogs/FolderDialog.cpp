#include "dialogs/FolderDialog.h"

#include <QFileDialog>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

namespace {

// The window of the interface item the dialog was declared in.
QWindow* InterfaceWindow(QObject* object) {
    for (; object != nullptr; object = object->parent()) {
        if (auto* item = qobject_cast<QQuickItem*>(object))
            return item->window();
        if (auto* window = qobject_cast<QWindow*>(object))
            return window;
    }
    return nullptr;
}

}  // namespace

FolderDialog::FolderDialog(QObject* parent) : QObject(parent) {}

FolderDialog::~FolderDialog() {
    // The dialog goes with this object and reports nothing to it any more.
    if (m_dialog)
        m_dialog->disconnect(this);
}

void FolderDialog::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    if (m_dialog)
        m_dialog->setWindowTitle(title);
    emit titleChanged();
}

void FolderDialog::setFolder(const QUrl& folder) {
    if (folder == m_folder)
        return;
    m_folder = folder;
    emit folderChanged();
}

bool FolderDialog::isVisible() const { return m_dialog && m_dialog->isVisible(); }

void FolderDialog::open() {
    if (!m_dialog) {
        m_dialog = std::make_unique<QFileDialog>();
        m_dialog->setFileMode(QFileDialog::Directory);
        m_dialog->setOption(QFileDialog::ShowDirsOnly, true);
        connect(m_dialog.get(), &QDialog::finished, this, &FolderDialog::onFinished);
    }
    m_dialog->setWindowTitle(m_title);
    // Inside the folder, not beside it with its name selected.
    m_dialog->setDirectoryUrl(m_folder);
    m_dialog->winId();
    if (QWindow* handle = m_dialog->windowHandle())
        handle->setTransientParent(InterfaceWindow(parent()));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->show();
    emit visibleChanged();
}

void FolderDialog::close() {
    if (m_dialog && m_dialog->isVisible())
        m_dialog->reject();
}

void FolderDialog::onFinished(int result) {
    emit visibleChanged();
    if (result != QDialog::Accepted) {
        emit rejected();
        return;
    }
    // What the person chose; the folder being browsed when nothing in it was.
    const QList<QUrl> chosen = m_dialog->selectedUrls();
    m_selectedFolder = chosen.isEmpty() ? m_dialog->directoryUrl() : chosen.first();
    emit selectedFolderChanged();
    emit accepted();
}
