import QtQuick 2.6
import Qt.labs.platform 1.0 as Platform
import eidguiV2 1.0
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "../../scripts/CardReports.js" as CardReports
import "../../scripts/SealDate.js" as SealDate

// The seal's picture for the signatures: the default one of the document, or the user's own,
// which GAPI keeps, at the seal's picture size, in the cache folder as CustomSignPicture.png.
PageDefinitionsSignatureForm {
    id: page
    objectName: "PageDefinitionsSignature"

    property bool pictureLoaded: false

    function customPictureUrl() {
        var prefix = Qt.platform.os === "windows" ? "file:///" : "file://"
        return prefix + gapi.getCachePath() + "/CustomSignPicture.png"
    }

    // The signing's date line: local time and its offset from UTC.
    function dateLine() {
        var now = new Date()
        return qsTranslate("PageServicesSign", "STR_SIGN_DATE") + ": "
                + SealDate.dateAndOffset(Qt.formatDateTime(now, "yy.MM.dd hh:mm:ss"), now)
    }

    function clearPreviews() {
        var seals = [propertySealDefault, propertySealCustom]
        for (var i = 0; i < seals.length; ++i) {
            seals[i].propertyReason.text = "{" + qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_REASON") + "}"
            seals[i].propertySignedBy.text = qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_BY") + ": "
            seals[i].propertyNumber.text = qsTranslate("GAPI", "STR_DOCUMENT_NUMBER_SHORT") + ": "
            seals[i].propertyDate.text = dateLine()
            seals[i].propertyLocation.text = "{" + qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_LOCATION") + "}"
            seals[i].propertyWatermark.source = "qrc:/" + Constants.SIGNATURE_WATERMARK_IMG
        }
        propertySealDefault.propertyPicture.source = ""
    }

    function fillPreviews() {
        var type = gapi.getDataCardIdentifyValue(GAPI.Documenttype)
        propertySealDefault.propertyPicture.source = "qrc:/" + (type === "KALZQ" ? Constants.SIGNATURE_DEFAULT_KAL_IMG
                                                                                : Constants.SIGNATURE_DEFAULT_VOB_IMG)
        var signer = qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_BY") + ": "
                + gapi.getDataCardIdentifyValue(GAPI.Givenname) + " " + gapi.getDataCardIdentifyValue(GAPI.Surname)
        var number = qsTranslate("GAPI", "STR_DOCUMENT_NUMBER_SHORT") + ": "
        if (type === "KALZQ")
            number += "VOB" + gapi.getDataCardIdentifyValue(GAPI.CivilianIdNumber)
        else if (type === "VOB")
            number += "VOB" + gapi.getDataCardIdentifyValue(GAPI.Documentnum)
        var seals = [propertySealDefault, propertySealCustom]
        for (var i = 0; i < seals.length; ++i) {
            seals[i].propertySignedBy.text = signer
            seals[i].propertyNumber.text = number
            seals[i].propertyDate.text = dateLine()
        }
    }

    function setPictureLoaded(loaded) {
        pictureLoaded = loaded
        propertyButtonRemove.enabled = loaded
        propertyTextDropHint.visible = !loaded
    }

    // One picture, from the file dialog or a drop: read and kept at the seal's picture size beside
    // the window (signalSealPictureTaken), then shown in the user's seal and chosen. A file that is
    // refused is reported, and the earlier choice and picture stay.
    function usePicture(url) {
        gapi.startTakingSealPicture(url)
    }

    function showKeptPicture() {
        propertySealCustom.propertyPicture.source = ""
        propertySealCustom.propertyPicture.source = customPictureUrl()
    }

    function refusalText(reason) {
        if (reason === GAPI.SealPictureTooLarge) {
            var side = gapi.getSealPictureMaxSide()
            return qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_TOO_LARGE").arg(side).arg(side)
        }
        return qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_UNUSABLE")
    }

    Platform.FileDialog {
        id: fileDialog
        objectName: "customSignFileDialog"
        title: qsTranslate("Popup File", "STR_POPUP_FILE_INPUT") + controler.autoTr
        fileMode: Platform.FileDialog.OpenFile
        folder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation)
        // The filters' names in the user's language, the patterns as they are.
        nameFilters: [
            qsTranslate("Popup File", "STR_FILE_FILTER_IMAGES") + controler.autoTr + " (*.bmp *.jpeg *.jpg *.png)",
            qsTranslate("Popup File", "STR_FILE_FILTER_ALL") + controler.autoTr + " (*)"
        ]
        onAccepted: page.usePicture(fileDialog.file)
    }

    propertyMouseAreaCustom.onClicked: fileDialog.open()
    // The keys that press a button press the user's seal too.
    onSealCustomKeyPressed: {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            fileDialog.open()
            event.accepted = true
        }
    }
    propertyButtonAdd.onClicked: fileDialog.open()
    propertyDropArea.onDropped: {
        if (drop.urls.length > 1) {
            mainFormID.propertyPageLoader.activateGeneralPopup(
                qsTranslate("Popup File", "STR_POPUP_FILE_UNIQUE") + controler.autoTr,
                qsTranslate("Popup File", "STR_POPUP_FILE_UNIQUE_MULTI"), false)
        } else if (drop.urls.length === 1) {
            usePicture(drop.urls[0])
        }
    }

    propertyButtonRemove.onClicked: {
        setPictureLoaded(false)
        propertySealCustom.propertyPicture.source = ""
        propertyRadioButtonDefault.checked = true
        gapi.customSignRemove()
        propertyRadioButtonDefault.forceActiveFocus()
    }

    propertyRadioButtonDefault.onCheckedChanged: gapi.setUseCustomSignature(!propertyRadioButtonDefault.checked)

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)

    Connections {
        target: gapi
        function onSignalCardDataChanged() {
            page.fillPreviews()
            propertyBusyIndicator.running = false
            mainFormID.propertyPageLoader.propertyGeneralPopUp.close()
            if (mainFormID.propertyPageLoader.propertyForceFocus)
                propertyRadioButtonDefault.forceActiveFocus()
        }
        function onSignalCardAccessError(error_code) {
            CardReports.reportCardError(error_code, true)
            page.clearPreviews()
            propertyBusyIndicator.running = false
        }
        function onSignalCardChanged(error_code) {
            CardReports.reportCardEvent(error_code, error_code !== GAPI.ET_CARD_CHANGED)
            if (error_code === GAPI.ET_CARD_REMOVED) {
                page.clearPreviews()
            } else if (error_code === GAPI.ET_CARD_CHANGED) {
                propertyBusyIndicator.running = true
                gapi.startCardReading()
            }
        }
        function onSignalGenericError() { propertyBusyIndicator.running = false }
        function onSignalSealPictureTaken() {
            page.showKeptPicture()
            propertyRadioButtonCustom.checked = true
            page.setPictureLoaded(true)
        }
        function onSignalSealPictureRefused(reason) {
            mainFormID.propertyPageLoader.activateGeneralPopup(
                qsTranslate("Popup Card", "STR_POPUP_ERROR") + controler.autoTr, page.refusalText(reason), false)
        }
    }

    Component.onCompleted: {
        propertyBusyIndicator.running = true
        clearPreviews()
        setPictureLoaded(false)
        gapi.startCardReading()
        if (gapi.getUseCustomSignature())
            propertyRadioButtonCustom.checked = true
        else
            propertyRadioButtonDefault.checked = true
        if (gapi.customSignImageExist()) {
            showKeptPicture()
            setPictureLoaded(true)
        }
    }
}
