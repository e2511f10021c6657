// What the two signing pages share: file URLs and the names proposed for the signed files, the
// checks before signing, the failure texts and the card reports. Not a library: it uses the
// calling page's context (gapi, controler, mainFormID, the page loader).
.import "../../scripts/Constants.js" as Constants
.import "../../scripts/Functions.js" as Functions
.import "../../scripts/CardReports.js" as CardReports
.import eidguiV2 1.0 as EidGui

// A local path from a file URL, percent-decoded.
function localPath(url) {
    return decodeURIComponent(Functions.stripFilePrefix(url.toString()))
}

// The path percent-encoded where a URL needs it ("/" kept).
function encodePath(path) {
    return encodeURI(path).replace(/#/g, "%23").replace(/\?/g, "%3F")
}

function fileUrl(path) {
    return (Qt.platform.os === "windows" ? "file:///" : "file://") + encodePath(path)
}

// The file dialogs' filters: the names in the user's language, the patterns as they are.
function allFilesFilter() {
    return qsTranslate("Popup File", "STR_FILE_FILTER_ALL") + controler.autoTr + " (*)"
}

function pdfFilters() {
    return [qsTranslate("Popup File", "STR_FILE_FILTER_PDF") + controler.autoTr + " (*.pdf)", allFilesFilter()]
}

function pdfDocumentFilters() {
    return [qsTranslate("Popup File", "STR_FILE_FILTER_PDF_DOCUMENT") + controler.autoTr + " (*.pdf)", allFilesFilter()]
}

function asicFilters() {
    return [qsTranslate("Popup File", "STR_FILE_FILTER_ASIC") + controler.autoTr + " (*.asics *.asice)", allFilesFilter()]
}

// A page of a PDF from the preview provider.
function pageImage(path, pageNumber) {
    return "image://pdfpreview_imageprovider/" + encodePath(path) + "?page=" + pageNumber
}

// The URL that opens a signed file (or a folder) in the system's viewer.
function openUrl(path) {
    if (Qt.platform.os === "windows")
        return (path.indexOf("//") === 0 ? "file:" : "file:///") + path
    return "file://" + path
}

// The name proposed for a signed file: the wanted one, or when a file of that name exists the
// first free one with a counter ("report_signed_1.pdf"), so that nothing is replaced unasked.
function freeName(wanted) {
    if (!gapi.fileExists(wanted))
        return wanted
    var slash = wanted.lastIndexOf("/")
    var dot = wanted.lastIndexOf(".")
    var stem = dot > slash ? wanted.substring(0, dot) : wanted
    var extension = dot > slash ? wanted.substring(dot) : ""
    for (var i = 1; i < 10000; ++i) {
        var candidate = stem + "_" + i + extension
        if (!gapi.fileExists(candidate))
            return candidate
    }
    return wanted
}

// Whether the output is one of the inputs, by its name or through a link or another spelling of
// the path: signing would replace the document being signed.
function outputIsInput(output, inputs) {
    return gapi.fileReplacedByBatch(inputs, [output]) !== ""
}

// The names the signing library gives the files of a PDF batch in the output folder
// ("name_signed.pdf", "name_1_signed.pdf" for the second input of that name, ...).
function batchOutputNames(inputs, folder) {
    var used = {}
    var names = []
    for (var i = 0; i < inputs.length; ++i) {
        var base = inputs[i].substring(inputs[i].lastIndexOf("/") + 1)
        var dot = base.lastIndexOf(".")
        if (dot >= 0)
            base = base.substring(0, dot)
        var count = 0
        if (used.hasOwnProperty(base))
            count = ++used[base]
        else
            used[base] = 0
        names.push(folder + "/" + base + (count > 0 ? "_" + count : "") + "_signed.pdf")
    }
    return names
}

// The names of the files (without their folders), the first few of them, for a message.
function fewNames(paths) {
    var shown = 3
    var names = []
    for (var i = 0; i < paths.length && i < shown; ++i)
        names.push(paths[i].substring(paths[i].lastIndexOf("/") + 1))
    if (paths.length > shown)
        names.push("…")
    return names.join(", ")
}

// Why a PDF batch into the folder would replace one of its own files, with the signing library's
// rule (a copy over an input, by any spelling of its path, or over another copy); "" when none would.
function batchReplacementText(inputs, folder) {
    var replaced = gapi.fileReplacedByBatch(inputs, batchOutputNames(inputs, folder))
    if (replaced === "")
        return ""
    return refusedFileText(inputs.indexOf(replaced) >= 0 ? EidGui.GAPI.PDFCopyReplacesInput
                                                         : EidGui.GAPI.PDFCopiesShareAName, replaced)
}

// The question before a batch replaces files of its folder: the names of the first few of them.
function replacedFilesText(paths) {
    return qsTranslate("PageServicesSign", "STR_SIGN_BATCH_REPLACES_FILES").arg(fewNames(paths))
}

// A signature stopped on input files that can no longer be read: their names.
function unreadableText(paths) {
    return qsTranslate("PageServicesSign", "STR_SIGN_FILES_UNREADABLE", "", paths.length).arg(fewNames(paths))
}

// What a PDF batch that ended early, or whose copies went, left: the signed copies still in the
// folder, those written that have gone since (with the folder, or a folder of that name removed and
// made again) and the inputs not signed. Empty when it wrote nothing.
function batchResultText(inputs, folder, signedInputs) {
    if (signedInputs.length === 0)
        return ""
    var outputs = batchOutputNames(inputs, folder)
    var saved = []
    var gone = []
    var failed = []
    for (var i = 0; i < inputs.length; ++i) {
        if (signedInputs.indexOf(inputs[i]) < 0)
            failed.push(inputs[i])
        else if (gapi.fileExists(outputs[i]))
            saved.push(outputs[i])
        else
            gone.push(outputs[i])
    }
    var lines = []
    if (saved.length > 0)
        lines.push(qsTranslate("PageServicesSign", "STR_SIGN_BATCH_WRITTEN", "", saved.length).arg(fewNames(saved)))
    if (gone.length > 0)
        lines.push(qsTranslate("PageServicesSign", "STR_SIGN_BATCH_WRITTEN_GONE", "", gone.length).arg(fewNames(gone)))
    if (failed.length > 0)
        lines.push(qsTranslate("PageServicesSign", "STR_SIGN_BATCH_NOT_SIGNED", "", failed.length).arg(fewNames(failed)))
    return lines.join("\n")
}

// Whether the files listed can still be signed: checked at the sign button, before the card is
// asked anything, again once the card answered, and once the output was chosen. Files that can no
// longer be read (deleted, made unreadable, a folder in their place) and, in PDF format, files that
// are no longer PDF documents the signature can load, or no longer have the page to sign (counted
// from 1; 0 for each one's last page), all read as they are now (they may have changed since they
// were added, or while a dialog was open), stop it, named in the failure dialog. Files that lack the
// page, and nothing worse, call pagesChanged (when given) before the dialog shows. True when all can
// be signed.
function inputsSignable(paths, pades, dialogs, page, pagesChanged) {
    var unreadable = gapi.unreadableFiles(paths)
    var notPdf = []
    var pageMissing = []
    for (var i = 0; pades && i < paths.length; ++i) {
        if (unreadable.indexOf(paths[i]) >= 0)
            continue
        var count = gapi.getPDFpageCount(paths[i])
        if (count <= 0)
            notPdf.push(paths[i])
        else if (page > count)
            pageMissing.push(paths[i])
    }
    if (unreadable.length === 0 && notPdf.length === 0 && pageMissing.length === 0)
        return true
    var texts = []
    if (unreadable.length > 0)
        texts.push(unreadableText(unreadable))
    if (notPdf.length > 0)
        texts.push(qsTranslate("PageServicesSign", "STR_SIGN_FILES_NOT_PDF", "", notPdf.length).arg(fewNames(notPdf)))
    if (pageMissing.length > 0)
        texts.push(qsTranslate("PageServicesSign", "STR_SIGN_FILES_PAGE_MISSING", "", pageMissing.length)
                   .arg(fewNames(pageMissing)))
    if (unreadable.length === 0 && notPdf.length === 0 && pagesChanged)
        pagesChanged()
    dialogs.showFailure(texts.join("\n") + controler.autoTr)
    return false
}

// A blocked signature PIN or a suspended certificate stops signing before any dialog: true when
// signing may go on. The PIN's tries come from GAPI's answer to the sign button's question.
function signCheckPassed(triesLeft, signCertActive) {
    var loader = mainFormID.propertyPageLoader
    if (triesLeft === 0) {
        loader.activateGeneralPopup(qsTranslate("Popup PIN", "STR_POPUP_ERROR") + controler.autoTr,
                                    qsTranslate("Popup PIN", "STR_POPUP_CARD_PIN_SIGN_BLOCKED") + controler.autoTr,
                                    false)
        return false
    }
    if (!signCertActive) {
        loader.activateGeneralPopup(qsTranslate("Popup PIN", "STR_POPUP_ERROR") + controler.autoTr,
                                    qsTranslate("Popup PIN", "STR_POPUP_CERT_NOT_ACTIVE") + controler.autoTr,
                                    false)
        return false
    }
    return true
}

// The success dialog's texts for a signature of several files or of one, in PDF format or not:
// its title, a first line when the time-stamp failed ("" otherwise) and the question.
function successTexts(code, several, pades) {
    var first = ""
    if (code === EidGui.GAPI.SignMessageTimestampFailed)
        first = several ? qsTranslate("PageServicesSign", "STR_TIME_STAMP_MULTI_FAILED")
                        : qsTranslate("PageServicesSign", "STR_TIME_STAMP_FAILED")
    return {
        "title": several ? qsTranslate("PageServicesSign", "STR_SIGN_SUCESS_MULTI")
                         : qsTranslate("PageServicesSign", "STR_SIGN_SUCESS"),
        "first": first,
        "second": several || !pades ? qsTranslate("PageServicesSign", "STR_SIGN_OPEN_MULTI")
                                    : qsTranslate("PageServicesSign", "STR_SIGN_OPEN")
    }
}

// A failure's text, followed for a PDF batch that ended early (inputs, folder, signed: the batch's
// inputs, its output folder and the inputs it signed) by what it wrote and what not.
function withBatchResult(text, inputs, folder, signed) {
    var batch = inputs.length > 0 ? batchResultText(inputs, folder, signed) : ""
    return batch === "" ? text : text + "\n\n" + batch
}

function failureText(code) {
    if (code === EidGui.GAPI.SignFilePermissionFailed)
        return qsTranslate("PageServicesSign", "STR_SIGN_FILE_PERMISSION_FAIL")
    if (code === EidGui.GAPI.PDFFileUnsupported)
        return qsTranslate("PageServicesSign", "STR_SIGN_PDF_FILE_UNSUPPORTED")
    if (code === EidGui.GAPI.PDFSealDoesNotFit)
        return qsTranslate("PageServicesSign", "STR_SIGN_SEAL_DOES_NOT_FIT")
    if (code === EidGui.GAPI.SignOutputFolderGone)
        return qsTranslate("PageServicesSign", "STR_SIGN_OUTPUT_FOLDER_GONE")
    if (code === EidGui.GAPI.SignCopiesGone)
        return qsTranslate("PageServicesSign", "STR_SIGN_COPIES_GONE")
    return qsTranslate("PageServicesSign", "STR_SIGN_GENERIC_ERROR") + " " + code
}

// Why the signing library refused the signature because of a file (GAPI's signalPdfFileRefused):
// the reason in words, with the file's name.
function refusedFileText(reason, file) {
    var name = fewNames([file])
    switch (reason) {
    case EidGui.GAPI.PDFFileDamaged:
        return qsTranslate("PageServicesSign", "STR_SIGN_FILE_DAMAGED").arg(name)
    case EidGui.GAPI.PDFFileNotPdf:
        return qsTranslate("PageServicesSign", "STR_SIGN_FILES_NOT_PDF", "", 1).arg(name)
    case EidGui.GAPI.PDFFileUnsupported:
        return qsTranslate("PageServicesSign", "STR_SIGN_FILE_ENCRYPTED").arg(name)
    case EidGui.GAPI.PDFPageMissing:
        return qsTranslate("PageServicesSign", "STR_SIGN_FILES_PAGE_MISSING", "", 1).arg(name)
    case EidGui.GAPI.PDFSealDoesNotFit:
        return qsTranslate("PageServicesSign", "STR_SIGN_SEAL_DOES_NOT_FIT_FILE").arg(name)
    case EidGui.GAPI.PDFCopyReplacesInput:
        return qsTranslate("PageServicesSign", "STR_SIGN_BATCH_REPLACES_INPUT").arg(name)
    case EidGui.GAPI.PDFCopiesShareAName:
        return qsTranslate("PageServicesSign", "STR_SIGN_BATCH_COPIES_SHARE_A_NAME").arg(name)
    default:
        return failureText(reason) + " " + name
    }
}

// An error the program has no words for: its code, for the support.
function genericErrorText(code) {
    return qsTranslate("Popup Card", "STR_GENERIC_ERROR_MSG") + "\n\n" + qsTranslate("Popup Card", "STR_ERROR_CODE") + code
}

// Why a signature failed, from its end (GAPI's signalSignatureEnded): the text of the report that
// ended it, or, when none did, that it failed unexpectedly.
function endFailureText(end) {
    switch (end.report) {
    case "signalPdfSignFail":
        return failureText(end.value)
    case "signalPdfFileRefused":
        return refusedFileText(end.value[0], end.value[1])
    case "signalSignInputsUnreadable":
        return unreadableText(end.value)
    case "signalCardAccessError":
    case "signalActivateCardError":
        return cardErrorText(end.value)
    case "signalGenericError":
        return genericErrorText(end.value)
    default:
        return qsTranslate("Popup Card", "STR_GENERIC_ERROR_MSG")
    }
}

// A seal to be shown on a page too small for it is refused at once, before the card is asked for
// anything: the failure says why, and for several files which file's page it is. The page is
// counted from 1, or 0 for each file's last page. True when refused.
function refuseSealThatDoesNotFit(preview, dialogs, files, page, small) {
    if (!preview.propertySealShown)
        return false
    var file = gapi.sealDoesNotFitIn(files, page, small)
    if (file === "")
        return false
    dialogs.showFailure((files.length > 1
                         ? qsTranslate("PageServicesSign", "STR_SIGN_SEAL_DOES_NOT_FIT_FILE").arg(fewNames([file]))
                         : qsTranslate("PageServicesSign", "STR_SIGN_SEAL_DOES_NOT_FIT")) + controler.autoTr)
    return true
}

function loadErrorText(pageCount, advanced) {
    if (pageCount === -2)
        return qsTranslate("PageServicesSign", "STR_LOAD_ENCRYPTED_PDF_ERROR_MSG")
    if (pageCount === -1 && advanced)
        return qsTranslate("PageServicesSign", "STR_LOAD_ADVANCED_PDF_ERROR_MSG")
    return qsTranslate("PageServicesSign", "STR_LOAD_PDF_ERROR_MSG")
}

function popup(title, text) {
    mainFormID.propertyPageLoader.activateGeneralPopup(title + controler.autoTr, text + controler.autoTr, false)
}

function cardErrorText(code) {
    return code === EidGui.GAPI.PinBlocked ? qsTranslate("Popup Card", "STR_POPUP_CARD_PIN_BLOCKED")
                                           : CardReports.cardErrorText(code)
}

// Whether the error says that the card has left its reader (its event may not have been told).
function cardLeft(code) {
    return code === EidGui.GAPI.CardRemoved || code === EidGui.GAPI.NoCardFound || code === EidGui.GAPI.NoReaderFound
}

// Whether the page's card can no longer be used after the error: a PIN entry given up or timed out,
// and a command the card refused, leave it there to use.
function cardUnusableAfter(code) {
    return code !== EidGui.GAPI.CardUserPinCancel && code !== EidGui.GAPI.CardPinTimeout
           && code !== EidGui.GAPI.CardRefused
}

function reportCardError(code) {
    popup(qsTranslate("Popup Card", "STR_POPUP_ERROR"), cardErrorText(code))
}

function reportCardEvent(code) {
    popup(qsTranslate("Popup Card", "STR_POPUP_CARD_READ"), CardReports.cardEventText(code))
}

// The seal's card lines back to their labels, without picture (no card).
function resetSealCardData(preview) {
    preview.propertyDragSigSignedByNameText.text = qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_BY") + ": "
    preview.propertyDragSigNumIdText.text = qsTranslate("GAPI", "STR_DOCUMENT_NUMBER_SHORT") + ": "
    preview.propertyDragSigImg.source = ""
}

// Digits only, without a leading zero, at most as many as the page count has.
function pageValidator(maxDigits) {
    return new RegExp("^[1-9][0-9]{0," + Math.max(0, maxDigits - 1) + "}$")
}
