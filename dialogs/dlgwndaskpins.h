// The window that asks for the current PIN or the PUK and a new PIN typed twice.
#pragma once

#include "dialogs/win32dialog.h"

class QLineEdit;
class QPushButton;

class dlgWndAskPINs : public Win32Dialog {
    Q_OBJECT

public:
    explicit dlgWndAskPINs(const Velna::Dlg::DialogRequest& request);
    ~dlgWndAskPINs() override;

    Velna::Dlg::DialogAnswer TakeAnswer() override;

    // Whether the new PIN and its confirmation differed at an OK (shown until the window goes).
    bool ShowsMismatch() const { return m_errorShown; }

    QStringList PaintedTexts() const override {
        return m_errorShown ? QStringList{m_prompt, m_mismatchText} : QStringList{m_prompt};
    }

protected:
    void PaintClient(QPainter& painter) override;

private:
    void OnEntryChanged();
    void OnOk();
    void ClearEntries();

    QString m_prompt;
    QString m_mismatchText;
    bool m_noPuk;
    bool m_errorShown = false;
    QPushButton* m_ok;
    QLineEdit* m_first = nullptr;  // absent without a PUK
    QLineEdit* m_newPin;
    QLineEdit* m_confirmation;
    Velna::Dlg::PinBuffer m_pin1;
    Velna::Dlg::PinBuffer m_pin2;
};
