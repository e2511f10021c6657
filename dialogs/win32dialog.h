// The base of every dialog window: a fixed-size, frameless, always-on-top window with a white
// client area of 420 pixels' width, centred on the application window (which it blocks while it is
// shown) or on the screen. It ends once, with a result, and then hides.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QWindow>
#include <cstdint>

#include "dialogs/dialogrequest.h"

class QPainter;

class Win32Dialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 420;

    ~Win32Dialog() override;

    // Shows the window and waits, running the events of the calling (GUI) thread, until it ends.
    // False when the result is cancel.
    bool DoModal();

    // Shows the window without waiting; dialogEnded says when it is over.
    void ShowDialog();

    // Ends the dialog from outside as if the user had dismissed it.
    virtual void RequestClose();

    bool HasEnded() const { return m_ended; }
    int32_t DialogResult() const { return m_result; }

    // The result and, for the PIN windows, the entries; the entries are wiped from the window.
    virtual Velna::Dlg::DialogAnswer TakeAnswer();

    // The texts that the window paints itself, top to bottom (its controls carry their own).
    virtual QStringList PaintedTexts() const = 0;

signals:
    void dialogEnded();

protected:
    // Colours of the texts, of the buttons and of the mismatch error.
    static const QColor kTextColour;
    static const QColor kButtonColour;
    static const QColor kErrorColour;

    Win32Dialog(const char* className, unsigned loggedEvents);

    // Sizes and places the window; `parentWindow` is the native id of the window to centre on and
    // block (0 for none). False when the window exists already.
    bool CreateWnd(const QString& title, int clientHeight, uint64_t parentWindow);

    // The widget that holds the controls; (0, 0) is the client area's top left corner.
    QWidget* Client() const { return m_client; }
    int ClientHeight() const { return m_clientHeight; }

    // The built-in font at this size.
    QFont loadFontFromResource(int points, bool bold);
    QFont LargeFont() { return loadFontFromResource(12, true); }
    QFont NormalFont() { return loadFontFromResource(10, false); }

    // Draws the texts that the window paints itself (not its controls).
    virtual void PaintClient(QPainter& painter) = 0;

    // The result when the user closes or minimises the window through the window manager.
    virtual int32_t DismissedResult() const { return Velna::Dlg::RESULT_CANCEL; }

    // Ends the dialog with this result: the window hides and dialogEnded is sent, once.
    void EndDialog(int32_t result);

    // A flat push button with the dialogs' colours.
    QPushButton* MakeButton(const QString& text, const char* name, int x, int y, int width, int height);
    // A static text in the text colour.
    class QLabel* MakeLabel(const QString& text, int x, int y, int width, int height);

    // Events that a window logs, named as its callers know them.
    enum LoggedEvent : unsigned {
        LOG_DESTROY = 1 << 0,
        LOG_SIZE = 1 << 1,
        LOG_ACTIVATE = 1 << 2,
        LOG_SETFOCUS = 1 << 3,
        LOG_KILLFOCUS = 1 << 4,
        LOG_CLOSE = 1 << 5,
        LOG_NCACTIVATE = 1 << 6,
        LOG_PAINT = 1 << 7,
    };
    // The class name in the destruction log line (the PIN-pad prompt logs another one).
    const char* m_destroyLogName;

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;
    void paintEvent(QPaintEvent* event) override;

private:
    class ClientArea;
    friend class ClientArea;

    void LogEvent(const char* message, unsigned wParam, unsigned lParam) const;
    QWindow* FindParentWindow(uint64_t parentWindow);
    void CentreOn(QWindow* parentWindow);

    const char* m_className;
    unsigned m_loggedEvents;
    QWidget* m_client = nullptr;
    int m_clientHeight = 0;
    bool m_created = false;
    bool m_ended = false;
    int32_t m_result = Velna::Dlg::RESULT_CANCEL;
    QPointer<QWindow> m_foreignParent;  // owned when the parent belongs to another process
};
