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

bool Within(const QQuickItem* item, const QQuickItem* area) { return item == area || area->isAncestorOf(item); }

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
    int top = -1;
    for (int i = 0; i < stack.size(); ++i) {
        const QObject* popup = PopupOf(stack.at(i));
        if (popup != nullptr && stack.at(i)->isVisible() && popup->property("modal").toBool() &&
            popup->property("opened").toBool())
            top = i;
    }
    if (top < 0)
        return;
    // The focus may be in the modal pop-up, or in one that opened over it (a list it drops down).
    for (int i = top; i < stack.size(); ++i) {
        if (PopupOf(stack.at(i)) != nullptr && stack.at(i)->isVisible() && Within(focused, stack.at(i)))
            return;
    }
    // Back to the pop-up's own focus (its focus scope remembers which of its controls had it).
    stack.at(top)->forceActiveFocus(Qt::PopupFocusReason);
}
