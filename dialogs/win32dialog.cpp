/*
 * Implements the shared life of a dialog window: creation, placement, painting, event logging and
 * a single ending. A derived class calls CreateWnd once and adds its controls to the client
 * widget, and the caller then uses DoModal to wait or ShowDialog to return at once. Closing,
 * minimising, Esc and RequestClose all lead to EndDialog, which keeps the first result, hides the
 * window and emits dialogEnded. The window object outlives its ending, so the result can still be
 * read afterwards.
 */
#include "dialogs/win32dialog.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "dialogs/dlgfont.h"
#include "dialogs/dlglog.h"
#include "dialogs/x11geometry.h"

using namespace Velna::Dlg;

const QColor Win32Dialog::kTextColour(60, 93, 188);
const QColor Win32Dialog::kButtonColour(214, 215, 215);
const QColor Win32Dialog::kErrorColour(255, 0, 0);

// The white client area; it paints what its window draws itself.
class Win32Dialog::ClientArea : public QWidget {
public:
    ClientArea(Win32Dialog* owner) : QWidget(owner), m_owner(owner) {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        // Child labels inherit this palette, which is how the ones from MakeLabel get the text
        // colour without setting it themselves.
        palette.setColor(QPalette::WindowText, kTextColour);
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_owner->m_loggedEvents & LOG_PAINT)
            DLG_DEBUG("Processing event WM_PAINT - Mapping mode: %d", 1);  // always text mode
        QPainter painter(this);
        painter.setPen(kTextColour);
        m_owner->PaintClient(painter);
    }

private:
    Win32Dialog* m_owner;
};

Win32Dialog::Win32Dialog(const char* className, unsigned loggedEvents)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_destroyLogName(className),
      m_className(className),
      m_loggedEvents(loggedEvents) {
    setObjectName(QString::fromLatin1(className));
    m_client = new ClientArea(this);
}

Win32Dialog::~Win32Dialog() {
    if (m_loggedEvents & LOG_DESTROY)
        DLG_DEBUG("  --> %s::ProcecEvent WM_DESTROY (wParam=%X, lParam=%X)", m_destroyLogName, 0u, 0u);
    // Only a wrapper made by fromWinId is ever stored here, so Qt windows found in this process
    // are left alone. The QPointer turns null if the wrapper has already been destroyed, and
    // deleting null does nothing.
    delete m_foreignParent.data();
}

bool Win32Dialog::CreateWnd(const QString& title, int clientHeight, uint64_t parentWindow) {
    if (m_created)
        return false;
    DLG_DEBUG("  --> Win32Dialog::CreateWnd (Parent=%llX)", static_cast<unsigned long long>(parentWindow));
    // Set before the rest of the work, so a second call returns false and leaves the size, title
    // and parent as they are.
    m_created = true;
    m_clientHeight = clientHeight;
    setWindowTitle(title);

    // A one-pixel border around the client area, as the window has no frame of its own.
    setFixedSize(kClientWidth + 2, clientHeight + 2);
    m_client->setGeometry(1, 1, kClientWidth, clientHeight);

    QWindow* parent = FindParentWindow(parentWindow);
    winId();  // the native window must exist to take a transient parent
    if (parent != nullptr) {
        windowHandle()->setTransientParent(parent);
        // Modality has to be set while the window is still hidden, as Qt applies it when the
        // window is shown. Without a parent the dialog blocks nothing.
        setWindowModality(Qt::WindowModal);
    }
    CentreOn(parent);
    return true;
}

QWindow* Win32Dialog::FindParentWindow(uint64_t parentWindow) {
    if (parentWindow == 0)
        return nullptr;
    // The handle() test skips windows that have no native window yet, since asking those for
    // winId() would create one.
    for (QWindow* window : QGuiApplication::allWindows())
        if (window != windowHandle() && window->handle() != nullptr && window->winId() == parentWindow)
            return window;
    // A window of another process, or of this one outside Qt.
    m_foreignParent = QWindow::fromWinId(static_cast<WId>(parentWindow));
    return m_foreignParent.data();
}

// A foreign parent is measured through ForeignWindowGeometry, one of our own through its frame. A
// missing or empty area falls back to the primary screen's available area, and with no screen at
// all to the dialog's own size, which puts it at (0, 0).
void Win32Dialog::CentreOn(QWindow* parent) {
    QRect area;
    if (parent != nullptr && parent == m_foreignParent.data())
        area = ForeignWindowGeometry(parent->winId()).value_or(QRect());
    else if (parent != nullptr)
        area = parent->frameGeometry();
    if (!area.isValid() || area.isEmpty()) {
        QScreen* screen = QGuiApplication::primaryScreen();
        area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, width(), height());
    }
    // For a parent of 800x600 at (100, 50) and a dialog of 422x202, x is 100 + 378 / 2 = 289 and y
    // is 50 + 398 / 2 = 249.
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

bool Win32Dialog::DoModal() {
    if (!m_ended) {
        QEventLoop loop;
        connect(this, &Win32Dialog::dialogEnded, &loop, &QEventLoop::quit);
        ShowDialog();
        // The dialog may end while it is being shown. The quit signal would then have come before
        // exec and been lost, and the loop would never return.
        if (!m_ended)
            loop.exec(QEventLoop::DialogExec);
    }
    return m_result != RESULT_CANCEL;
}

void Win32Dialog::ShowDialog() {
    show();
    raise();
    activateWindow();
}

void Win32Dialog::RequestClose() { EndDialog(DismissedResult()); }

// Carries only the result; until EndDialog has run, that is the initial RESULT_CANCEL.
DialogAnswer Win32Dialog::TakeAnswer() {
    DialogAnswer answer;
    answer.outcome = DialogAnswer::Outcome::Ended;
    answer.result = m_result;
    return answer;
}

void Win32Dialog::EndDialog(int32_t result) {
    if (m_ended)
        return;
    // The flag and the result are stored before hide() and the signal, so a nested call returns at
    // the top and receivers of dialogEnded already see the final result.
    m_ended = true;
    m_result = result;
    hide();
    emit dialogEnded();
}

QFont Win32Dialog::loadFontFromResource(int points, bool bold) {
    QString family;
    if (!DialogFontFamily(family)) {
        DlgLog(DlgLogLevel::Error, "  --> Win32Dialog::loadFontFromResource failed!");
        family = QString::fromLatin1(kDialogFontFallbackFamily);
    }
    QFont font(family, points, bold ? QFont::Bold : QFont::Normal);
    return font;
}

QPushButton* Win32Dialog::MakeButton(const QString& text, const char* name, int x, int y, int width, int height) {
    auto* button = new QPushButton(text, m_client);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, y, width, height);
    button->setFont(NormalFont());
    // The background and focus border repeat the values of kButtonColour and kTextColour as
    // literals, so a change of either colour has to be made here too.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: rgb(214, 215, 215); border: 1px solid "
                       "rgb(160, 160, 160); color: black; }"
                       "QPushButton:focus { border: 1px solid rgb(60, 93, 188); }"
                       "QPushButton:disabled { color: rgb(150, 150, 150); }"));
    return button;
}

QLabel* Win32Dialog::MakeLabel(const QString& text, int x, int y, int width, int height) {
    auto* label = new QLabel(text, m_client);
    label->setGeometry(x, y, width, height);
    label->setFont(NormalFont());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps Qt from detecting markup, so characters such as "<" appear as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void Win32Dialog::LogEvent(const char* message, unsigned wParam, unsigned lParam) const {
    DLG_DEBUG("  --> %s::ProcecEvent %s (wParam=%X, lParam=%X)", m_className, message, wParam, lParam);
}

// Only logs, under the names of the matching Windows messages, and then passes the event on to
// QDialog. One activation change can give up to three lines, depending on the bits in
// m_loggedEvents.
bool Win32Dialog::event(QEvent* event) {
    const bool active = event->type() == QEvent::WindowActivate;
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (m_loggedEvents & LOG_ACTIVATE)
            LogEvent("WM_ACTIVATE", active ? 1 : 0, 0);
        if (m_loggedEvents & LOG_NCACTIVATE)
            LogEvent("WM_NCACTIVATE", active ? 1 : 0, 0);
        if ((m_loggedEvents & LOG_SETFOCUS) && active)
            LogEvent("WM_SETFOCUS", 0, 0);
        if ((m_loggedEvents & LOG_KILLFOCUS) && !active)
            LogEvent("WM_KILLFOCUS", 0, 0);
        break;
    case QEvent::Resize:
        if (m_loggedEvents & LOG_SIZE)
            LogEvent("WM_SIZE", 0, 0);
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void Win32Dialog::closeEvent(QCloseEvent* event) {
    if (m_loggedEvents & LOG_CLOSE)
        LogEvent("WM_CLOSE", 0, 0);
    // The window never closes by itself: its owner destroys it once the dialog has ended.
    event->ignore();
    EndDialog(DismissedResult());
}

void Win32Dialog::changeEvent(QEvent* event) {
    // A minimised window might have no way back (frameless, and modal to its parent): minimising
    // dismisses the dialog.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        if (m_loggedEvents & LOG_SIZE)
            LogEvent("WM_SIZE", 1, 0);
        EndDialog(DismissedResult());
    }
    QDialog::changeEvent(event);
}

// Replaces QDialog's own handling so that Esc also goes through EndDialog. It gives RESULT_CANCEL
// even where a derived class overrides DismissedResult.
void Win32Dialog::reject() {
    // Esc, through QDialog's keyboard handling.
    EndDialog(RESULT_CANCEL);
}

void Win32Dialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QColor(100, 100, 100));
    // A one-pixel outline drawn by drawRect covers one pixel more than the given size, hence the
    // subtraction; it fills the border that CreateWnd leaves around the client area.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}
