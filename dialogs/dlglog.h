// The dialogs' log lines, all in the "dialog" group. Logging never throws out of here: a dialog
// must answer even when its log cannot be written.
#pragma once

namespace Velna::Dlg {

enum class DlgLogLevel { Error, Warning, Debug };

void DlgLog(DlgLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace Velna::Dlg

// Debug lines, the level of nearly every line of the dialogs.
#define DLG_DEBUG(...) ::Velna::Dlg::DlgLog(::Velna::Dlg::DlgLogLevel::Debug, __VA_ARGS__)
