/*
 * Turns the arguments of a PIN dialog call into a DialogRequest, with one builder for each kind of
 * window. A builder returns nullopt when its arguments describe no window it can ask for;
 * otherwise it starts from NewRequest and fills in texts composed for the given language. Titles
 * are derived from texts composed earlier, so that order matters.
 */
#include "dialogs/requestbuilder.h"

#include "dialogs/dlgcomposer.h"

namespace Velna::Dlg {
namespace {

DialogRequest NewRequest(DialogKind kind, DlgLanguage language) {
    DialogRequest request;
    request.kind = kind;
    request.language = language;
    return request;
}

// Tests one bit, so other flags set beside it make no difference.
bool DigitsOnly(const DlgPinInfo& info) { return (info.flags & PIN_FLAG_DIGITS) != 0; }

}  // namespace

std::optional<DialogRequest> AskPinRequest(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName,
                                           DlgPinInfo pinInfo, DlgLanguage language) {
    // Refused before any text is composed: a change, for example, gets nullopt here.
    if (operation != DLG_PIN_OP_VERIFY && operation != DLG_PIN_OP_UNBLOCK_NO_CHANGE)
        return std::nullopt;
    DialogRequest request = NewRequest(DialogKind::AskPin, language);
    request.pinName = PinName(usage, pinName, language);
    request.prompt = AskPinPrompt(operation, usage, pinName, language);
    // Reads the prompt and pinName stored just above, so both must be set first.
    request.title = AskPinTitle(request.prompt, request.pinName, language);
    request.digitsOnly1 = DigitsOnly(pinInfo);
    return request;
}

std::optional<DialogRequest> AskPinsRequest(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName,
                                            DlgPinInfo pin1Info, DlgPinInfo pin2Info, DlgLanguage language) {
    const std::optional<AskPinsSetup> setup = AskPinsPrompt(operation, usage, pinName, language);
    // This builder has no operation check of its own: AskPinsPrompt decides, and its empty result
    // is passed on.
    if (!setup)
        return std::nullopt;
    DialogRequest request = NewRequest(DialogKind::AskPins, language);
    request.prompt = setup->prompt;
    request.unblockMode = setup->unblockMode;
    request.noPuk = setup->noPuk;
    request.title = AskPinsTitle(request.prompt, request.unblockMode, language);
    request.digitsOnly1 = DigitsOnly(pin1Info);
    request.digitsOnly2 = DigitsOnly(pin2Info);
    return request;
}

std::optional<DialogRequest> BadPinRequest(DlgPinUsage usage, const wchar_t* pinName, uint32_t triesLeft,
                                           DlgLanguage language, const std::wstring& settingAtLoad) {
    // An unknown usage needs a name from the caller, and null and L"" both count as none. With any
    // other usage a null name gets past this check.
    if (usage == DLG_PIN_UNKNOWN && (pinName == nullptr || pinName[0] == L'\0'))
        return std::nullopt;
    const BadPinTexts texts = BadPinLines(PinName(usage, pinName, language), triesLeft, language, settingAtLoad);
    DialogRequest request = NewRequest(DialogKind::BadPin, language);
    // The count travels as a number too, besides being used for the texts.
    request.triesLeft = triesLeft;
    request.firstLine = texts.firstLine;
    request.secondLine = texts.secondLine;
    request.title = texts.title;
    return request;
}

std::optional<DialogRequest> PinpadInfoRequest(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName,
                                               const wchar_t* message, DlgLanguage language) {
    const std::optional<PinpadTexts> texts = PinpadPromptTexts(operation, usage, pinName, message, language);
    if (!texts)
        return std::nullopt;
    DialogRequest request = NewRequest(DialogKind::PinpadInfo, language);
    request.operation = operation;
    request.nameLine = texts->nameLine;
    request.message = texts->message;
    // Uses the composed lines, not the caller's raw pinName and message.
    request.title = PinpadTitle(operation, texts->nameLine, texts->message, language);
    return request;
}

}  // namespace Velna::Dlg
