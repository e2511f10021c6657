import QtQuick 2.6
import eidguiV2 1.0
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "../../scripts/CardReports.js" as CardReports

PageCardOtherDataForm {
    id: page
    objectName: "PageCardOtherData"

    function fillFields() {
        var residencePermit = mainFormID.propertyPageLoader.propertCardType === "KALZQ"
        propertyTitleTypeTextForm.propertyDateField.text = residencePermit ? gapi.getDataCardIdentifyValue(GAPI.KindOfTitle) : ""
        propertyCardNumberTextForm.propertyDateField.text =
            residencePermit ? gapi.getDataCardIdentifyValue(GAPI.CivilianIdNumber) : ""
        propertyRectTitleType.visible = residencePermit
        propertyRectCardNumber.visible = residencePermit
        propertyCardVersionTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.Documentversion)
        propertyDeliveryDateTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.Validitybegindate)
        propertyDeliveryEntityTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.IssuingEntity)
        propertyDocumentTypeTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.CardType)
        propertyDeliveryLocationTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.PlaceOfRequest)
    }

    function clearFields() {
        var forms = [propertyTitleTypeTextForm, propertyCardVersionTextForm, propertyDeliveryDateTextForm,
                     propertyDeliveryEntityTextForm, propertyDocumentTypeTextForm, propertyDeliveryLocationTextForm,
                     propertyCardNumberTextForm]
        for (var i = 0; i < forms.length; ++i)
            forms[i].propertyDateField.text = ""
        propertyCardRowTop.propertyImageTop.source = ""
    }

    Connections {
        target: gapi
        function onSignalCardDataChanged() {
            Functions.updateCardType()
            page.fillFields()
            mainFormID.propertyPageLoader.propertyGeneralPopUp.close()
            propertyBusyIndicator.running = false
            if (mainFormID.propertyPageLoader.propertyForceFocus) {
                if (propertyRectTitleType.visible)
                    propertyTitleTypeTextForm.forceActiveFocus()
                else
                    propertyCardVersionTextForm.forceActiveFocus()
            }
        }
        function onSignalCardAccessError(error_code) {
            CardReports.reportCardError(error_code, true)
            page.clearFields()
            propertyBusyIndicator.running = false
        }
        function onSignalCardChanged(error_code) {
            CardReports.reportCardEvent(error_code, error_code !== GAPI.ET_CARD_CHANGED)
            if (error_code === GAPI.ET_CARD_REMOVED) {
                page.clearFields()
            } else if (error_code === GAPI.ET_CARD_CHANGED) {
                propertyBusyIndicator.running = true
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
