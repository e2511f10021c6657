/*
 * Paints three texts in a window without buttons: a name line in the large font, then the message
 * and a note in the normal one. The constructor copies the texts from the request before the
 * window is created, and PaintClient places them.
 */
#include "dialogs/dlgwndpinpadinfo.h"

#include <QPainter>

using namespace Velna::Dlg;

namespace {
constexpr int kClientHeight = 280;
}  // namespace

dlgWndPinpadInfo::dlgWndPinpadInfo(const DialogRequest& request)
    : Win32Dialog("dlgWndPinpadInfo", LOG_DESTROY | LOG_CLOSE),
      m_nameLine(QString::fromStdWString(request.nameLine)),
      m_message(QString::fromStdWString(request.message)),
      m_note(QString::fromWCharArray(DlgText(TXT_PINPAD_CAN_BE_DISABLED, request.language))) {
    m_destroyLogName = "dlgWndModal";
    CreateWnd(QString::fromStdWString(request.title), kClientHeight, request.parentWindow);
}

void dlgWndPinpadInfo::PaintClient(QPainter& painter) {
    const int right = kClientWidth, bottom = ClientHeight();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    painter.setFont(LargeFont());
    painter.drawText(QRect(QPoint(20, 32), QPoint(right - 8 - 1, 128 - 1)), flags, m_nameLine);
    painter.setFont(NormalFont());
    painter.drawText(QRect(QPoint(20, 60), QPoint(right - 20 - 1, bottom - 60 - 1)), flags, m_message);
    // The note has the bottom 60 pixels to itself, since the message area ends just above: at
    // height 280 they meet at 220.
    painter.drawText(QRect(QPoint(20, bottom - 60), QPoint(right - 20 - 1, bottom - 1)), flags, m_note);
}
