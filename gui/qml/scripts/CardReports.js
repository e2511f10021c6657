// The two card reports of the pages that read the card, shown in the page loader's general
// pop-up: an access error (signalCardAccessError) and a card event (signalCardChanged). Shares
// the calling page's context (mainFormID, gapi, controler).
.import eidguiV2 1.0 as EidGui

function cardErrorText(code) {
    switch (code) {
    case EidGui.GAPI.NoReaderFound:
        return qsTranslate("Popup Card", "STR_POPUP_NO_CARD_READER")
    case EidGui.GAPI.NoCardFound:
        return qsTranslate("Popup Card", "STR_POPUP_NO_CARD")
    case EidGui.GAPI.SodCardReadError:
        return qsTranslate("Popup Card", "STR_SOD_VALIDATION_ERROR")
    case EidGui.GAPI.CardUserPinCancel:
        return qsTranslate("Popup Card", "STR_POPUP_PIN_CANCELED")
    case EidGui.GAPI.CardPinTimeout:
        return qsTranslate("Popup Card", "STR_POPUP_PIN_TIMEOUT")
    case EidGui.GAPI.CardRemoved:
        return qsTranslate("Popup Card", "STR_POPUP_CARD_REMOVED")
    case EidGui.GAPI.PinConfirmationDiffers:
        return qsTranslate("Popup Card", "STR_POPUP_PIN_CONFIRMATION_DIFFERS")
    case EidGui.GAPI.PinWrongLength:
        return qsTranslate("Popup Card", "STR_POPUP_PIN_WRONG_LENGTH")
    case EidGui.GAPI.CardRefused:
        return qsTranslate("Popup Card", "STR_POPUP_CARD_REFUSED")
    default:
        return qsTranslate("Popup Card", "STR_POPUP_CARD_ACCESS_ERROR")
    }
}

function cardEventText(code) {
    if (code === EidGui.GAPI.ET_CARD_REMOVED)
        return qsTranslate("Popup Card", "STR_POPUP_CARD_REMOVED")
    if (code === EidGui.GAPI.ET_CARD_CHANGED)
        return qsTranslate("Popup Card", "STR_POPUP_CARD_CHANGED")
    return qsTranslate("Popup Card", "STR_POPUP_CARD_READ_UNKNOWN")
}

function reportCardError(code, returnToSubMenu) {
    mainFormID.propertyPageLoader.activateGeneralPopup(
        qsTranslate("Popup Card", "STR_POPUP_ERROR") + controler.autoTr, cardErrorText(code), returnToSubMenu)
}

function reportCardEvent(code, returnToSubMenu) {
    mainFormID.propertyPageLoader.activateGeneralPopup(
        qsTranslate("Popup Card", "STR_POPUP_CARD_READ") + controler.autoTr, cardEventText(code), returnToSubMenu)
}
