/*
 * Shows a window with one PIN entry and carries what is typed there to the caller. Each edit
 * switches OK on or off by length. OK copies the text into m_pin, clears the entry and ends the
 * dialog; TakeAnswer then hands m_pin over and wipes it. Cancel ends the dialog without reading
 * the entry.
 */
#include "dialogs/dlgwndaskpin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "dialogs/pinentry.h"

using namespace Velna::Dlg;

namespace {
constexpr int kClientHeight = 280;
}  // namespace

dlgWndAskPIN::dlgWndAskPIN(const DialogRequest& request)
    : Win32Dialog("dlgWndAskPIN", LOG_DESTROY | LOG_SIZE | LOG_ACTIVATE | LOG_SETFOCUS | LOG_KILLFOCUS | LOG_CLOSE |
                                      LOG_NCACTIVATE | LOG_PAINT),
      m_prompt(QString::fromStdWString(request.prompt)) {
    CreateWnd(QString::fromStdWString(request.title), kClientHeight, request.parentWindow);
    const int right = kClientWidth, bottom = kClientHeight;
    m_ok = MakeButton(QString::fromWCharArray(DlgText(TXT_BUTTON_OK, request.language)), "okButton", right - 200,
                      bottom - 65, 82, 24);
    QPushButton* cancel = MakeButton(QString::fromWCharArray(DlgText(TXT_BUTTON_CANCEL, request.language)),
                                     "cancelButton", right - 110, bottom - 65, 82, 24);
    m_entry = MakePinEntry(Client(), "pinEntry", request.digitsOnly1, right - 190, bottom - 130, 160, 26);
    m_entry->setFont(NormalFont());
    MakeLabel(QString::fromStdWString(request.pinName), 55, bottom - 130, 170, 26)->setObjectName("pinLabel");

    // textChanged fires only on a change, so the state for a still empty entry has to be set here.
    m_ok->setEnabled(false);
    m_ok->setDefault(true);
    setTabOrder(m_ok, cancel);
    setTabOrder(cancel, m_entry);
    m_entry->setFocus();

    connect(m_entry, &QLineEdit::textChanged, this, &dlgWndAskPIN::OnEntryChanged);
    connect(m_ok, &QPushButton::clicked, this, &dlgWndAskPIN::OnOk);
    connect(cancel, &QPushButton::clicked, this, [this] { EndDialog(RESULT_CANCEL); });
}

dlgWndAskPIN::~dlgWndAskPIN() {
    // Also what was typed before a cancel.
    ClearPinEntry(m_entry);
}

void dlgWndAskPIN::OnEntryChanged() { m_ok->setEnabled(m_entry->text().size() >= kPinMinLength); }

void dlgWndAskPIN::OnOk() {
    if (!m_ok->isEnabled())
        return;
    // When the entry cannot be read the dialog stays open with its text in place, and the user can
    // correct it or cancel.
    if (!ReadPinEntry(m_entry, m_pin))
        return;
    ClearPinEntry(m_entry);
    EndDialog(RESULT_OK);
}

DialogAnswer dlgWndAskPIN::TakeAnswer() {
    DialogAnswer answer = Win32Dialog::TakeAnswer();
    answer.pin1 = m_pin;
    // The answer has its own copy by now, so a second call would hand out a wiped PIN.
    m_pin.Wipe();
    return answer;
}

void dlgWndAskPIN::PaintClient(QPainter& painter) {
    painter.setFont(LargeFont());
    // Position and size, not two corners: 55 + (kClientWidth - 75) leaves a right margin of 20.
    const QRect area(55, 20, kClientWidth - 20 - 55, ClientHeight() - 20);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_prompt);
}
