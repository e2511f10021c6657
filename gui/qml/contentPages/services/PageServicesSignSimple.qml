import QtQuick 2.6
import QtQuick.Controls 2.1
import Qt.labs.platform 1.0 as Platform
import eidguiV2 1.0
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "SignPages.js" as SignPages

// One PDF signed with a visible seal where the user put it on the preview of the chosen page.
PageServicesSignSimpleForm {
    id: page
    objectName: "PageServicesSignSimple"

    property bool fileLoaded: false
    property bool cardLoaded: false
    property bool certStatusLoaded: false
    property bool propertySignCertActive: false
    // True while the sign button's check of the signature PIN waits for the card's answer.
    property bool checkingSignPin: false
    // True from the start of a signature this page asked for until its answer: only this page's
    // signature is answered here (a page shown anew does not take an earlier page's answer).
    property bool signing: false
    // The number of this page's signature (GAPI's start slots give it), which its end names.
    property int signature: 0
    property var filesArray: []
    property string propertyOutputSignedFile: ""
    property int pageCount: 0

    ListModel { id: filesModel }

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)

    function currentFile() { return filesModel.count > 0 ? filesModel.get(0).fileUrl : "" }

    function showPage(pageNumber) {
        propertyPDFPreview.propertyBackground.source = SignPages.pageImage(currentFile(), pageNumber)
    }

    function updateIndicators(value) {
        propertySpinBox.upShown = value < pageCount
        propertySpinBox.downShown = value > 1
    }

    function setSealShown(on) {
        var preview = propertyPDFPreview
        preview.propertyDragSigImg.visible = on
        preview.propertyDragSigWaterImg.visible = on
        preview.propertyDragSigWaterImg.source = on ? "qrc:/" + Constants.SIGNATURE_WATERMARK_IMG : ""
        preview.propertyDragSigSignedByNameText.visible = on
        preview.propertyDragSigNumIdText.visible = on
        preview.propertyDragSigDateText.visible = on
        preview.propertyDragSigReasonText.visible = false
        preview.propertyDragSigLocationText.visible = false
        preview.propertyDragSigRect.visible = on
        preview.propertySealShown = on
    }

    function addFile(url) {
        var path = SignPages.localPath(url)
        if (path === currentFile())
            return
        filesModel.clear()
        filesModel.append({ "fileUrl": path })
        filesChanged()
    }

    function filesChanged() {
        if (filesModel.count === 0) {
            fileLoaded = false
            propertyPDFPreview.propertyBackground.source = ""
            setSealShown(false)
            propertyDropText.visible = true
            propertyTitle.text = Qt.binding(function() {
                return qsTranslate("PageServicesSign", "STR_SIGN_TITLE_FILE") + controler.autoTr })
            return
        }
        propertyBusyIndicator.running = true
        var count = gapi.getPDFpageCount(currentFile())
        if (count <= 0) {
            propertyBusyIndicator.running = false
            filesModel.clear()
            filesChanged()
            SignPages.popup(qsTranslate("PageServicesSign", "STR_LOAD_PDF_ERROR"), SignPages.loadErrorText(count, false))
            return
        }
        pageCount = count
        propertySpinBox.propertyMaxDigits = count.toString().length
        // The last page with the last-page switch on; a page the new file does not have becomes 1.
        var pageNumber = propertyCheckLastPage.checked ? count : propertySpinBox.value > count ? 1 : propertySpinBox.value
        propertySpinBox.setValueAndMaximum(pageNumber, count)
        fileLoaded = true
        propertyDropText.visible = false
        propertyTitle.text = Qt.binding(function() {
            return qsTranslate("PageServicesSign", "STR_SIGN_TITLE_SIGN") + controler.autoTr })
        propertyPDFPreview.forceActiveFocus()
        showPage(propertySpinBox.value)
        updateIndicators(propertySpinBox.value)
        setSealShown(true)
    }

    function removeFile() {
        fileLoaded = false
        filesModel.clear()
        filesChanged()
        propertyButtonAdd.forceActiveFocus()
        gapi.closeAllPdfPreviews()
    }

    // The page to sign: the file's last page as it is now with the last-page switch on.
    function signPage() {
        return propertyCheckLastPage.checked ? gapi.getPDFpageCount(currentFile()) : propertySpinBox.value
    }

    // The page the file must still have: none to check for its last page.
    function checkedPage() {
        return propertyCheckLastPage.checked ? 0 : propertySpinBox.value
    }

    // The file has fewer pages than when it was added: the page choice and the preview follow it.
    function countPagesAgain() {
        filesChanged()
    }

    function fileSignable() {
        return SignPages.inputsSignable([currentFile()], true, signDialogs, checkedPage(), countPagesAgain)
    }

    // The sign button's check answered: signing goes on only with the file and the card that are
    // there now (either may have gone while the card worked).
    function signPinChecked(triesLeft) {
        checkingSignPin = false
        propertyBusyIndicator.running = false
        if (!fileLoaded || !cardLoaded || !certStatusLoaded)
            return
        if (!SignPages.signCheckPassed(triesLeft, propertySignCertActive))
            return
        if (!fileSignable())
            return
        var proposed = SignPages.freeName(Functions.replaceFileSuffix(currentFile(), "_signed.pdf"))
        outputDialog.folder = SignPages.fileUrl(proposed.substring(0, proposed.lastIndexOf("/")))
        outputDialog.open()
        // Once the dialog exists: its name field takes the proposal then.
        outputDialog.currentFile = SignPages.fileUrl(proposed)
    }

    // Card work the page waits for ends without its answer (a card error, a card event).
    function stopWaiting() {
        checkingSignPin = false
        propertyBusyIndicator.running = false
    }

    function startSigning(outputUrl) {
        // The card left, or the file went, while the dialog was open: the card's report shows.
        if (!fileLoaded || !cardLoaded)
            return
        var output = SignPages.localPath(outputUrl)
        var input = currentFile()
        if (SignPages.outputIsInput(output, [input])) {
            signDialogs.showFailure(qsTranslate("PageServicesSign", "STR_SIGN_OUTPUT_IS_INPUT") + controler.autoTr)
            return
        }
        // The file may have changed while the dialog was open.
        if (!fileSignable())
            return
        propertyBusyIndicator.running = true
        propertyPDFPreview.updateSignPreview()
        propertyOutputSignedFile = output
        signing = true
        signature = gapi.startSigningPDF(input, output, signPage(), propertyPDFPreview.propertyCoordX,
                                         propertyPDFPreview.propertyCoordY, "", "", false, false)
        mainFormID.propertyPageLoader.signatureStarted(signature, page, false, true, output, [], "")
    }

    // Whether the report being told is this page's signature's.
    function ownReport() {
        return signing && gapi.reportingSignature() === signature
    }

    Connections {
        target: gapi
        function onSignalCardDataChanged() {
            mainFormID.propertyPageLoader.propertCardType = gapi.getDataCardIdentifyValue(GAPI.Documenttype)
            Functions.updateSealDataPreview()
            propertyBusyIndicator.running = false
            cardLoaded = true
            gapi.startGetCertStatus(Constants.SIGNATURE_CERT)
            propertyButtonAdd.forceActiveFocus()
        }
        function onSignalCertStatusChanged(certStatus, certType) {
            propertySignCertActive = certStatus !== Constants.QUARN_CERTIF_STATUS_SUSPENDED
            certStatusLoaded = true
        }
        function onSignalTriesLeftPinFinished(triesLeft, pin) {
            if (checkingSignPin && pin === GAPI.SignPin)
                signPinChecked(triesLeft)
        }
        function onSignalReaderContext() {
            stopWaiting()
        }
        function onSignalCardAccessError(error_code) {
            stopWaiting()
            // The signature's own end is its failure, told whatever the card's news said before it
            // (a removal's pop-up stays its own). A card that refused the signature is still there
            // to sign with; one that left is gone.
            if (ownReport()) {
                signing = false
                propertyOutputSignedFile = ""
                signDialogs.showFailure(SignPages.cardErrorText(error_code) + controler.autoTr)
                if (SignPages.cardLeft(error_code)) {
                    cardLoaded = false
                    certStatusLoaded = false
                }
            } else if (cardLoaded) {
                SignPages.reportCardError(error_code)
                if (SignPages.cardUnusableAfter(error_code)) {
                    cardLoaded = false
                    certStatusLoaded = false
                }
            }
            propertyBusyIndicator.running = false
            propertyButtonAdd.forceActiveFocus()
        }
        function onSignalCardChanged(error_code) {
            stopWaiting()
            SignPages.reportCardEvent(error_code)
            if (error_code === GAPI.ET_CARD_REMOVED) {
                SignPages.resetSealCardData(propertyPDFPreview)
                cardLoaded = false
                certStatusLoaded = false
            } else if (error_code === GAPI.ET_CARD_CHANGED) {
                propertyBusyIndicator.running = true
                cardLoaded = true
                gapi.startCardReading()
            } else {
                cardLoaded = false
                certStatusLoaded = false
            }
        }
        function onSignalPdfSignSucess(error_code) {
            if (!signing)
                return
            signing = false
            propertyBusyIndicator.running = false
            var texts = SignPages.successTexts(error_code, false, true)
            signDialogs.showSuccess(texts.title + controler.autoTr, texts.first === "" ? "" : texts.first + controler.autoTr,
                                    texts.second + controler.autoTr, propertyOutputSignedFile)
        }
        function onSignalPdfSignFail(error_code) {
            if (!signing)
                return
            signing = false
            signDialogs.showFailure(SignPages.failureText(error_code) + controler.autoTr)
            propertyBusyIndicator.running = false
            propertyOutputSignedFile = ""
        }
        function onSignalPdfFileRefused(reason, file) {
            if (!signing)
                return
            signing = false
            propertyBusyIndicator.running = false
            propertyOutputSignedFile = ""
            signDialogs.showFailure(SignPages.refusedFileText(reason, file) + controler.autoTr)
        }
        function onSignalSignInputsUnreadable(files) {
            if (!signing)
                return
            signing = false
            propertyBusyIndicator.running = false
            propertyOutputSignedFile = ""
            signDialogs.showFailure(SignPages.unreadableText(files) + controler.autoTr)
        }
        function onSignalGenericError(error_code) {
            stopWaiting()
            if (!ownReport())
                return
            signing = false
            propertyOutputSignedFile = ""
            signDialogs.showFailure(SignPages.genericErrorText(error_code) + controler.autoTr)
        }
        // After the signature's reports: one that ended without any (a failure outside the SDK, a
        // reader choice asked for) waits no more.
        function onSignalSignatureEnded(number, end) {
            if (!signing || number !== signature)
                return
            signing = false
            propertyBusyIndicator.running = false
            if (end.report === "")
                signDialogs.showFailure(SignPages.endFailureText(end) + controler.autoTr)
        }
    }

    Connections {
        target: image_provider_pdf
        function onSignalPdfSourceChanged(pdfWidth, pdfHeight, pageWidthPoints, pageHeightPoints) {
            propertyPDFPreview.propertyPdfPageWidthPoints = pageWidthPoints
            propertyPDFPreview.propertyPdfPageHeightPoints = pageHeightPoints
            propertyBusyIndicator.running = false
        }
    }

    propertyDropArea.onDropped: {
        if (!drop.hasUrls) {
            propertyPDFPreview.updateSignPreview()
            return
        }
        propertyPDFPreview.updateSignPreview()
        filesArray = drop.urls
        if (filesArray.length === 1) {
            addFile(filesArray[0])
        } else {
            SignPages.popup(qsTranslate("Popup File", "STR_POPUP_FILE_UNIQUE"),
                            qsTranslate("Popup File", "STR_POPUP_FILE_UNIQUE_MULTI"))
        }
    }

    propertyMouseAreaPreview.onClicked: inputDialog.open()
    propertyButtonAdd.onClicked: inputDialog.open()
    propertyButtonRemove.onClicked: removeFile()
    propertyButtonRemove.enabled: fileLoaded
    propertyButtonSign.enabled: fileLoaded && cardLoaded && certStatusLoaded && !checkingSignPin && !signing
    // The signature PIN's tries first (a blocked PIN stops signing before any dialog): asked as a
    // card task, answered in signPinChecked.
    propertyButtonSign.onClicked: {
        // A click queued before the button was disabled ends here: it would ask twice.
        if (checkingSignPin || signing)
            return
        if (SignPages.refuseSealThatDoesNotFit(propertyPDFPreview, signDialogs, [currentFile()], signPage(), false))
            return
        // A file replaced or made unreadable since it was listed, or without the page now, stops it
        // before the card is asked.
        if (!fileSignable())
            return
        checkingSignPin = true
        propertyBusyIndicator.running = true
        gapi.getTriesLeftSignPin()
    }

    propertySpinBox.enabled: fileLoaded && !propertyCheckLastPage.checked
    // A page typed above the page count is 1, as a value above it is; the spin box would take its
    // maximum, the last page.
    propertySpinBox.typedAboveMaximum: 1
    propertySpinBox.editable: fileLoaded
    propertySpinBox.onValueChanged: {
        if (!fileLoaded)
            return
        if (propertySpinBox.value > pageCount)
            propertySpinBox.value = 1
        showPage(propertySpinBox.value)
        updateIndicators(propertySpinBox.value)
    }
    propertyCheckLastPage.enabled: fileLoaded
    propertyCheckLastPage.onCheckedChanged: {
        if (!fileLoaded)
            return
        propertySpinBox.value = pageCount
        showPage(propertyCheckLastPage.checked ? pageCount : propertySpinBox.value)
        updateIndicators(propertySpinBox.value)
    }

    Platform.FileDialog {
        id: inputDialog
        objectName: "signInputDialog"
        title: qsTranslate("Popup File", "STR_POPUP_FILE_INPUT") + controler.autoTr
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: SignPages.pdfFilters()
        folder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation)
        onAccepted: page.addFile(inputDialog.file.toString())
    }

    Platform.FileDialog {
        id: outputDialog
        objectName: "signOutputDialog"
        title: qsTranslate("Popup File", "STR_POPUP_FILE_OUTPUT") + controler.autoTr
        fileMode: Platform.FileDialog.SaveFile
        nameFilters: SignPages.pdfFilters()
        onAccepted: page.startSigning(outputDialog.file.toString())
    }

    SignResultDialogs { id: signDialogs }

    Component.onCompleted: {
        if (gapi.getShortcutFlag() > 0)
            filesModel.append({ "fileUrl": gapi.getShortcutInputPDF() })
        propertyBusyIndicator.running = true
        SignPages.resetSealCardData(propertyPDFPreview)
        setSealShown(false)
        if (filesModel.count > 0)
            filesChanged()
        gapi.startCardReading()
    }
    Component.onDestruction: {
        if (gapi)
            gapi.closeAllPdfPreviews()
    }
}
