// The prompt that tells the user to type the PIN on the reader's keypad. It has no controls; it
// ends when its owner closes it, or when the user closes it through the window manager.
#pragma once

#include "dialogs/win32dialog.h"

class dlgWndPinpadInfo : public Win32Dialog {
    Q_OBJECT

public:
    explicit dlgWndPinpadInfo(const Velna::Dlg::DialogRequest& request);

    QStringList PaintedTexts() const override { return {m_nameLine, m_message, m_note}; }

protected:
    void PaintClient(QPainter& painter) override;
    int32_t DismissedResult() const override { return Velna::Dlg::RESULT_OK; }
    // Esc does not dismiss the prompt.
    void reject() override {}

private:
    QString m_nameLine;
    QString m_message;
    QString m_note;
};
