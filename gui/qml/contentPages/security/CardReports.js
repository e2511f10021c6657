// The security pages' card reports in the general pop-up: what a card error or a card event says.
// Not a library: it uses the GAPI type of the importing page.

function cardErrorText(code, withPinBlocked) {
    switch (code) {
    case GAPI.NoReaderFound:
        return qsTranslate("Popup Card", "STR_POPUP_NO_CARD_READER")
    case GAPI.NoCardFound:
        return qsTranslate("Popup Card", "STR_POPUP_NO_CARD")
    case GAPI.SodCardReadError:
        return qsTranslate("Popup Card", "STR_SOD_VALIDATION_ERROR")
    case GAPI.CardUserPinCancel:
        return qsTranslate("Popup Card", "STR_POPUP_PIN_CANCELED")
    case GAPI.CardPinTimeout:
        return qsTranslate("Popup Card", "STR_POPUP_PIN_TIMEOUT")
    case GAPI.PinBlocked:
        if (withPinBlocked)
            return qsTranslate("Popup Card", "STR_POPUP_CARD_PIN_BLOCKED")
        return qsTranslate("Popup Card", "STR_POPUP_CARD_ACCESS_ERROR")
    default:
        return qsTranslate("Popup Card", "STR_POPUP_CARD_ACCESS_ERROR")
    }
}

function cardEventText(code) {
    switch (code) {
    case GAPI.ET_CARD_REMOVED:
        return qsTranslate("Popup Card", "STR_POPUP_CARD_REMOVED")
    case GAPI.ET_CARD_CHANGED:
        return qsTranslate("Popup Card", "STR_POPUP_CARD_CHANGED")
    default:
        return qsTranslate("Popup Card", "STR_POPUP_CARD_READ_UNKNOWN")
    }
}
