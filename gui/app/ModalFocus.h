#pragma once
// A modal pop-up or dialog keeps the keyboard focus for as long as it is open. A page behind it
// moves the focus into itself when its data arrive (a reading that a card event started ends while
// that event's report is open); the keys would then go to the page under the pop-up, out of reach
// of the pop-up's Return, Enter and Escape. The focus goes back to the pop-up right away. The page's
// focus scope (the page loader) keeps the place the page chose, where the focus goes when the
// pop-up closes.
#include <QObject>

class QQuickWindow;

class ModalFocus : public QObject {
public:
    // Watches the window's focus for as long as both live.
    explicit ModalFocus(QQuickWindow* window);

private:
    void keepInTopModal();

    QQuickWindow* m_window;
};
