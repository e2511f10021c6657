import QtQuick 2.6
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions

// The card's certificates in the user's certificate store (here the user's NSS database, which
// this system has as well) and Outlook's name checks (Windows only: elsewhere the section is
// hidden). Each change takes effect at the next start.
PageDefinitionsSignSettingsForm {
    id: page
    objectName: "PageDefinitionsSignSettings"

    function showRestartPopup(title) {
        mainFormID.propertyPageLoader.activateGeneralPopup(
            title, qsTranslate("Popup Card", "STR_POPUP_RESTART_APP") + controler.autoTr, false)
    }

    propertyCheckboxRegister.onCheckedChanged: {
        gapi.setRegCertValue(propertyCheckboxRegister.checked)
        if (propertyCheckboxRegister.enabled)
            showRestartPopup(qsTranslate("Popup Card", "STR_POPUP_REGISTER_CERTIFICATE") + controler.autoTr)
    }
    propertyCheckboxRemove.onCheckedChanged: {
        gapi.setRemoveCertValue(propertyCheckboxRemove.checked)
        if (propertyCheckboxRemove.enabled)
            showRestartPopup(qsTranslate("Popup Card", "STR_POPUP_REMOVE_CERTIFICATE") + controler.autoTr)
    }
    propertyCheckboxDisable.onCheckedChanged: controler.setOutlookSuppressNameChecks(propertyCheckboxDisable.checked)

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)

    Component.onCompleted: {
        propertyCheckboxRegister.enabled = false
        propertyCheckboxRemove.enabled = false
        propertyCheckboxRegister.checked = gapi.getRegCertValue()
        propertyCheckboxRemove.checked = gapi.getRemoveCertValue()
        propertyCheckboxRegister.enabled = true
        propertyCheckboxRemove.enabled = true
        if (Qt.platform.os === "windows") {
            if (controler.isOutlookInstalled()) {
                propertyCheckboxDisable.enabled = true
                propertyCheckboxDisable.checked = controler.getOutlookSuppressNameChecks()
            }
        } else {
            propertyRectOutlook.visible = false
        }
        propertyTextCertificatesTitle.forceActiveFocus()
    }
}
