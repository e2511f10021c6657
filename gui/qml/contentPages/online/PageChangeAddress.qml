import QtQuick 2.6
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions

PageChangeAddressForm {
    id: page
    objectName: "PageChangeAddress"

    // The portal's address-change service, and its copy for test mode.
    readonly property string portalAddress: "https://eportal.gov.torlanda/servicos/alteracao-morada"
    readonly property string testPortalAddress: "https://preprod.eportal.gov.torlanda/servicos/alteracao-morada"

    propertyChangeAddressButton.onClicked: Qt.openUrlExternally(controler.getTestMode() ? testPortalAddress : portalAddress)

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)

    Component.onCompleted: propertyChangeAddressButton.forceActiveFocus()
}
