// Reading and wiping the entry boxes of the PIN windows.
#pragma once

#include <QLineEdit>

#include "dialogs/pinbuffer.h"

namespace Velna::Dlg {

// A masked entry box of at most 8 characters, digits only when asked.
QLineEdit* MakePinEntry(QWidget* parent, const char* name, bool digitsOnly, int x, int y, int width, int height);

// Copies the entry into `pin`; false when it does not fit.
bool ReadPinEntry(const QLineEdit* entry, PinBuffer& pin);

// Empties the box and wipes the characters it held. (The box's undo history keeps single
// characters that cannot be reached from outside; they go with the box.)
void ClearPinEntry(QLineEdit* entry);

// Exactly equal texts, character by character (no locale collation: two entries that a collation
// counts as equal are still two different PINs).
bool SameEntries(const QLineEdit* first, const QLineEdit* second);

}  // namespace Velna::Dlg
