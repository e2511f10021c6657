// The window that asks for one PIN (or PUK).
#pragma once

#include "dialogs/win32dialog.h"

class QLineEdit;
class QPushButton;

class dlgWndAskPIN : public Win32Dialog {
    Q_OBJECT

public:
    explicit dlgWndAskPIN(const Velna::Dlg::DialogRequest& request);
    ~dlgWndAskPIN() override;

    Velna::Dlg::DialogAnswer TakeAnswer() override;

    // PaintClient draws the prompt itself, with no label that holds it, so its text is reported
    // here.
    QStringList PaintedTexts() const override { return {m_prompt}; }

protected:
    void PaintClient(QPainter& painter) override;

private:
    void OnEntryChanged();
    void OnOk();

    QString m_prompt;
    QPushButton* m_ok;
    QLineEdit* m_entry;
    // Filled by OnOk from the entry, copied out and wiped by TakeAnswer.
    Velna::Dlg::PinBuffer m_pin;
};
