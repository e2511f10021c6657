// The security pages' card reports in the general pop-up: what a card error or a card event says,
// and how many tries of a PIN or PUK the card has left. Not a library: it uses the GAPI type of the
// importing page.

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
    case GAPI.CardRemoved:
        return qsTranslate("Popup Card", "STR_POPUP_CARD_REMOVED")
    case GAPI.PinConfirmationDiffers:
        return qsTranslate("Popup Card", "STR_POPUP_PIN_CONFIRMATION_DIFFERS")
    case GAPI.PinWrongLength:
        return qsTranslate("Popup Card", "STR_POPUP_PIN_WRONG_LENGTH")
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

// "Remaining: 1 try", "Restam 3 tentativas": both words agree with the number, each language by its
// own grammar, and stay on one line with it.
function remainingTriesText(triesLeft) {
    return qsTranslate("Popup Card", "STR_POPUP_CARD_REMAIN", "", triesLeft) + " " + triesLeft + " "
            + qsTranslate("Popup Card", "STR_POPUP_CARD_TRIES", "", triesLeft)
}
