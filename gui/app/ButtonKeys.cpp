#include "ButtonKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

bool IsReturn(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

}  // namespace

ButtonKeys::ButtonKeys(QQuickWindow* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QObject::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!IsReturn(key) || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    QQuickItem* focused = m_window->activeFocusItem();
    if (event->type() == QEvent::KeyPress) {
        if (!focused || !focused->inherits("QQuickAbstractButton") || !focused->isEnabled())
            return QObject::eventFilter(watched, event);
        m_pressed = focused;
    } else if (!m_pressed || focused != m_pressed) {
        // The release of a Return that no button took as Space (or whose button lost the focus).
        m_pressed = nullptr;
        return QObject::eventFilter(watched, event);
    } else if (!key.isAutoRepeat()) {
        m_pressed = nullptr;
    }
    // The same key as Space, to the same item, so that the button's own handling (and the page's
    // Space handlers on it) do what they do for Space.
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key.isAutoRepeat(), key.count());
    QCoreApplication::sendEvent(m_window, &space);
    return true;
}
