/*
 * Tells the user that a PIN was wrong and turns the button pressed into the dialog's result. The
 * number of tries left picks the buttons once, in the constructor. The first line is painted in
 * the large font, while the second is a label laid over the client area.
 */
#include "dialogs/dlgwndbadpin.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace Velna::Dlg;

namespace {
constexpr int kClientHeight = 280;
}  // namespace

dlgWndBadPIN::dlgWndBadPIN(const DialogRequest& request)
    : Win32Dialog("dlgWndBadPIN", LOG_DESTROY | LOG_SIZE | LOG_KILLFOCUS | LOG_CLOSE | LOG_NCACTIVATE),
      m_firstLine(QString::fromStdWString(request.firstLine)) {
    const DlgLanguage language = request.language;
    CreateWnd(QString::fromStdWString(request.title), kClientHeight, request.parentWindow);
    const int right = kClientWidth, bottom = kClientHeight;
    // One try left still offers Retry and Cancel. At 0 there is nothing to retry, so a single OK
    // only acknowledges the notice, and RESULT_RETRY cannot come from a button.
    if (request.triesLeft > 0) {
        QPushButton* retry = MakeButton(QString::fromWCharArray(DlgText(TXT_BUTTON_RETRY, language)), "retryButton",
                                        right - 180, bottom - 65, 72, 24);
        QPushButton* cancel = MakeButton(QString::fromWCharArray(DlgText(TXT_BUTTON_CANCEL, language)), "cancelButton",
                                         right - 100, bottom - 65, 72, 24);
        setTabOrder(retry, cancel);
        retry->setFocus();
        connect(retry, &QPushButton::clicked, this, [this] { EndDialog(RESULT_RETRY); });
        connect(cancel, &QPushButton::clicked, this, [this] { EndDialog(RESULT_CANCEL); });
    } else {
        QPushButton* ok = MakeButton(QString::fromWCharArray(DlgText(TXT_BUTTON_OK, language)), "okButton", right - 100,
                                     bottom - 65, 72, 24);
        ok->setFocus();
        connect(ok, &QPushButton::clicked, this, [this] { EndDialog(RESULT_OK); });
    }
    // Spans the full client width so that AlignHCenter centres it in the window; its top is at 280
    // / 2 = 140.
    QLabel* second = MakeLabel(QString::fromStdWString(request.secondLine), 0, bottom / 2, right, 22);
    second->setObjectName("secondLine");
    second->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void dlgWndBadPIN::PaintClient(QPainter& painter) {
    painter.setFont(LargeFont());
    // The second corner is inclusive: the area ends 20 pixels from the right edge and 60 from the
    // bottom.
    painter.drawText(QRect(QPoint(20, 32), QPoint(kClientWidth - 20 - 1, ClientHeight() - 60 - 1)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_firstLine);
}
