import QtQuick 2.6
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions

PageChangeAddressForm {
    id: page
    objectName: "PageChangeAddress"

    // The portal's address-change service, and its copy for test mode.
    readonly property string portalAddress: "https://eportal.gov.torlanda/servicos/alteracao-morada"
    readonly property string testPortalAddress: "https://preprod.eportal.gov.torlanda/servicos/alteracao-morada"

    // Opened in the system's web browser; without one the page says so and shows the address.
    propertyChangeAddressButton.onClicked: {
        var address = controler.getTestMode() ? testPortalAddress : portalAddress
        if (!Qt.openUrlExternally(address))
            mainFormID.propertyPageLoader.activateGeneralPopup(
                qsTranslate("PageCardAdress", "STR_CHANGE_ADDRESS") + controler.autoTr,
                qsTranslate("PageCardAdress", "STR_NO_WEB_BROWSER") + "<br/><br/>" + address, false)
    }

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)

    Component.onCompleted: propertyChangeAddressButton.forceActiveFocus()
}
