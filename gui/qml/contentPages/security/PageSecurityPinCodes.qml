import QtQuick 2.6
import eidguiV2 1.0
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "CardReports.js" as CardReports

// The two PINs: tries left, verification and change. The PINs themselves are asked by the card
// layer's dialogs or on the reader's PIN pad, never here.
PageSecurityPinCodesForm {
    id: page
    objectName: "PageSecurityPinCodes"

    // Whether each PIN's buttons may be used: the card is known, and the PIN is not blocked.
    property bool authPinUsable: false
    property bool signPinUsable: false

    // One click, one operation: while a PIN operation runs (its PIN dialog, then the card), no
    // button starts another, which would ask for the PIN again once the first had ended.
    propertyButtonTestAuth.enabled: authPinUsable && !gapi.pinOperationRunning
    propertyButtonModifyAuth.enabled: authPinUsable && !gapi.pinOperationRunning
    propertyButtonTestSign.enabled: signPinUsable && !gapi.pinOperationRunning
    propertyButtonModifySign.enabled: signPinUsable && !gapi.pinOperationRunning

    function setAllButtons(on) {
        authPinUsable = on
        signPinUsable = on
    }

    function askTriesLeft() {
        propertyBusyIndicator.running = true
        if (protertyStackLayout.currentIndex === 0)
            gapi.getTriesLeftAuthPin()
        else
            gapi.getTriesLeftSignPin()
    }

    function showTriesLeft(triesLeft, pin) {
        var triesText
        if (pin === GAPI.AuthPin) {
            triesText = propertyTriesLeftAuthPin
        } else if (pin === GAPI.SignPin) {
            triesText = propertyTriesLeftSignPin
        } else {
            propertyBusyIndicator.running = false
            return
        }
        if (triesLeft === 0) {
            triesText.text = qsTranslate("Popup Card", "STR_POPUP_CARD_PIN_BLOCKED") + controler.autoTr
            setUsable(pin, false)
        } else if (triesLeft === Constants.TRIES_LEFT_ERROR) {
            // No count: the error's report has said why and set the buttons as it needs.
        } else {
            triesText.text = CardReports.remainingTriesText(triesLeft) + controler.autoTr
            setUsable(pin, true)
        }
        propertyBusyIndicator.running = false
    }

    function setUsable(pin, on) {
        if (pin === GAPI.AuthPin)
            authPinUsable = on
        else
            signPinUsable = on
    }

    // Keys on a tab: Down, Return, Enter and Space show its PIN and go to its first button; Right
    // moves to the other tab, Left to the tab on its left. Left on the first tab goes back to the
    // sub-menu, whichever PIN is shown, and so do the other back keys, which go on to the page: from
    // where the page puts the focus, as from any other control. (Left passed on would reach the tab
    // bar's list first, which shows the first PIN instead while the second one is shown.) Tab and
    // Shift+Tab go on along the page's chain (both tabs, then the shown PIN's buttons), which
    // reaches every control.
    function tabKey(event, index) {
        switch (event.key) {
        case Qt.Key_Down:
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space:
            propertyTabBar.currentIndex = index
            if (index === 0)
                propertyButtonTestAuth.forceActiveFocus()
            else
                propertyButtonTestSign.forceActiveFocus()
            event.accepted = true
            break
        case Qt.Key_Up:
            event.accepted = true
            break
        case Qt.Key_Left:
            if (index === 0)
                Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)
            else
                propertyTabAuth.forceActiveFocus()
            event.accepted = true
            break
        case Qt.Key_Right:
            var otherTab = index === 0 ? propertyTabSign : propertyTabAuth
            otherTab.forceActiveFocus()
            event.accepted = true
            break
        default:
            break
        }
    }

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)
    onTabKeyPressed: tabKey(event, index)

    protertyStackLayout.onCurrentIndexChanged: askTriesLeft()

    propertyButtonTestAuth.onClicked: gapi.verifyAuthPin("")
    propertyButtonModifyAuth.onClicked: gapi.changeAuthPin("", "")
    propertyButtonTestSign.onClicked: gapi.verifySignPin("")
    propertyButtonModifySign.onClicked: gapi.changeSignPin("", "")

    Connections {
        target: gapi
        function onSignalTriesLeftPinFinished(triesLeft, pin) {
            page.showTriesLeft(triesLeft, pin)
        }
        function onSignalTestPinFinished(triesLeft, pin) {
            if (triesLeft === 3)
                mainFormID.propertyPageLoader.activateGeneralPopup(
                            qsTranslate("Popup PIN", "STR_POPUP_CARD_PIN_VERIFY") + controler.autoTr,
                            qsTranslate("Popup PIN", "STR_POPUP_CARD_PIN_SUCESS"), false)
            page.showTriesLeft(triesLeft, pin)
        }
        function onSignalModifyPinFinished(triesLeft, pin) {
            if (triesLeft === 3)
                mainFormID.propertyPageLoader.activateGeneralPopup(
                            qsTranslate("Popup PIN", "STR_PIN_MODIFY") + controler.autoTr,
                            qsTranslate("Popup PIN", "STR_PIN_MODIFY_SUCESS"), false)
            page.showTriesLeft(triesLeft, pin)
        }
        function onSignalCardAccessError(error_code) {
            mainFormID.propertyPageLoader.activateGeneralPopup(
                        qsTranslate("Popup Card", "STR_POPUP_ERROR") + controler.autoTr,
                        CardReports.cardErrorText(error_code), false)
            // A PIN entry that ended without reaching the card leaves the card usable.
            var pinEntryEnded = error_code === GAPI.CardUserPinCancel || error_code === GAPI.CardPinTimeout
                    || error_code === GAPI.PinConfirmationDiffers || error_code === GAPI.PinWrongLength
            if (!pinEntryEnded)
                page.setAllButtons(false)
            page.propertyBusyIndicator.running = false
        }
        function onSignalCardDataChanged() {
            page.setAllButtons(true)
            page.askTriesLeft()
        }
        function onSignalCardChanged(error_code) {
            if (error_code === GAPI.ET_CARD_CHANGED) {
                page.propertyBusyIndicator.running = true
                gapi.startCardReading()
            } else {
                page.propertyTriesLeftAuthPin.text = ""
                page.propertyTriesLeftSignPin.text = ""
                page.setAllButtons(false)
            }
        }
    }

    Component.onCompleted: {
        propertyBusyIndicator.running = true
        propertyTabBar.currentIndex = 0
        gapi.getTriesLeftAuthPin()
        propertyTabAuth.forceActiveFocus()
    }
}
