import QtQuick 2.6
import eidguiV2 1.0
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "../../scripts/CardReports.js" as CardReports

PageCardAdressForm {
    id: page
    objectName: "PageCardAdress"

    Connections {
        target: gapi
        function onSignalCardDataChanged() {
            Functions.updateCardType()
            propertyAddressTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.Residence)
            propertyBusyIndicator.running = false
            if (mainFormID.propertyPageLoader.propertyForceFocus)
                propertyAddressTextForm.forceActiveFocus()
        }
        function onSignalCardAccessError(error_code) {
            CardReports.reportCardError(error_code, true)
            propertyAddressTextForm.propertyDateField.text = ""
            propertyCardRowTop.propertyImageTop.source = ""
            propertyBusyIndicator.running = false
        }
        function onSignalCardChanged(error_code) {
            // Every card event sends the focus back to the sub-menu.
            CardReports.reportCardEvent(error_code, true)
            if (error_code === GAPI.ET_CARD_REMOVED) {
                propertyAddressTextForm.propertyDateField.text = ""
                propertyCardRowTop.propertyImageTop.source = ""
            } else if (error_code === GAPI.ET_CARD_CHANGED) {
                gapi.startCardReading()
            }
        }
        function onSignalGenericError() { propertyBusyIndicator.running = false }
    }

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)

    Component.onCompleted: {
        propertyBusyIndicator.running = true
        gapi.startCardReading()
    }
}
