// The security pages' card reports in the general pop-up: what a card error or a card event says
// (the texts of every card page), and how many tries of a PIN or PUK the card has left.
.import "../../scripts/CardReports.js" as CommonReports

function cardErrorText(code) {
    return CommonReports.cardErrorText(code)
}

function cardEventText(code) {
    return CommonReports.cardEventText(code)
}

// "Remaining: 1 try", "Restam 3 tentativas": both words agree with the number, each language by its
// own grammar, and stay on one line with it.
function remainingTriesText(triesLeft) {
    return qsTranslate("Popup Card", "STR_POPUP_CARD_REMAIN", "", triesLeft) + " " + triesLeft + " "
            + qsTranslate("Popup Card", "STR_POPUP_CARD_TRIES", "", triesLeft)
}
