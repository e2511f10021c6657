#include "dialogs/pinentry.h"

#include <QRegularExpressionValidator>
#include <vector>

namespace Velna::Dlg {
namespace {

// Overwrites the characters when this is the last reference to them, then lets them go.
void WipeString(QString& text) {
    if (!text.isEmpty() && text.isDetached())
        text.fill(QChar(u'\0'));
    text.clear();
}

}  // namespace

QLineEdit* MakePinEntry(QWidget* parent, const char* name, bool digitsOnly, int x, int y, int width, int height) {
    auto* entry = new QLineEdit(parent);
    entry->setObjectName(QString::fromLatin1(name));
    entry->setGeometry(x, y, width, height);
    entry->setEchoMode(QLineEdit::Password);
    entry->setMaxLength(kPinMaxLength);
    entry->setContextMenuPolicy(Qt::NoContextMenu);
    if (digitsOnly)
        entry->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), entry));
    return entry;
}

bool ReadPinEntry(const QLineEdit* entry, PinBuffer& pin) {
    QString text = entry->text();
    std::vector<wchar_t> chars(static_cast<size_t>(text.size()) + 1, L'\0');
    const int length = text.toWCharArray(chars.data());
    const bool fits = pin.Assign(chars.data(), static_cast<size_t>(length));
    WipeMemory(chars.data(), chars.size() * sizeof(wchar_t));
    WipeString(text);
    return fits;
}

void ClearPinEntry(QLineEdit* entry) {
    // Once the box has let go of its text, this copy is the last one and wipes the box's own buffer.
    QString text = entry->text();
    entry->clear();
    WipeString(text);
}

bool SameEntries(const QLineEdit* first, const QLineEdit* second) {
    QString a = first->text();
    QString b = second->text();
    const bool same = a.compare(b, Qt::CaseSensitive) == 0;
    WipeString(a);
    WipeString(b);
    return same;
}

}  // namespace Velna::Dlg
