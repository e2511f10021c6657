/*
 * Joins catalogue texts from DlgText with the name and message the caller passed. Nothing is kept
 * between calls: the language comes in as an argument, so all texts of one dialog can share the
 * language read once at its start. Prompts and names are made first, and the title functions then
 * take those finished strings and repeat them in the window title. Where a combination of
 * arguments is refused, the result is an empty optional and not an empty text.
 */
#include "dialogs/dlgcomposer.h"

namespace Velna::Dlg {
namespace {

// Treats null and "" alike. PinName does not use it because it gives those two cases different
// texts.
bool IsEmpty(const wchar_t* text) { return text == nullptr || text[0] == L'\0'; }

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// "<enter PIN or PUK>, to unblock your "<name>"" and a line feed.
std::wstring UnblockSentence(DlgTextId opening, const std::wstring& name, DlgLanguage language) {
    // The first piece is made a std::wstring because two wchar_t pointers cannot be added. With
    // TXT_ENTER_PUK and the name Card, English gives: Please enter your PUK, to unblock your
    // "Card", then the line feed.
    return std::wstring(DlgText(opening, language)) + L", " + DlgText(TXT_TO_UNBLOCK, language) + L" " +
           DlgText(TXT_YOUR, language) + L" " + Quoted(name) + L"\n";
}

}  // namespace

// The usage is looked at first, so a caller's name is ignored for the authentication and signature
// PINs.
std::wstring PinName(DlgPinUsage usage, const wchar_t* callerName, DlgLanguage language) {
    if (usage == DLG_PIN_AUTH)
        return DlgText(TXT_AUTH_PIN, language);
    if (usage == DLG_PIN_SIGN)
        return DlgText(TXT_SIGN_PIN, language);
    // Must stay ahead of the empty test, which reads the first character.
    if (callerName == nullptr)
        return DlgText(TXT_UNKNOWN_PIN, language);
    if (callerName[0] == L'\0')
        return DlgText(TXT_PIN, language);
    return callerName;
}

// An unblock takes the name from `callerName` and ignores the usage; every other operation is
// worded by the usage and ignores the name.
std::wstring AskPinPrompt(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* callerName,
                          DlgLanguage language) {
    if (operation == DLG_PIN_OP_UNBLOCK_NO_CHANGE) {
        std::wstring name = IsEmpty(callerName) ? DlgText(TXT_PIN, language) : callerName;
        return UnblockSentence(TXT_ENTER_PUK, name, language);
    }
    switch (usage) {
    case DLG_PIN_AUTH:
        return std::wstring(DlgText(TXT_ENTER_PIN, language)) + L", " + DlgText(TXT_TO_AUTHENTICATE, language);
    case DLG_PIN_SIGN:
        return std::wstring(DlgText(TXT_CAUTION, language)) + L" " + DlgText(TXT_LEGALLY_BINDING, language);
    case DLG_PIN_GENERIC:
        return DlgText(TXT_ENTER_PIN, language);
    default:
        // Never translated: it shows the caller passed a usage without a prompt of its own.
        return L"----Default PIN Type?\?\?\?----\n";
    }
}

// The flags tell the window which boxes to show. `noPuk` is set only together with `unblockMode`,
// and a change leaves both false. For a change of the signature PIN the English prompt is "Enter
// your Signature PIN" followed by a space.
std::optional<AskPinsSetup> AskPinsPrompt(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* callerName,
                                          DlgLanguage language) {
    AskPinsSetup setup;
    switch (operation) {
    case DLG_PIN_OP_CHANGE:
        setup.prompt =
            std::wstring(DlgText(TXT_ENTER_YOUR, language)) + L" " + PinName(usage, callerName, language) + L" ";
        return setup;
    case DLG_PIN_OP_UNBLOCK_CHANGE:
        setup.prompt = DlgText(TXT_UNBLOCK_NEEDS_PUK, language);
        setup.unblockMode = true;
        return setup;
    case DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK:
        setup.prompt = DlgText(TXT_UNBLOCK_PIN_CODE, language);
        setup.unblockMode = true;
        setup.noPuk = true;
        return setup;
    default:
        return std::nullopt;
    }
}

std::optional<PinpadTexts> PinpadPromptTexts(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* callerName,
                                             const wchar_t* callerMessage, DlgLanguage language) {
    // Refused even when the caller brings a message of its own.
    if (usage == DLG_PIN_UNKNOWN && IsEmpty(callerName))
        return std::nullopt;
    const std::wstring name = IsEmpty(callerName) ? DlgText(TXT_PIN, language) : callerName;

    PinpadTexts texts;
    // The caller's message replaces the built-in one and skips the switch, so an unknown operation
    // is refused only when there is no such message.
    if (!IsEmpty(callerMessage)) {
        texts.message = callerMessage;
    } else {
        switch (operation) {
        case DLG_PIN_OP_VERIFY:
            texts.message = DlgText(TXT_PINPAD_ENTER_PIN, language);
            break;
        case DLG_PIN_OP_CHANGE:
            texts.message = std::wstring(DlgText(TXT_PINPAD_CHANGE_STEPS, language)) + L"\n";
            break;
        case DLG_PIN_OP_UNBLOCK_NO_CHANGE:
            texts.message = UnblockSentence(TXT_PINPAD_ENTER_PUK, name, language);
            break;
        case DLG_PIN_OP_UNBLOCK_CHANGE:
            texts.message = std::wstring(L"\n") + DlgText(TXT_PINPAD_UNBLOCK_CHANGE_STEPS, language);
            break;
        case DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK:
            texts.message = std::wstring(L"\n") + DlgText(TXT_PINPAD_NEW_PIN_STEPS, language);
            break;
        default:
            return std::nullopt;
        }
    }

    // These two operations put a heading before the name: Card gives "Unblock PIN code: Card" in
    // English. They use `callerName` and not `name`, so a missing name leaves the part after the
    // colon blank; the null test is needed because a null pointer cannot be appended to a string.
    if (operation == DLG_PIN_OP_UNBLOCK_CHANGE || operation == DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK)
        texts.nameLine =
            std::wstring(DlgText(TXT_UNBLOCK_PIN_CODE, language)) + L": " + (callerName ? callerName : L"");
    else
        texts.nameLine = name;
    return texts;
}

// Example in English for "Signature PIN" with 2 tries left: the first line is: Bad "Signature
// PIN": 2 remaining attempts. The second line is "Try again or cancel?"; with 0 tries it becomes
// "PIN blocked". The title carries both lines as well.
BadPinTexts BadPinLines(const std::wstring& pinName, uint32_t triesLeft, DlgLanguage language,
                        const std::wstring& settingAtLoad) {
    // Matches on the part before the accented letters, case-sensitively and anywhere in the name,
    // and then shows one fixed spelling instead.
    const std::wstring shownName =
        pinName.find(L"PIN da Autentica") != std::wstring::npos ? L"Pin da Autenticação" : pinName;
    const std::wstring bad = DlgText(TXT_BAD, language);

    BadPinTexts texts;
    texts.firstLine = bad + L" " + Quoted(shownName) + L": " + std::to_wstring(triesLeft) + L" " +
                      RemainingAttempts(triesLeft, language);
    texts.secondLine = DlgText(triesLeft > 0 ? TXT_TRY_AGAIN_OR_CANCEL : TXT_PIN_BLOCKED, language);
    texts.title = (settingAtLoad == L"nl" ? std::wstring(L"Atenção") : DlgText(TXT_NOTIFICATION, language)) + L": " +
                  bad + L" " + shownName;
    if (triesLeft == 0)
        texts.title += shownName;
    texts.title += texts.firstLine + texts.secondLine;
    return texts;
}

std::wstring AskPinTitle(const std::wstring& prompt, const std::wstring& pinName, DlgLanguage language) {
    return DlgText(TXT_TITLE_VERIFY, language) + prompt + pinName;
}

// `unblockMode` selects both the opening words and the label of the first box, so the two always
// belong to the same mode.
std::wstring AskPinsTitle(const std::wstring& prompt, bool unblockMode, DlgLanguage language) {
    return DlgText(unblockMode ? TXT_TITLE_UNBLOCK : TXT_TITLE_RENEW, language) + prompt +
           DlgText(unblockMode ? TXT_PUK : TXT_CURRENT_PIN, language) + DlgText(TXT_NEW_PIN, language) +
           DlgText(TXT_CONFIRM_NEW_PIN, language);
}

std::wstring PinpadTitle(int operation, const std::wstring& nameLine, const std::wstring& message,
                         DlgLanguage language) {
    std::wstring title = nameLine;
    switch (operation) {
    case DLG_PIN_OP_VERIFY:
        title += DlgText(TXT_TITLE_VERIFY, language);
        break;
    case DLG_PIN_OP_CHANGE:
        title += DlgText(TXT_TITLE_RENEW, language);
        break;
    case DLG_PIN_OP_UNBLOCK_NO_CHANGE:
    case DLG_PIN_OP_UNBLOCK_CHANGE:
    case DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK:
        title += DlgText(TXT_UNBLOCK_PIN_CODE, language);
        break;
    // An operation without a case can get this far when the caller supplied the message; its title
    // then has no words for the operation, just the name line, the message and the closing hint.
    default:
        break;
    }
    return title + message + DlgText(TXT_PINPAD_CAN_BE_DISABLED, language);
}

}  // namespace Velna::Dlg
