#include "ModalFocus.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

// The pop-up whose item this is (the item that the pop-up shows in the window's overlay), or null.
QObject* PopupOf(const QQuickItem* item) {
    QObject* owner = item->parent();
    return owner != nullptr && owner->inherits("QQuickPopup") ? owner : nullptr;
}

}  // namespace

ModalFocus::ModalFocus(QQuickWindow* window) : QObject(window), m_window(window) {
    // Queued: the focus changes once the change under way has been told to every item, not inside it.
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &ModalFocus::keepInTopModal, Qt::QueuedConnection);
}

void ModalFocus::keepInTopModal() {
    QQuickItem* focused = m_window->activeFocusItem();
    // A window without the keyboard (a file dialog of its own in front) has no item with the focus.
    if (focused == nullptr)
        return;
    auto* overlay = qobject_cast<QQuickItem*>(m_window->property("overlay").value<QObject*>());
    if (overlay == nullptr)
        return;
    // The pop-ups' items in the order the overlay stacks them: by z, then in the order they came.
    QList<QQuickItem*> stack = overlay->childItems();
    std::stable_sort(stack.begin(), stack.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    QQuickItem* topModal = nullptr;
    for (QQuickItem* item : stack) {
        const QObject* popup = PopupOf(item);
        if (popup == nullptr || !item->isVisible())
            continue;
        // Focus in a pop-up stays there: a pop-up moves it among its own controls.
        if (item == focused || item->isAncestorOf(focused))
            return;
        if (popup->property("modal").toBool() && popup->property("opened").toBool())
            topModal = item;
    }
    // Back to the pop-up's own focus (its focus scope remembers which of its controls had it).
    if (topModal != nullptr)
        topModal->forceActiveFocus(Qt::PopupFocusReason);
}
