/*
 * Asks for a new PIN twice and, unless the request says noPuk, for the current PIN or PUK as well.
 * Edits in any entry decide whether OK is enabled. OK first compares the two new PINs: a
 * difference keeps the window open and paints an error line, a match moves the entries into m_pin1
 * and m_pin2 and ends the dialog. TakeAnswer then passes both buffers on and wipes them.
 */
#include "dialogs/dlgwndaskpins.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "dialogs/pinentry.h"

using namespace Velna::Dlg;

namespace {
constexpr int kClientHeight = 263;
}  // namespace

dlgWndAskPINs::dlgWndAskPINs(const DialogRequest& request)
    : Win32Dialog("dlgWndAskPINs", LOG_DESTROY | LOG_ACTIVATE | LOG_CLOSE | LOG_NCACTIVATE | LOG_SIZE),
      m_prompt(QString::fromStdWString(request.prompt)),
      m_mismatchText(QString::fromWCharArray(DlgText(TXT_NEW_PINS_DIFFER, request.language))),
      m_noPuk(request.noPuk) {
    const DlgLanguage language = request.language;
    CreateWnd(QString::fromStdWString(request.title), kClientHeight, request.parentWindow);
    const int right = kClientWidth, bottom = kClientHeight;
    m_ok = MakeButton(QString::fromWCharArray(DlgText(TXT_BUTTON_OK, language)), "okButton", right - 180, bottom - 40,
                      72, 24);
    QPushButton* cancel = MakeButton(QString::fromWCharArray(DlgText(TXT_BUTTON_CANCEL, language)), "cancelButton",
                                     right - 100, bottom - 40, 72, 24);
    // With noPuk the entry is not made and m_first stays null, which the code below and the other
    // methods have to allow for.
    if (!m_noPuk) {
        m_first = MakePinEntry(Client(), "firstEntry", request.digitsOnly1, right / 2 + 20, bottom - 150, 160, 26);
        m_first->setFont(NormalFont());
    }
    m_newPin = MakePinEntry(Client(), "newPinEntry", request.digitsOnly2, right / 2 + 20, bottom - 120, 160, 26);
    // Takes the same digitsOnly2 as the new PIN, so that both entries are made under one rule and
    // can hold the same text.
    m_confirmation =
        MakePinEntry(Client(), "confirmationEntry", request.digitsOnly2, right / 2 + 20, bottom - 90, 160, 26);
    m_newPin->setFont(NormalFont());
    m_confirmation->setFont(NormalFont());
    if (!m_noPuk)
        MakeLabel(QString::fromWCharArray(DlgText(request.unblockMode ? TXT_PUK : TXT_CURRENT_PIN, language)), 55,
                  bottom - 146, right / 2 - 120, 22)
            ->setObjectName("firstLabel");
    MakeLabel(QString::fromWCharArray(DlgText(TXT_NEW_PIN, language)), 55, bottom - 116, right / 2 - 100, 22)
        ->setObjectName("newPinLabel");
    MakeLabel(QString::fromWCharArray(DlgText(TXT_CONFIRM_NEW_PIN, language)), 55, bottom - 86, right / 2 - 40, 22)
        ->setObjectName("confirmationLabel");

    m_ok->setEnabled(false);
    m_ok->setDefault(true);
    setTabOrder(m_ok, cancel);
    QWidget* previous = cancel;
    // Chains the entries that exist behind Cancel. Without m_first, previous is still Cancel when
    // m_newPin comes up, so the chain has no gap.
    for (QLineEdit* entry : {m_first, m_newPin, m_confirmation}) {
        if (entry == nullptr)
            continue;
        setTabOrder(previous, entry);
        previous = entry;
        connect(entry, &QLineEdit::textChanged, this, &dlgWndAskPINs::OnEntryChanged);
    }
    (m_first != nullptr ? m_first : m_newPin)->setFocus();

    connect(m_ok, &QPushButton::clicked, this, &dlgWndAskPINs::OnOk);
    connect(cancel, &QPushButton::clicked, this, [this] { EndDialog(RESULT_CANCEL); });
}

dlgWndAskPINs::~dlgWndAskPINs() { ClearEntries(); }

// Serves both ends of the window's life: OnOk once the PINs are read, and the destructor, which
// also covers a cancel or a dismissal.
void dlgWndAskPINs::ClearEntries() {
    for (QLineEdit* entry : {m_first, m_newPin, m_confirmation})
        if (entry != nullptr)
            ClearPinEntry(entry);
}

void dlgWndAskPINs::OnEntryChanged() {
    // m_noPuk is tested first because m_first is null then; the short circuit keeps it from being
    // dereferenced.
    const bool firstLongEnough = m_noPuk || m_first->text().size() >= kPinMinLength;
    m_ok->setEnabled(firstLongEnough && m_newPin->text().size() >= kPinMinLength &&
                     m_confirmation->text().size() >= kPinMinLength);
}

void dlgWndAskPINs::OnOk() {
    if (!m_ok->isEnabled())
        return;
    // Compared before anything is read into the buffers, so a mismatch leaves them untouched and
    // the typed text in place for correction.
    if (!SameEntries(m_newPin, m_confirmation)) {
        m_errorShown = true;
        // repaint draws at once, where update would wait for the event loop. m_errorShown is not
        // reset, so the line stays through later edits.
        Client()->repaint();
        return;
    }
    if ((m_first != nullptr && !ReadPinEntry(m_first, m_pin1)) || !ReadPinEntry(m_newPin, m_pin2))
        return;
    ClearEntries();
    EndDialog(RESULT_OK);
}

DialogAnswer dlgWndAskPINs::TakeAnswer() {
    DialogAnswer answer = Win32Dialog::TakeAnswer();
    // With m_noPuk nothing ever fills m_pin1, so pin1 carries no typed text.
    answer.pin1 = m_pin1;
    answer.pin2 = m_pin2;
    m_pin1.Wipe();
    m_pin2.Wipe();
    return answer;
}

void dlgWndAskPINs::PaintClient(QPainter& painter) {
    const int bottom = ClientHeight();
    painter.setFont(LargeFont());
    // QRect takes its second corner as inclusive, hence the extra - 1 on each coordinate.
    painter.drawText(QRect(QPoint(55, 20), QPoint(kClientWidth - 20 - 1, bottom - 60 - 1)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_prompt);
    if (m_errorShown) {
        painter.setFont(NormalFont());
        painter.setPen(kErrorColour);
        painter.drawText(QRect(QPoint(10, bottom - 66), QPoint(kClientWidth - 1, bottom - 36 - 1)),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_mismatchText);
    }
}
