#pragma once
// Return and Enter press the button that has the keyboard focus, as Space does: Qt Quick's buttons
// (check boxes, switches, radio buttons and tabs alike) take only Space, while a person presses a
// focused button with whichever of the three is at hand.
#include <QObject>
#include <QPointer>

class QQuickWindow;

class ButtonKeys : public QObject {
public:
    // Watches the window's keys for as long as both live.
    explicit ButtonKeys(QQuickWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QQuickWindow* m_window;
    // The button that took a Return or Enter as Space, until the key's release.
    QPointer<QObject> m_pressed;
};
