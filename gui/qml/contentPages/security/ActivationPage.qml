import QtQuick 2.6
import eidguiV2 1.0
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "CardReports.js" as CardReports
import "ActivationTexts.js" as ActivationTexts

// What both activation pages do; each page names its side. The activation PUK and the new PIN
// stay in their fields only until they are used or the page goes.
ActivationPageForm {
    id: page

    readonly property bool isAuth: side === "AUTHENTICATION"
    readonly property int pinReference: isAuth ? Constants.AUTHENTICATION_PIN : Constants.SIGNATURE_PIN
    readonly property int pinKind: isAuth ? GAPI.AuthPin : GAPI.SignPin
    readonly property int certKind: isAuth ? Constants.AUTHENTICATION_CERT : Constants.SIGNATURE_CERT

    propertyButtonActivateCert.enabled: isAuth ? !mainFormID.propertyPageLoader.activatedAuthCert
                                               : !mainFormID.propertyPageLoader.activatedSignCert

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)

    function pageText(role) {
        return ActivationTexts.text(pageContext, role)
    }

    function askPinTries() {
        if (isAuth)
            gapi.getTriesLeftAuthPin()
        else
            gapi.getTriesLeftSignPin()
    }

    // Setting the text empties each field's undo history as well.
    function clearSecrets() {
        propertyTextFieldPuk.text = ""
        propertyTextFieldPin.text = ""
        propertyTextFieldPinConfirm.text = ""
    }

    function hideAll() {
        propertyTextBoxState.propertyDateField.text = ""
        propertyTextBoxCertStatus.propertyDateField.text = ""
        propertyActivationForm.visible = false
        propertyRectCertStatus.visible = false
        clearSecrets()
    }

    function showPukTries(triesLeft) {
        if (triesLeft === 0) {
            propertyTextPukTries.text = CardReports.remainingTriesText(0) + " " + pageText("blocked")
            propertyActivationEnabled = false
        } else {
            propertyTextPukTries.text = CardReports.remainingTriesText(triesLeft)
            propertyActivationEnabled = true
        }
        Functions.showConnectingMsg(false)
    }

    function certActivationBody(code) {
        var body
        switch (code) {
        case GAPI.SelectedWrongCert:
            body = qsTranslate("PageSignatureActivation", "STR_CERT_ACTIVATION_WRONG_CERT_ERROR"); break
        case GAPI.PluginFailed:
            body = qsTranslate("PageSignatureActivation", "STR_CERT_ACTIVATION_PLUGIN_ERROR"); break
        case GAPI.InternetError:
        case GAPI.ProxyError:
            body = qsTranslate("PageSignatureActivation", "STR_CERT_ACTIVATION_INTERNET_ERROR"); break
        case GAPI.ServerCertError:
        case GAPI.ServerError:
        case GAPI.PluginTimeout:
            body = qsTranslate("PageSignatureActivation", "STR_CERT_ACTIVATION_SERVER_ERROR"); break
        case GAPI.UserCanceled:
            body = qsTranslate("PageSignatureActivation", "STR_CERT_ACTIVATION_USER_CANCELED_ERROR"); break
        case GAPI.CardAccessError:
            body = qsTranslate("Popup Card", "STR_POPUP_CARD_ACCESS_ERROR"); break
        case GAPI.CardCommError:
            body = qsTranslate("PageSignatureActivation", "STR_POPUP_CARD_COMM_ERROR"); break
        case GAPI.AuthPinBlocked:
            if (!isAuth)
                return qsTranslate("PageSignatureActivation", "STR_AUTH_PIN_BLOCKED") + " " + qsTranslate("Popup Card", "STR_ERROR_CODE") + code
            body = qsTranslate("PageSignatureActivation", "STR_CERT_ACTIVATION_ERROR"); break
        default:
            body = qsTranslate("PageSignatureActivation", "STR_CERT_ACTIVATION_ERROR")
        }
        return body + " " + qsTranslate("Popup Card", "STR_ERROR_CODE") + code + "<br/>"
                + qsTranslate("Popup Card", "STR_GENERIC_ERROR_MSG")
    }

    // The unblock runs as a card task and answers once, naming its PIN (signalActivatePINSuccess or
    // signalActivatePINError, whose no-value count says that it failed, its error reported, or was
    // refused); the page that asked takes the answer while it waits for it.
    propertyButtonActivate.onClicked: {
        // The button is disabled while the unblock runs; a click already queued then ends here.
        if (propertyUnblocking)
            return
        // Another PIN operation runs (an unblock asked on the other activation page, a verification
        // not ended yet): the card takes one at a time. The person is told so, and what was typed
        // stays for the next press.
        if (gapi.pinOperationRunning) {
            mainFormID.propertyPageLoader.activateGeneralPopup(
                        pageText("pinActivationTitle") + controler.autoTr,
                        qsTranslate("Popup PIN", "STR_PIN_OPERATION_RUNNING"), false)
            return
        }
        propertyUnblocking = true
        propertyBusyIndicator.running = true
        gapi.unlockPIN(propertyTextFieldPuk.text, propertyTextFieldPin.text, pinReference, true)
        clearSecrets()
    }

    // The unblock ended, with its answer or by an event of the card it works on.
    function unblockEnded() {
        propertyUnblocking = false
        propertyBusyIndicator.running = false
    }

    propertyButtonActivateCert.onClicked: {
        Functions.showConnectingMsg(true)
        gapi.startActivateCertificate(certKind)
    }

    Connections {
        target: gapi
        function onSignalTriesLeftPinFinished(triesLeft, pin) {
            if (pin !== page.pinKind)
                return
            page.propertyBusyIndicator.running = false
            // No count: the error's report has said why, and the page stays as that left it.
            if (triesLeft === Constants.TRIES_LEFT_ERROR)
                return
            if (triesLeft === 0) {
                page.propertyTextBoxState.propertyDateField.text = page.pageText("blocked")
                page.propertyActivationForm.visible = true
                page.propertyRectCertStatus.visible = false
                if (page.isAuth)
                    gapi.getTriesLeftAuthPuk()
                else
                    gapi.getTriesLeftSignPuk()
            } else {
                page.propertyTextBoxState.propertyDateField.text = page.pageText("active")
                page.propertyActivationForm.visible = false
                page.clearSecrets()
                page.propertyRectCertStatus.visible = true
                Functions.showConnectingMsg(true)
                gapi.startGetCertStatus(page.certKind)
            }
            if (mainFormID.propertyPageLoader.propertyForceFocus)
                page.propertyTextBoxState.forceActiveFocus()
        }
        function onSignalTriesLeftPukFinished(triesLeft, pin) {
            if (pin !== page.pinKind)
                return
            if (triesLeft === Constants.TRIES_LEFT_ERROR)
                Functions.showConnectingMsg(false)
            else
                page.showPukTries(triesLeft)
        }
        function onSignalActivatePINSuccess(pin) {
            if (pin !== page.pinKind)
                return
            // An unblock this page did not ask for (one asked before the page was shown anew): the
            // page shows the PIN as the card now has it.
            if (!page.propertyUnblocking) {
                page.askPinTries()
                return
            }
            page.unblockEnded()
            Functions.showConnectingMsg(false)
            page.askPinTries()
            mainFormID.propertyPageLoader.activateGeneralPopup(
                        page.pageText("pinActivationTitle") + controler.autoTr,
                        page.pageText("pinActivationSuccess"), false)
        }
        function onSignalActivatePINError(triesLeft, pin) {
            if (pin !== page.pinKind || !page.propertyUnblocking)
                return
            page.unblockEnded()
            Functions.showConnectingMsg(false)
            // No count: the unblock failed and its error's report has said why, or it was refused
            // (the program ends; another PIN operation runs, which the button's press looks at
            // before it asks).
            if (triesLeft === Constants.TRIES_LEFT_ERROR)
                return
            // The tries the unblock reports are the PUK's.
            page.showPukTries(triesLeft)
            var error = page.pageText("pinActivationError")
            var body = page.isAuth ? error + " " + CardReports.remainingTriesText(triesLeft)
                                   : error + "<br/>" + CardReports.remainingTriesText(triesLeft)
            mainFormID.propertyPageLoader.activateGeneralPopup(
                        page.pageText("pinActivationTitle") + controler.autoTr, body, false)
        }
        function onSignalCertStatusChanged(certStatus, certType) {
            if (certType !== page.certKind)
                return
            page.propertyTextBoxCertStatus.propertyDateField.text = Functions.getCertStatus(certStatus)
            var suspended = certStatus === Constants.QUARN_CERTIF_STATUS_SUSPENDED
            var pluginLoaded = gapi.isPluginLoaded()
            page.propertyCertActivationBox.visible = suspended && pluginLoaded
            page.propertyPluginNotice.visible = suspended && !pluginLoaded
            if (page.propertyCertActivationBox.visible)
                page.propertyButtonActivateCert.forceActiveFocus()
            Functions.showConnectingMsg(false)
        }
        function onSignalCertActivationSuccess() {
            Functions.showConnectingMsg(false)
            gapi.startGetCertStatus(page.certKind)
            mainFormID.propertyPageLoader.setActivatedCertificate(page.certKind)
            mainFormID.propertyPageLoader.activateGeneralPopup(
                        page.pageText("certActivationTitle") + controler.autoTr,
                        page.pageText("certActivationSuccess"), true)
        }
        function onSignalCertActivationFail(error_code) {
            Functions.showConnectingMsg(false)
            mainFormID.propertyPageLoader.activateGeneralPopup(
                        page.pageText("certActivationError") + controler.autoTr,
                        page.certActivationBody(error_code), false)
        }
        function onSignalCardDataChanged() {
            page.askPinTries()
            page.propertyTextBoxState.propertyDateField.text = ""
            mainFormID.propertyPageLoader.propertyGeneralPopUp.close()
            if (mainFormID.propertyPageLoader.propertyForceFocus)
                page.propertyButtonActivate.forceActiveFocus()
        }
        function onSignalCardAccessError(error_code) {
            mainFormID.propertyPageLoader.activateGeneralPopup(
                        qsTranslate("Popup Card", "STR_POPUP_ERROR") + controler.autoTr,
                        CardReports.cardErrorText(error_code), true)
            page.hideAll()
            Functions.showConnectingMsg(false)
        }
        function onSignalCardChanged(error_code) {
            page.unblockEnded()
            mainFormID.propertyPageLoader.activateGeneralPopup(
                        qsTranslate("Popup Card", "STR_POPUP_CARD_READ") + controler.autoTr,
                        CardReports.cardEventText(error_code), error_code !== GAPI.ET_CARD_CHANGED)
            if (error_code === GAPI.ET_CARD_CHANGED) {
                page.propertyBusyIndicator.running = true
                gapi.startCardReading()
            }
            page.hideAll()
        }
        function onSignalGenericError(error_code) {
            Functions.showConnectingMsg(false)
        }
    }

    Component.onCompleted: {
        propertyBusyIndicator.running = true
        askPinTries()
    }
    Component.onDestruction: clearSecrets()
}
