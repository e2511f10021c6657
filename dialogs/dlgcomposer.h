// Builds every text a dialog shows from the caller's arguments: the PIN name, the prompts, the
// PIN-pad messages and the window titles. No window is involved, so all of it is testable alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dialogs/dialogs.h"
#include "dialogs/dlgtexts.h"

namespace Velna::Dlg {

// The authentication and signature PINs have fixed names; any other usage shows the caller's name,
// "PIN" when it is empty and "Unknown PIN" when there is none.
std::wstring PinName(DlgPinUsage usage, const wchar_t* callerName, DlgLanguage language);

// The prompt of the one-PIN window (verify or unblock without change).
std::wstring AskPinPrompt(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* callerName,
                          DlgLanguage language);

struct AskPinsSetup {
    std::wstring prompt;
    bool unblockMode = false;  // the first box is the PUK, not the current PIN
    bool noPuk = false;        // there is no first box
};

// The prompt and mode of the two-PIN window; nothing for an operation it does not handle.
std::optional<AskPinsSetup> AskPinsPrompt(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* callerName,
                                          DlgLanguage language);

struct PinpadTexts {
    std::wstring nameLine;
    std::wstring message;
};

// Nothing when the arguments are refused (an unknown PIN without a name, or no message for an
// unknown operation).
std::optional<PinpadTexts> PinpadPromptTexts(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* callerName,
                                             const wchar_t* callerMessage, DlgLanguage language);

struct BadPinTexts {
    std::wstring firstLine;
    std::wstring secondLine;
    std::wstring title;
};

// `pinName` as PinName gives it; `settingAtLoad` is the language setting read at library load.
BadPinTexts BadPinLines(const std::wstring& pinName, uint32_t triesLeft, DlgLanguage language,
                        const std::wstring& settingAtLoad);

std::wstring AskPinTitle(const std::wstring& prompt, const std::wstring& pinName, DlgLanguage language);
std::wstring AskPinsTitle(const std::wstring& prompt, bool unblockMode, DlgLanguage language);
std::wstring PinpadTitle(int operation, const std::wstring& nameLine, const std::wstring& message,
                         DlgLanguage language);

}  // namespace Velna::Dlg
