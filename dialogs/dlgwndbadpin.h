// The wrong-PIN notice: Retry or Cancel while tries are left, OK once the PIN is blocked.
#pragma once

#include "dialogs/win32dialog.h"

class dlgWndBadPIN : public Win32Dialog {
    Q_OBJECT

public:
    explicit dlgWndBadPIN(const Velna::Dlg::DialogRequest& request);

    QStringList PaintedTexts() const override { return {m_firstLine}; }

protected:
    void PaintClient(QPainter& painter) override;

private:
    QString m_firstLine;
};
