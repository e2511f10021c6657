import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "SignPages.js" as SignPages

// The two answers of a signature: success (with Open, which shows the signed file or its folder
// in the system's viewer) and failure; and the question before a signature replaces files. All
// are centred over the whole main view and dim it.
Item {
    id: dialogs
    anchors.fill: parent

    // The start of the dialogs' object names.
    property string names: "sign"

    // Whether the success dialog names where the signed file (or folder) is: for a person who has
    // left the page that signed, and so knows of no file.
    property bool showsPath: false

    // Success: the title, an optional first line (a time-stamp that failed) and the question.
    function showSuccess(title, firstText, secondText, openPath) {
        successTitle.text = title
        successFirstText.text = firstText
        successFirstText.visible = firstText !== ""
        successSecondText.text = secondText
        successPath.text = openPath
        successDialog.openPath = openPath
        mainFormID.opacity = Constants.OPACITY_POPUP_FOCUS
        successDialog.open()
    }

    function showFailure(text) {
        failText.text = text
        mainFormID.opacity = Constants.OPACITY_POPUP_FOCUS
        failDialog.open()
    }

    // The end of a signature (GAPI's signalSignatureEnded) told as its page would have told it:
    // `run` holds what the page said of the signature as it started it (PageLoader). A signature
    // that asked for a reader choice was not made, and the choice says why.
    function showEnd(run, end) {
        if (end.report === "signalReaderContext")
            return
        if (end.report === "signalPdfSignSucess") {
            var texts = SignPages.successTexts(end.value, run.several, run.pades)
            showSuccess(texts.title + controler.autoTr, texts.first === "" ? "" : texts.first + controler.autoTr,
                        texts.second + controler.autoTr, run.output)
            return
        }
        showFailure(SignPages.withBatchResult(SignPages.endFailureText(end), run.inputs, run.folder, end.signed)
                    + controler.autoTr)
    }

    // Asks before files are replaced; replace() runs only when the user chooses to replace them.
    function askReplace(text, replace) {
        replaceText.text = text
        replaceDialog.replace = replace
        mainFormID.opacity = Constants.OPACITY_POPUP_FOCUS
        replaceDialog.open()
    }

    function closed() {
        mainFormID.opacity = Constants.OPACITY_MAIN_FOCUS
        mainFormID.propertyPageLoader.forceActiveFocus()
    }

    property real dialogX: -(mainFormID.propertyMainMenuView.width + mainFormID.propertySubMenuView.width
                             + Constants.SIZE_ROW_H_SPACE / 2) + (mainFormID.propertyMainView.width - 450) / 2

    Dialog {
        id: successDialog
        objectName: dialogs.names + "SuccessDialog"
        property string openPath: ""
        width: 450
        height: Math.max(210, implicitHeight)
        modal: true
        x: dialogs.dialogX
        y: (dialogs.height - height) / 2
        closePolicy: Popup.CloseOnEscape
        header: Label {
            id: successTitle
            objectName: dialogs.names + "SuccessTitle"
            elide: Label.ElideRight
            padding: 24
            bottomPadding: 0
            font.pixelSize: Constants.SIZE_TEXT_MAIN_MENU
            font.family: lato.name
            color: Constants.COLOR_MAIN_BLUE
        }
        contentItem: Column {
            spacing: Constants.SIZE_TEXT_V_SPACE
            Text {
                id: successFirstText
                objectName: dialogs.names + "SuccessFirstText"
                width: parent.width
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                font.pixelSize: Constants.SIZE_TEXT_LABEL
                font.family: lato.name
                color: Constants.COLOR_MAIN_RED
                visible: false
            }
            Text {
                id: successPath
                objectName: dialogs.names + "SuccessPath"
                width: parent.width
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                textFormat: Text.PlainText
                font.pixelSize: Constants.SIZE_TEXT_LABEL
                font.family: lato.name
                color: Constants.COLOR_TEXT_BODY
                visible: dialogs.showsPath
            }
            Text {
                id: successSecondText
                objectName: dialogs.names + "SuccessText"
                width: parent.width
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                font.pixelSize: Constants.SIZE_TEXT_LABEL
                font.family: lato.name
                font.bold: activeFocus
                color: Constants.COLOR_TEXT_BODY
                focus: true
                Accessible.role: Accessible.AlertMessage
                Accessible.name: successTitle.text + " " + successFirstText.text + " "
                                 + (dialogs.showsPath ? successPath.text + " " : "") + text
                Keys.onPressed: {
                    if (event.key === Qt.Key_Enter || event.key === Qt.Key_Return || event.key === Qt.Key_Space) {
                        successOpen.clicked()
                        event.accepted = true
                    }
                }
            }
        }
        footer: Item {
            height: Constants.HEIGHT_BOTTOM_COMPONENT + 16
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 24
                spacing: Constants.SIZE_ROW_H_SPACE
                Button {
                    objectName: dialogs.names + "SuccessCancel"
                    width: Constants.WIDTH_BUTTON
                    height: Constants.HEIGHT_BOTTOM_COMPONENT
                    text: qsTranslate("Popup File", "STR_POPUP_FILE_CANCEL") + controler.autoTr
                    font.family: lato.name
                    highlighted: activeFocus
                    onClicked: successDialog.close()
                }
                Button {
                    id: successOpen
                    objectName: dialogs.names + "SuccessOpen"
                    width: Constants.WIDTH_BUTTON
                    height: Constants.HEIGHT_BOTTOM_COMPONENT
                    text: qsTranslate("Popup File", "STR_POPUP_FILE_OPEN") + controler.autoTr
                    font.family: lato.name
                    highlighted: activeFocus
                    onClicked: {
                        Qt.openUrlExternally(SignPages.openUrl(successDialog.openPath))
                        successDialog.close()
                    }
                }
            }
        }
        onOpened: successSecondText.forceActiveFocus()
        onClosed: dialogs.closed()
    }

    Dialog {
        id: failDialog
        objectName: dialogs.names + "FailDialog"
        width: 450
        // Grows with its text (the files a batch saved and did not, with long names).
        height: Math.max(200, implicitHeight)
        modal: true
        x: dialogs.dialogX
        y: (dialogs.height - height) / 2
        closePolicy: Popup.CloseOnEscape
        header: Label {
            objectName: dialogs.names + "FailTitle"
            text: qsTranslate("PageServicesSign", "STR_SIGN_FAIL") + controler.autoTr
            elide: Label.ElideRight
            padding: 24
            bottomPadding: 0
            font.pixelSize: Constants.SIZE_TEXT_MAIN_MENU
            font.family: lato.name
            color: Constants.COLOR_MAIN_BLUE
        }
        contentItem: Text {
            id: failText
            objectName: dialogs.names + "FailText"
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            textFormat: Text.PlainText
            font.pixelSize: Constants.SIZE_TEXT_LABEL
            font.family: lato.name
            font.bold: activeFocus
            color: Constants.COLOR_TEXT_BODY
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            Keys.onEnterPressed: failDialog.close()
            Keys.onReturnPressed: failDialog.close()
        }
        footer: Item {
            implicitHeight: Constants.HEIGHT_BOTTOM_COMPONENT + 16
            Button {
                objectName: dialogs.names + "FailOk"
                width: Constants.WIDTH_BUTTON
                height: Constants.HEIGHT_BOTTOM_COMPONENT
                anchors.right: parent.right
                anchors.rightMargin: 24
                text: "OK"
                font.family: lato.name
                highlighted: activeFocus
                onClicked: failDialog.close()
            }
        }
        onOpened: failText.forceActiveFocus()
        onClosed: dialogs.closed()
    }

    Dialog {
        id: replaceDialog
        objectName: dialogs.names + "ReplaceDialog"
        property var replace: null
        width: 450
        modal: true
        x: dialogs.dialogX
        y: (dialogs.height - height) / 2
        closePolicy: Popup.CloseOnEscape
        header: Label {
            objectName: dialogs.names + "ReplaceTitle"
            text: qsTranslate("PageServicesSign", "STR_SIGN_REPLACE_TITLE") + controler.autoTr
            elide: Label.ElideRight
            padding: 24
            bottomPadding: 0
            font.pixelSize: Constants.SIZE_TEXT_MAIN_MENU
            font.family: lato.name
            color: Constants.COLOR_MAIN_BLUE
        }
        contentItem: Text {
            id: replaceText
            objectName: dialogs.names + "ReplaceText"
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            textFormat: Text.PlainText
            font.pixelSize: Constants.SIZE_TEXT_LABEL
            font.family: lato.name
            color: Constants.COLOR_TEXT_BODY
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        // As high as its text needs: the footer gives its height for that.
        footer: Item {
            implicitHeight: Constants.HEIGHT_BOTTOM_COMPONENT + 16
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 24
                spacing: Constants.SIZE_ROW_H_SPACE
                Button {
                    id: replaceCancel
                    objectName: dialogs.names + "ReplaceCancel"
                    width: Constants.WIDTH_BUTTON
                    height: Constants.HEIGHT_BOTTOM_COMPONENT
                    text: qsTranslate("Popup File", "STR_POPUP_FILE_CANCEL") + controler.autoTr
                    font.family: lato.name
                    highlighted: activeFocus
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: replaceDialog.close()
                }
                Button {
                    objectName: dialogs.names + "ReplaceConfirm"
                    width: Constants.WIDTH_BUTTON
                    height: Constants.HEIGHT_BOTTOM_COMPONENT
                    text: qsTranslate("PageServicesSign", "STR_SIGN_REPLACE_BUTTON") + controler.autoTr
                    font.family: lato.name
                    highlighted: activeFocus
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: {
                        var replace = replaceDialog.replace
                        replaceDialog.replace = null
                        replaceDialog.close()
                        replace()
                    }
                }
            }
        }
        // Keeping the files is the answer that Enter gives at first.
        onOpened: replaceCancel.forceActiveFocus()
        onClosed: {
            replaceDialog.replace = null
            dialogs.closed()
        }
    }
}
