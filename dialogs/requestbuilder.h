// Turns the arguments of a dialog function into the request for its window, in a given language.
// Nothing means the arguments are refused (DLG_BAD_PARAM). The parent window is the caller's to set.
#pragma once

#include <optional>

#include "dialogs/dialogrequest.h"
#include "dialogs/dialogs.h"

namespace Velna::Dlg {

std::optional<DialogRequest> AskPinRequest(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName,
                                           DlgPinInfo pinInfo, DlgLanguage language);

std::optional<DialogRequest> AskPinsRequest(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName,
                                            DlgPinInfo pin1Info, DlgPinInfo pin2Info, DlgLanguage language);

// `settingAtLoad`: the language setting as the library read it when it was loaded.
std::optional<DialogRequest> BadPinRequest(DlgPinUsage usage, const wchar_t* pinName, uint32_t triesLeft,
                                           DlgLanguage language, const std::wstring& settingAtLoad);

std::optional<DialogRequest> PinpadInfoRequest(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName,
                                               const wchar_t* message, DlgLanguage language);

}  // namespace Velna::Dlg
