import QtQuick 2.6
import QtQuick.Controls 2.1
import Qt.labs.platform 1.0 as Platform
import eidguiV2 1.0
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "../../scripts/CardReports.js" as CardReports

PageCardIdentifyForm {
    id: page
    objectName: "PageCardIdentify"

    property string outputFile: ""

    function fillFields() {
        propertyGivenNameTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.Givenname)
        propertySurNameTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.Surname)
        propertySexTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.Sex)
        propertyHeightTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.Height)
        propertyNationalityTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.Nationality)
        propertyDateOfBirthTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.Birthdate)
        propertyDocumentNumTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.Documentnum)
        propertyValidityTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.Validityenddate)
        propertyCountryTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.Country)
        propertyFatherTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.Father)
        propertyMotherTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.Mother)
        propertyNotesTextForm.propertyDateField.text = gapi.getDataCardIdentifyValue(GAPI.AccidentalIndications)
        var residencePermit = mainFormID.propertyPageLoader.propertCardType === "KALZQ"
        propertyPlaceOfBirthTextForm.propertyDateField.text =
            residencePermit ? gapi.getDataCardIdentifyValue(GAPI.PlaceOfBirth) : ""
        propertyRectPlaceOfBirth.visible = residencePermit
    }

    function clearFields() {
        var forms = [propertyGivenNameTextForm, propertySurNameTextForm, propertySexTextForm,
                     propertyHeightTextForm, propertyNationalityTextForm, propertyDateOfBirthTextForm,
                     propertyDocumentNumTextForm, propertyValidityTextForm, propertyCountryTextForm,
                     propertyPlaceOfBirthTextForm, propertyFatherTextForm, propertyMotherTextForm,
                     propertyNotesTextForm]
        for (var i = 0; i < forms.length; ++i)
            forms[i].propertyDateField.text = ""
        propertyCardRowTop.propertyImageTop.source = ""
        propertyPhoto.source = ""
        propertyExportButton.enabled = false
        hideExportPanel(false)
    }

    function reloadPhoto() {
        propertyPhoto.source = ""
        propertyPhoto.cache = false
        propertyPhoto.source = "image://myimageprovider/photo.png"
    }

    function showExportPanel() {
        propertyExportButton.visible = false
        slideOut.stop()
        propertyExportPanel.visible = true
        slideIn.from = propertyRectPhoto.height + Constants.FOCUS_BORDER
        if (controler.isAnimationsEnabled())
            slideIn.start()
        else
            propertyExportPanel.y = 0
        propertyExportPngButton.forceActiveFocus()
    }

    function hideExportPanel(focusPhoto) {
        propertyExportButton.visible = true
        slideOut.to = propertyRectPhoto.height + Constants.FOCUS_BORDER
        if (controler.isAnimationsEnabled() && propertyExportPanel.y !== slideOut.to) {
            slideOut.start()
        } else {
            propertyExportPanel.y = slideOut.to
            propertyExportPanel.visible = false
        }
        if (focusPhoto)
            propertyPhoto.forceActiveFocus()
    }

    function chooseOutput(fileName, filter) {
        fileDialog.nameFilters = [filter]
        fileDialog.open()
        // Proposed once the dialog is up: before, the starting folder wins over the file.
        fileDialog.currentFile = fileDialog.folder + "/" + fileName
    }

    NumberAnimation {
        id: slideIn
        target: propertyExportPanel
        property: "y"
        to: 0
        duration: Constants.ANIMATION_CHANGE_OPACITY
    }
    NumberAnimation {
        id: slideOut
        target: propertyExportPanel
        property: "y"
        duration: Constants.ANIMATION_CHANGE_OPACITY
        // Hidden once below the box again; stopped on the way by the export button, it stays.
        onStopped: propertyExportPanel.visible = propertyExportPanel.y !== slideOut.to
    }

    Platform.FileDialog {
        id: fileDialog
        objectName: "photoFileDialog"
        title: qsTranslate("Popup File", "STR_POPUP_FILE_OUTPUT") + controler.autoTr
        fileMode: Platform.FileDialog.SaveFile
        folder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation)
        onAccepted: {
            page.outputFile = fileDialog.file.toString()
            var path = decodeURIComponent(Functions.stripFilePrefix(page.outputFile))
            gapi.startSavingCardPhoto(path)
        }
    }

    Dialog {
        id: createSuccessDialog
        objectName: "photoSavedDialog"
        width: 400
        height: 200
        modal: true
        closePolicy: Popup.CloseOnEscape
        // Centred over the whole main view, though the page is only its content column.
        x: -(mainFormID.propertyMainMenuView.width + mainFormID.propertySubMenuView.width
             + Constants.SIZE_ROW_H_SPACE / 2) + (mainFormID.propertyMainView.width - width) / 2
        y: (page.height - height) / 2
        header: Label {
            text: qsTranslate("PageCardPrint", "STR_CREATE_SUCESS") + controler.autoTr
            elide: Label.ElideRight
            padding: 24
            bottomPadding: 0
            font.pixelSize: Constants.SIZE_TEXT_MAIN_MENU
            font.family: lato.name
            color: Constants.COLOR_MAIN_BLUE
        }
        contentItem: Text {
            id: createSuccessText
            objectName: "photoSavedText"
            text: qsTranslate("PageCardPrint", "STR_CREATE_OPEN") + controler.autoTr
            wrapMode: Text.WordWrap
            font.pixelSize: Constants.SIZE_TEXT_LABEL
            font.family: lato.name
            color: Constants.COLOR_TEXT_BODY
            focus: true
            Keys.onEnterPressed: createSuccessDialog.openSaved()
            Keys.onReturnPressed: createSuccessDialog.openSaved()
        }
        footer: Item {
            height: Constants.HEIGHT_BOTTOM_COMPONENT + 16
            Button {
                objectName: "photoSavedCancel"
                width: Constants.WIDTH_BUTTON
                height: Constants.HEIGHT_BOTTOM_COMPONENT
                anchors.left: parent.left
                anchors.leftMargin: 24
                text: qsTranslate("Popup File", "STR_POPUP_FILE_CANCEL") + controler.autoTr
                font.family: lato.name
                highlighted: activeFocus
                onClicked: createSuccessDialog.close()
            }
            Button {
                objectName: "photoSavedOpen"
                width: Constants.WIDTH_BUTTON
                height: Constants.HEIGHT_BOTTOM_COMPONENT
                anchors.right: parent.right
                anchors.rightMargin: 24
                text: qsTranslate("Popup File", "STR_POPUP_FILE_OPEN") + controler.autoTr
                font.family: lato.name
                highlighted: activeFocus
                onClicked: createSuccessDialog.openSaved()
            }
        }
        function openSaved() {
            Qt.openUrlExternally(page.outputFile)
            close()
        }
        onOpened: createSuccessText.forceActiveFocus()
    }

    Connections {
        target: gapi
        function onSignalCardDataChanged() {
            Functions.updateCardType()
            page.fillFields()
            page.reloadPhoto()
            propertyExportButton.enabled = true
            mainFormID.propertyPageLoader.propertyGeneralPopUp.close()
            propertyBusyIndicator.running = false
            if (mainFormID.propertyPageLoader.propertyForceFocus)
                propertyGivenNameTextForm.forceActiveFocus()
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
        function onSignalReaderContext() { propertyBusyIndicator.running = false }
        function onSignalSaveCardPhotoFinished(success) {
            if (success) {
                createSuccessDialog.open()
            } else {
                mainFormID.propertyPageLoader.activateGeneralPopup(
                    qsTranslate("Popup Card", "STR_POPUP_ERROR") + controler.autoTr,
                    qsTranslate("GAPI", "STR_SAVE_PHOTO_ERROR"), false)
            }
        }
    }

    propertyExportButton.onClicked: showExportPanel()
    propertyExportPngButton.onClicked: chooseOutput("FotoDoTitular.png", "PNG (*.png)")
    propertyExportJpegButton.onClicked: chooseOutput("FotoDoTitular.jpg", "JPEG (*.jpg)")
    onExportCloseActivated: hideExportPanel(byKey)

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)

    Component.onCompleted: {
        propertyBusyIndicator.running = true
        gapi.startCardReading()
    }
}
