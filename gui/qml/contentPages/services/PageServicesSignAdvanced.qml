import QtQuick 2.6
import QtQuick.Controls 2.1
import Qt.labs.platform 1.0 as Platform
import eidguiV2 1.0
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "SignPages.js" as SignPages

// One or many files signed as PDF signatures or as XAdES in an ASiC container. The choices and the
// files live in the page loader for the whole run: the page takes them back each time it is shown
// and writes every change there at once.
PageServicesSignAdvancedForm {
    id: page
    objectName: "PageServicesSignAdvanced"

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
    property string propertyOutputSignedFile: ""
    // Page counts of the files seen, by path (the count is asked once per file).
    property var pageCounts: ({})
    // While the page takes back its choices, the changes are not written back.
    property bool restoring: false
    // The PDF batch being signed (its inputs and folder) and the inputs it has signed so far, as
    // GAPI reports them before the batch's result: a batch that ends early tells what it wrote.
    property var batchInputs: []
    property string batchFolder: ""
    property var batchSigned: []

    readonly property var loader: mainFormID.propertyPageLoader
    readonly property var backupModel: mainFormID.propertyPageLoader.propertyBackupfilesModel

    ListModel { id: filesModel }

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)

    function isPades() { return propertyRadioButtonPADES.checked }

    function listedFiles() {
        var files = []
        for (var i = 0; i < filesModel.count; ++i)
            files.push(filesModel.get(i).fileUrl)
        return files
    }

    function lastFile() { return filesModel.count > 0 ? filesModel.get(filesModel.count - 1).fileUrl : "" }

    function pageCountOf(path) {
        if (!pageCounts.hasOwnProperty(path))
            pageCounts[path] = gapi.getPDFpageCount(path)
        return pageCounts[path]
    }

    // The smallest page count of the listed files: the highest page every one of them has.
    function smallestPageCount() {
        var smallest = 0
        for (var i = 0; i < filesModel.count; ++i) {
            var count = pageCountOf(filesModel.get(i).fileUrl)
            if (count > 0 && (smallest === 0 || count < smallest))
                smallest = count
        }
        return smallest
    }

    function backupHolds(path) {
        for (var i = 0; i < backupModel.count; ++i) {
            if (backupModel.get(i).fileUrl === path)
                return true
        }
        return false
    }

    function listHolds(path) {
        for (var i = 0; i < filesModel.count; ++i) {
            if (filesModel.get(i).fileUrl === path)
                return true
        }
        return false
    }

    // Appends a file to the list and to the backup list; false when the backup list held it.
    function addPath(path) {
        if (backupHolds(path))
            return false
        backupModel.append({ "fileUrl": path })
        filesModel.append({ "fileUrl": path })
        return true
    }

    function addUrls(urls) {
        var repeated = false
        for (var i = 0; i < urls.length; ++i) {
            var path = SignPages.localPath(urls[i])
            if (gapi.isFile(path)) {
                if (!addPath(path))
                    repeated = true
            } else if (gapi.isDirectory(path)) {
                var files = gapi.getFilesFromDirectory(path)
                for (var j = 0; j < files.length; ++j) {
                    if (!addPath(files[j]))
                        repeated = true
                }
            }
        }
        if (repeated)
            SignPages.popup(qsTranslate("PageServicesSign", "STR_FILE_UPLOAD_FAIL"),
                            qsTranslate("PageServicesSign", "STR_FILE_ALREADY_UPLOADED"))
        filesChanged()
        propertyListViewFiles.positionViewAtEnd()
        propertyListViewFiles.currentIndex = filesModel.count - 1
    }

    function removeFile(index) {
        var path = filesModel.get(index).fileUrl
        gapi.closePdfPreview(path)
        for (var i = 0; i < backupModel.count; ++i) {
            if (backupModel.get(i).fileUrl === path) {
                backupModel.remove(i)
                break
            }
        }
        filesModel.remove(index)
        filesChanged()
    }

    // A removal from the keyboard leaves the focus on the next file's remove, so that the keys go
    // on through the list (once the list has taken the removal in).
    function removeFileByKey(index) {
        removeFile(index)
        propertyListViewFiles.forceLayout()
        if (propertyListViewFiles.currentItem)
            propertyListViewFiles.currentItem.forceActiveFocus()
    }

    function removeAll() {
        backupModel.clear()
        filesModel.clear()
        gapi.closeAllPdfPreviews()
        filesChanged()
    }

    // The list again from the backup list, with the files that still exist.
    function rebuildList() {
        filesModel.clear()
        for (var i = 0; i < backupModel.count; ++i) {
            var path = backupModel.get(i).fileUrl
            if (gapi.fileExists(path))
                filesModel.append({ "fileUrl": path })
        }
    }

    function setSealShown(on) {
        var preview = propertyPDFPreview
        var seal = on && propertySwitchSignShow.checked
        preview.propertySealShown = seal
        preview.propertyDragSigRect.visible = seal
        preview.propertyDragSigImg.visible = seal
        preview.propertyDragSigWaterImg.visible = seal
        preview.propertyDragSigWaterImg.source = seal ? "qrc:/" + Constants.SIGNATURE_WATERMARK_IMG : ""
        preview.propertyDragSigReasonText.visible = seal
        preview.propertyDragSigSignedByNameText.visible = seal
        preview.propertyDragSigNumIdText.visible = seal
        preview.propertyDragSigDateText.visible = seal
        preview.propertyDragSigLocationText.visible = seal
    }

    // The preview provider draws the page on this thread: the page image has its size once its
    // source is set, and the kept seal position applies to it then. So the seal is where the person
    // left it whenever a page shows: files added to an empty list, the PDF format chosen again,
    // another page.
    function showPage(pageNumber) {
        propertyPDFPreview.propertyBackground.source = SignPages.pageImage(lastFile(), pageNumber)
        placeSealAtBackup()
    }

    function updateIndicators(value, count) {
        var smallest = smallestPageCount()
        propertySpinBox.upShown = !(value >= count || (smallest > 0 && value >= smallest))
        propertySpinBox.downShown = value > 1
    }

    // In PDF format a file that is no readable PDF leaves the list (the backup list keeps it, for
    // the XAdES format); the first such file says why.
    function dropUnreadablePdfs() {
        var refused = 0
        for (var i = filesModel.count - 1; i >= 0; --i) {
            var count = pageCountOf(filesModel.get(i).fileUrl)
            if (count <= 0) {
                refused = count
                filesModel.remove(i)
            }
        }
        if (refused !== 0)
            SignPages.popup(qsTranslate("PageServicesSign", "STR_LOAD_PDF_ERROR"), SignPages.loadErrorText(refused, true))
    }

    function filesChanged() {
        if (isPades())
            dropUnreadablePdfs()
        if (filesModel.count === 0) {
            fileLoaded = false
            propertyDropFileText.visible = true
            propertyDropPreviewText.visible = true
            propertyPDFPreview.propertyBackground.source = ""
            setSealShown(false)
            propertyButtonAdd.forceActiveFocus()
            return
        }
        fileLoaded = true
        propertyDropFileText.visible = false
        if (isPades()) {
            var count = pageCountOf(lastFile())
            propertySpinBox.propertyMaxDigits = count.toString().length
            propertyBusyIndicator.running = true
            var smallest = smallestPageCount()
            if (propertyCheckLastPage.checked || propertySpinBox.value > count)
                propertySpinBox.value = count
            if (!propertyCheckLastPage.checked && propertySpinBox.value > smallest)
                propertySpinBox.value = smallest
            updateIndicators(propertySpinBox.value, count)
            propertyDropPreviewText.visible = false
            showPage(propertySpinBox.value)
            setSealShown(true)
            propertyBusyIndicator.running = false
        } else {
            propertyDropPreviewText.visible = true
            propertyPDFPreview.propertyBackground.source = ""
            setSealShown(false)
        }
        propertySettingsTitle.forceActiveFocus()
    }

    // The choices kept by the page loader.
    function restore() {
        restoring = true
        propertyRadioButtonPADES.checked = loader.propertyBackupFormatPades
        propertyRadioButtonXADES.checked = !loader.propertyBackupFormatPades
        propertySwitchSignShow.checked = loader.propertyBackupSignShow
        propertySwitchSignReduced.checked = loader.propertyBackupSignReduced
        propertySpinBox.value = loader.propertyBackupPage
        propertyCheckLastPage.checked = loader.propertyBackupLastPage
        propertyTextFieldReason.text = loader.propertyBackupLocal
        propertyTextFieldLocal.text = loader.propertyBackupReason
        rebuildList()
        if (gapi.getShortcutFlag() > 0) {
            var start = gapi.getShortcutInputPDF()
            if (start !== "" && !listHolds(start))
                filesModel.append({ "fileUrl": start })
        }
        applyFormat()
        applySignShow()
        applyReduced()
        restoring = false
        filesChanged()
    }

    function placeSealAtBackup() {
        var image = propertyPDFPreview.propertyBackground
        propertyPDFPreview.setSignPreview(loader.propertyBackupCoordX * image.width,
                                          loader.propertyBackupCoordY * image.height)
    }

    // Takes the seal position and keeps it (fractions of the page image, its top left corner). A
    // page that cannot hold the seal keeps none: the seal is not on it.
    function storeSealPosition() {
        var image = propertyPDFPreview.propertyBackground
        propertyPDFPreview.updateSignPreview()
        if (image.width > 0 && image.height > 0 && propertyPDFPreview.sealFits) {
            loader.propertyBackupCoordX = propertyPDFPreview.propertyDragSigRect.x / image.width
            loader.propertyBackupCoordY = propertyPDFPreview.propertyDragSigRect.y / image.height
        }
    }

    // The looks of the format shown. Only the user's choice of format is kept (the radio buttons'
    // handler): the page's own set-up, before its choices come back, keeps nothing.
    function applyFormat() {
        var pades = isPades()
        propertyDropFileText.text = qsTranslate("PageServicesSign", "STR_SIGN_DROP_MULTI") + controler.autoTr
        propertyDropPreviewText.text = (pades ? qsTranslate("PageServicesSign", "STR_SIGN_DROP_MULTI")
                                              : qsTranslate("PageServicesSign", "STR_SIGN_NOT_PREVIEW")) + controler.autoTr
        var opacity = pades ? 1.0 : Constants.OPACITY_SERVICES_SIGN_ADVANCE_TEXT_DISABLED
        propertyTextFieldReason.opacity = opacity
        propertyTextFieldLocal.opacity = opacity
    }

    function applySignShow() {
        var on = propertySwitchSignShow.checked
        if (!restoring)
            loader.propertyBackupSignShow = on
        propertySpinBox.textShown = on
        var opacity = on ? 1.0 : Constants.OPACITY_SIGNATURE_TEXT_DISABLED
        propertyPageText.opacity = opacity
        propertySpinBox.opacity = opacity
        setSealShown(fileLoaded && isPades())
    }

    function applyReduced() {
        var small = propertySwitchSignReduced.checked
        if (!restoring)
            loader.propertyBackupSignReduced = small
        var preview = propertyPDFPreview
        preview.propertyReducedChecked = small
        preview.propertyDragSigReasonText.height = small ? 0 : preview.propertySigLineHeight + Constants.SIZE_SIGNATURE_SEAL_TEXT_V_SPACE
        preview.propertyDragSigLocationText.height = small ? 0 : preview.propertySigLineHeight + Constants.SIZE_SIGNATURE_SEAL_TEXT_V_SPACE
        showReasonAndLocation()
        // The larger seal may have moved up to stay on the page: kept where it shows, so that the
        // pages shown after and the signature have it there too.
        if (!restoring)
            storeSealPosition()
    }

    function showReasonAndLocation() {
        var preview = propertyPDFPreview
        var small = propertySwitchSignReduced.checked
        preview.propertyDragSigReasonText.text = small ? "" : propertyTextFieldReason.text
        var location = propertyTextFieldLocal.text
        preview.propertyDragSigLocationText.text = small || location === ""
                ? "" : qsTranslate("PageServicesSign", "STR_SIGN_LOCATION") + controler.autoTr + ": " + location
    }

    // The page to sign: the spin box's, or 0 (each document's last page) for a batch with the
    // last-page switch on.
    function signingCoordinates() {
        if (!propertySwitchSignShow.checked)
            return [-1, -1]
        propertyPDFPreview.updateSignPreview()
        return [propertyPDFPreview.propertyCoordX, propertyPDFPreview.propertyCoordY]
    }

    // The page each PDF must still have: none to check for a seal not shown (it goes on the first
    // page) or on each one's last page.
    function checkedPage() {
        return !propertySwitchSignShow.checked || propertyCheckLastPage.checked ? 0 : propertySpinBox.value
    }

    // A listed file has fewer pages than when it was added: the counts are read again, and the page
    // choice and the preview follow them.
    function countPagesAgain() {
        pageCounts = ({})
        filesChanged()
    }

    // The files can still be signed (SignPages.inputsSignable), read as they are now.
    function filesSignable(files) {
        return SignPages.inputsSignable(files, isPades(), signDialogs, checkedPage(), countPagesAgain)
    }

    // Whether a signature may start now: files listed and the card there (the card may have left
    // while a dialog was open; its report shows then).
    function canSignNow() {
        return filesModel.count > 0 && cardLoaded
    }

    // A failure's text, followed for a PDF batch that ended early by what it wrote and what not.
    function failureWithBatch(text) {
        return SignPages.withBatchResult(text, batchInputs, batchFolder, batchSigned)
    }

    // Card work the page waits for ends without its answer (a card error, a card event).
    function stopWaiting() {
        checkingSignPin = false
        propertyBusyIndicator.running = false
    }

    function outputAccepted(outputUrl) {
        if (!canSignNow())
            return
        var output = SignPages.localPath(outputUrl)
        var inputs = listedFiles()
        if (SignPages.outputIsInput(output, inputs)) {
            signDialogs.showFailure(qsTranslate("PageServicesSign", "STR_SIGN_OUTPUT_IS_INPUT") + controler.autoTr)
            return
        }
        // The files may have changed while the dialog was open.
        if (!filesSignable(inputs))
            return
        propertyBusyIndicator.running = true
        batchInputs = []
        signing = true
        if (isPades()) {
            var xy = signingCoordinates()
            var pageNumber = propertyCheckLastPage.checked ? gapi.getPDFpageCount(inputs[0]) : propertySpinBox.value
            propertyOutputSignedFile = output
            signature = gapi.startSigningPDF(inputs[0], output, pageNumber, xy[0], xy[1],
                                             propertyTextFieldReason.text, propertyTextFieldLocal.text, false,
                                             propertySwitchSignReduced.checked)
        } else {
            propertyOutputSignedFile = output.substring(0, output.lastIndexOf("/"))
            if (inputs.length === 1)
                signature = gapi.startSigningXADES(inputs[0], output, false)
            else
                signature = gapi.startSigningBatchXADES(inputs, output, false)
        }
        mainFormID.propertyPageLoader.signatureStarted(signature, page, filesModel.count > 1, isPades(),
                                                       propertyOutputSignedFile, [], "")
    }

    function folderAccepted(folderUrl) {
        if (!canSignNow())
            return
        var folder = SignPages.localPath(folderUrl)
        var inputs = []
        var all = listedFiles()
        for (var i = 0; i < all.length; ++i) {
            if (inputs.indexOf(all[i]) < 0)
                inputs.push(all[i])
        }
        // The signing library names each signed copy after its input; none may replace an input
        // (by any spelling of its path) or another copy, and a file of that name already in the
        // folder is replaced only when the user says so.
        var replaces = SignPages.batchReplacementText(inputs, folder)
        if (replaces !== "") {
            signDialogs.showFailure(replaces + controler.autoTr)
            return
        }
        // The files may have changed while the dialog was open.
        if (!filesSignable(inputs))
            return
        var outputs = SignPages.batchOutputNames(inputs, folder)
        var existing = []
        for (var j = 0; j < outputs.length; ++j) {
            if (gapi.fileExists(outputs[j]))
                existing.push(outputs[j])
        }
        if (existing.length > 0) {
            signDialogs.askReplace(SignPages.replacedFilesText(existing), function() { signBatch(inputs, folder) })
            return
        }
        signBatch(inputs, folder)
    }

    function signBatch(inputs, folder) {
        if (!canSignNow())
            return
        propertyBusyIndicator.running = true
        var xy = signingCoordinates()
        propertyOutputSignedFile = folder
        batchInputs = inputs
        batchFolder = folder
        batchSigned = []
        signing = true
        signature = gapi.startSigningBatchPDF(inputs, folder, propertyCheckLastPage.checked ? 0 : propertySpinBox.value,
                                              xy[0], xy[1], propertyTextFieldReason.text, propertyTextFieldLocal.text,
                                              false, propertySwitchSignReduced.checked)
        mainFormID.propertyPageLoader.signatureStarted(signature, page, filesModel.count > 1, true, folder, inputs, folder)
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
            // The signature's own end is its failure, with what a batch wrote: told whatever the
            // card's news said before it (a removal's pop-up stays its own). A card that refused
            // the signature is still there to sign with; one that left is gone.
            if (ownReport()) {
                signing = false
                propertyOutputSignedFile = ""
                signDialogs.showFailure(page.failureWithBatch(SignPages.cardErrorText(error_code)) + controler.autoTr)
                if (SignPages.cardLeft(error_code)) {
                    cardLoaded = false
                    certStatusLoaded = false
                }
            } else if (cardLoaded) {
                SignPages.reportCardError(error_code)
                if (SignPages.cardUnusableAfter(error_code))
                    cardLoaded = false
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
            var texts = SignPages.successTexts(error_code, filesModel.count > 1, isPades())
            signDialogs.showSuccess(texts.title + controler.autoTr, texts.first === "" ? "" : texts.first + controler.autoTr,
                                    texts.second + controler.autoTr, propertyOutputSignedFile)
            propertyBusyIndicator.running = false
        }
        function onSignalPdfBatchSigned(signedFiles) {
            if (signing)
                batchSigned = signedFiles
        }
        function onSignalPdfSignFail(error_code) {
            if (!signing)
                return
            signing = false
            signDialogs.showFailure(page.failureWithBatch(SignPages.failureText(error_code)) + controler.autoTr)
            propertyBusyIndicator.running = false
            propertyOutputSignedFile = ""
        }
        function onSignalPdfFileRefused(reason, file) {
            if (!signing)
                return
            signing = false
            propertyBusyIndicator.running = false
            propertyOutputSignedFile = ""
            signDialogs.showFailure(page.failureWithBatch(SignPages.refusedFileText(reason, file)) + controler.autoTr)
        }
        function onSignalSignInputsUnreadable(files) {
            if (!signing)
                return
            signing = false
            propertyBusyIndicator.running = false
            propertyOutputSignedFile = ""
            signDialogs.showFailure(page.failureWithBatch(SignPages.unreadableText(files)) + controler.autoTr)
        }
        function onSignalGenericError(error_code) {
            stopWaiting()
            if (!ownReport())
                return
            signing = false
            propertyBusyIndicator.running = false
            propertyOutputSignedFile = ""
            signDialogs.showFailure(page.failureWithBatch(SignPages.genericErrorText(error_code)) + controler.autoTr)
        }
        // After the signature's reports: one that ended without any (a failure outside the SDK, a
        // reader choice asked for) waits no more.
        function onSignalSignatureEnded(number, end) {
            if (!signing || number !== signature)
                return
            signing = false
            propertyBusyIndicator.running = false
            if (end.report === "")
                signDialogs.showFailure(page.failureWithBatch(SignPages.endFailureText(end)) + controler.autoTr)
        }
    }

    Connections {
        target: image_provider_pdf
        function onSignalPdfSourceChanged(pdfWidth, pdfHeight, pageWidthPoints, pageHeightPoints) {
            propertyPDFPreview.propertyPdfPageWidthPoints = pageWidthPoints
            propertyPDFPreview.propertyPdfPageHeightPoints = pageHeightPoints
            propertyPDFPreview.updateSignPreview()
        }
    }

    // The page loader tells when the page's column has reached its width.
    Connections {
        target: mainFormID.propertyPageLoader
        function onPropertyAnimationExtendedFinishedChanged() {
            if (mainFormID.propertyPageLoader.propertyAnimationExtendedFinished)
                page.restore()
        }
    }

    // Files dropped on the preview.
    propertyDropAreaPreview.onDropped: {
        if (drop.hasUrls)
            addUrls(drop.urls)
    }
    // Moved by a drag or by the keys: kept for every page shown after.
    propertyPDFPreview.onSealMoved: storeSealPosition()
    propertyDropAreaFiles.onDropped: {
        if (drop.hasUrls)
            addUrls(drop.urls)
    }
    propertyMouseAreaFiles.onClicked: inputDialog.open()
    propertyMouseAreaPreview.onClicked: inputDialog.open()
    propertyButtonAdd.onClicked: inputDialog.open()
    propertyButtonRemoveAll.enabled: fileLoaded
    propertyButtonRemoveAll.onClicked: removeAll()

    propertyListViewFiles.model: filesModel
    // One stop of the Tab chain while it lists files: the arrows move through the files, and the
    // current file's remove takes Enter, Space and Delete. The settings title, which has the focus
    // once files were added, is a stop too, so that Tab and Shift+Tab go on from there through the
    // page rather than to the start of the window.
    propertyListViewFiles.activeFocusOnTab: filesModel.count > 0
    propertySettingsTitle.activeFocusOnTab: true
    readonly property var fileScrollBar: propertyListViewFiles.ScrollBar.vertical
    propertyListViewFiles.delegate: Item {
        id: fileEntry
        objectName: "signAdvancedFileEntry" + index
        // Beside the scroll bar while it shows, not under it.
        width: propertyListViewFiles.width - Constants.SIZE_LISTVIEW_IMAGE_SPACE
               - (fileScrollBar && fileScrollBar.visible ? fileScrollBar.width : 0)
        height: Math.max(fileName.implicitHeight, Constants.SIZE_IMAGE_FILE_REMOVE) + 4
        focus: ListView.isCurrentItem
        Accessible.role: Accessible.Button
        Accessible.name: qsTranslate("PageServicesSign", "STR_SIGN_REMOVE_BUTTON") + controler.autoTr + " " + fileUrl
        Keys.onPressed: {
            if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space
                    && event.key !== Qt.Key_Delete)
                return
            event.accepted = true
            page.removeFileByKey(index)
        }
        Text {
            id: fileName
            objectName: "signAdvancedFile" + index
            x: Constants.SIZE_TEXT_FIELD_H_SPACE / 2
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - removeIcon.width - Constants.SIZE_LISTVIEW_IMAGE_SPACE * 2
            text: fileUrl
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            font.pixelSize: Constants.SIZE_TEXT_FIELD
            font.family: lato.name
            font.bold: fileEntry.activeFocus
            color: Constants.COLOR_TEXT_BODY
        }
        Image {
            id: removeIcon
            objectName: "signAdvancedRemoveFile" + index
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Constants.SIZE_IMAGE_FILE_REMOVE
            height: Constants.SIZE_IMAGE_FILE_REMOVE
            source: "qrc:/images/icon_remove_file.png"
            fillMode: Image.PreserveAspectFit
            Rectangle {
                objectName: "signAdvancedRemoveFocus" + index
                anchors.fill: parent
                anchors.margins: -2
                color: "transparent"
                border.width: 2
                border.color: Constants.COLOR_MAIN_BLUE
                visible: fileEntry.activeFocus
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.removeFile(index)
            }
        }
    }

    propertyButtonSign.enabled: fileLoaded && cardLoaded && certStatusLoaded && !checkingSignPin && !signing
    // The signature PIN's tries first (a blocked PIN stops signing before any dialog): asked as a
    // card task, answered in signPinChecked.
    propertyButtonSign.onClicked: {
        // A click queued before the button was disabled ends here: it would ask twice.
        if (checkingSignPin || signing)
            return
        // The page of each file as the signature will take it: a batch signs each one's last page
        // with the last-page switch on.
        var files = listedFiles()
        if (isPades() && SignPages.refuseSealThatDoesNotFit(propertyPDFPreview, signDialogs, files,
                                                            files.length > 1 && propertyCheckLastPage.checked
                                                            ? 0 : propertySpinBox.value,
                                                            propertySwitchSignReduced.checked))
            return
        // A file replaced or made unreadable since it was listed, or without the page now, stops it
        // before the card is asked.
        if (!filesSignable(files))
            return
        checkingSignPin = true
        propertyBusyIndicator.running = true
        gapi.getTriesLeftSignPin()
    }

    // The sign button's check answered: signing goes on only with the files and the card that are
    // there now (files may have been removed, or the card pulled, while the card worked).
    function signPinChecked(triesLeft) {
        checkingSignPin = false
        propertyBusyIndicator.running = false
        if (!fileLoaded || !canSignNow() || !certStatusLoaded)
            return
        if (!SignPages.signCheckPassed(triesLeft, propertySignCertActive))
            return
        var files = listedFiles()
        if (!filesSignable(files))
            return
        var last = files[files.length - 1]
        if (files.length === 1) {
            var proposed = SignPages.freeName(Functions.replaceFileSuffix(files[0], isPades() ? "_signed.pdf"
                                                                                               : "_xadessign.asics"))
            openOutputDialog(proposed)
        } else if (isPades()) {
            folderDialog.open()
        } else {
            openOutputDialog(SignPages.freeName(last.substring(0, last.lastIndexOf("/") + 1) + "xadessign.asice"))
        }
    }

    function openOutputDialog(proposed) {
        outputDialog.nameFilters = isPades() ? SignPages.pdfFilters() : SignPages.asicFilters()
        outputDialog.folder = SignPages.fileUrl(proposed.substring(0, proposed.lastIndexOf("/")))
        outputDialog.open()
        // Once the dialog exists: its name field takes the proposal then.
        outputDialog.currentFile = SignPages.fileUrl(proposed)
    }

    propertyRadioButtonPADES.onCheckedChanged: {
        if (restoring)
            return
        loader.propertyBackupFormatPades = isPades()
        applyFormat()
        rebuildList()
        filesChanged()
    }
    propertyTextFieldReason.enabled: fileLoaded && isPades()
    propertyTextFieldLocal.enabled: fileLoaded && isPades()
    propertyTextFieldReason.onTextChanged: {
        showReasonAndLocation()
        if (!restoring)
            loader.propertyBackupLocal = propertyTextFieldReason.text
    }
    propertyTextFieldLocal.onTextChanged: {
        showReasonAndLocation()
        if (!restoring)
            loader.propertyBackupReason = propertyTextFieldLocal.text
    }

    propertySpinBox.enabled: fileLoaded && isPades() && !propertyCheckLastPage.checked && propertySwitchSignShow.checked
    propertySpinBox.editable: propertySwitchSignShow.checked
    propertySpinBox.onValueChanged: {
        if (restoring || !fileLoaded || !isPades())
            return
        var smallest = smallestPageCount()
        if (!propertyCheckLastPage.checked && smallest > 0 && propertySpinBox.value > smallest)
            propertySpinBox.value = 1
        showPage(propertySpinBox.value)
        loader.propertyBackupPage = propertySpinBox.value
        updateIndicators(propertySpinBox.value, pageCountOf(lastFile()))
    }
    propertyCheckLastPage.enabled: fileLoaded && isPades() && propertySwitchSignShow.checked
    propertyCheckLastPage.onCheckedChanged: {
        if (restoring)
            return
        loader.propertyBackupLastPage = propertyCheckLastPage.checked
        if (!fileLoaded || !isPades())
            return
        var count = pageCountOf(lastFile())
        if (propertyCheckLastPage.checked) {
            propertySpinBox.value = count
            propertyPageText.opacity = Constants.OPACITY_SIGNATURE_TEXT_DISABLED
        } else {
            propertyPageText.opacity = 1.0
            var smallest = smallestPageCount()
            if (propertySpinBox.value > smallest)
                propertySpinBox.value = smallest
        }
        showPage(propertySpinBox.value)
    }
    propertySwitchSignShow.enabled: isPades()
    propertySwitchSignShow.onCheckedChanged: {
        if (!restoring)
            applySignShow()
    }
    propertySwitchSignReduced.enabled: isPades() && propertySwitchSignShow.checked
    propertySwitchSignReduced.onCheckedChanged: {
        if (!restoring)
            applyReduced()
    }

    onPropertyHelpPadesHoveredChanged: showHelp(propertyHelpPades, propertyHelpPadesHovered, QT_TRANSLATE_NOOP("PageServicesSign", "STR_SIGN_PDF_FILES"))
    onPropertyHelpXadesHoveredChanged: showHelp(propertyHelpXades, propertyHelpXadesHovered, QT_TRANSLATE_NOOP("PageServicesSign", "STR_SIGN_PACKAGE"))
    function showHelp(icon, hovered, key) {
        if (!hovered) {
            propertyToolTip.close()
            return
        }
        var at = icon.mapToItem(propertyMainItem, icon.width / 2, 0)
        var box = propertyFileBox.mapToItem(propertyMainItem, 0, propertyFileBox.height)
        propertyToolTip.text = qsTranslate("PageServicesSign", key) + controler.autoTr
        propertyToolTip.x = at.x - propertyToolTip.width / 2
        propertyToolTip.y = box.y + 22
        propertyToolTip.open()
    }

    Platform.FileDialog {
        id: inputDialog
        objectName: "signInputDialog"
        title: qsTranslate("Popup File", "STR_POPUP_FILE_INPUT_MULTI") + controler.autoTr
        fileMode: Platform.FileDialog.OpenFiles
        nameFilters: page.isPades() ? SignPages.pdfDocumentFilters() : [SignPages.allFilesFilter()]
        folder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation)
        onAccepted: page.addUrls(inputDialog.files)
    }

    Platform.FileDialog {
        id: outputDialog
        objectName: "signOutputDialog"
        title: qsTranslate("Popup File", "STR_POPUP_FILE_OUTPUT") + controler.autoTr
        fileMode: Platform.FileDialog.SaveFile
        onAccepted: page.outputAccepted(outputDialog.file.toString())
    }

    // Opens in the home folder each time; the folder chosen in it, clicked or typed, is where the
    // signed copies go.
    FolderDialog {
        id: folderDialog
        objectName: "signFolderDialog"
        title: qsTranslate("Popup File", "STR_POPUP_FILE_OUTPUT_FOLDER") + controler.autoTr
        folder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation)
        onAccepted: page.folderAccepted(folderDialog.selectedFolder.toString())
    }

    SignResultDialogs { id: signDialogs }

    Component.onCompleted: {
        propertyBusyIndicator.running = true
        SignPages.resetSealCardData(propertyPDFPreview)
        setSealShown(false)
        applyFormat()
        // Shown without a transition (from the other signature page): the choices come back now.
        if (loader.propertyAnimationExtendedFinished && mainFormID.state === Constants.MenuState.EXPAND)
            restore()
        gapi.startCardReading()
    }
    Component.onDestruction: {
        if (gapi)
            gapi.closeAllPdfPreviews()
    }
}
