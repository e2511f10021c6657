import QtQuick 2.6
import QtQuick.Controls 2.1
import QtQuick.Window 2.2
import "scripts/Constants.js" as Constants
import "scripts/Functions.js" as Functions
import "scripts/TabChain.js" as TabChain
import "components"

// Shows one content page at a time, carries the general pop-up through which every page reports,
// and keeps what a page hands on to its next instance for as long as the program runs.
Loader {
    id: pageLoaderID
    objectName: "pageLoader"
    focus: true

    property alias propertyGeneralPopUp: generalPopUp
    property alias propertyRectPopUp: popUpOk
    property alias propertyGeneralTitleText: titleText
    property alias propertyGeneralPopUpLabelText: popUpBody.propertyText
    property bool propertyGeneralPopUpRetSubMenu: false
    property bool propertyForceFocus: false
    property bool propertyAnimationExtendedFinished: false
    property string propertCardType: ""
    property bool propertyUnsavedNotes: false
    property string propertyBackupText: ""
    property string propertyLoadedText: ""
    property bool activatedAuthCert: false
    property bool activatedSignCert: false
    property ListModel propertyBackupfilesModel: ListModel {}
    property bool propertyBackupFormatPades: true
    property bool propertyBackupSignShow: true
    property bool propertyBackupSignReduced: false
    property int propertyBackupPage: 1
    property bool propertyBackupLastPage: false
    property real propertyBackupCoordX: 0.0
    property real propertyBackupCoordY: 0.0
    property string propertyBackupLocal: ""
    property string propertyBackupReason: ""

    // Keys that come up to the loader, which holds the focus itself after a pop-up or a dialog
    // closed or where a page puts it, or from a page's element that Tab does not stop at. Tab goes
    // on through the page from there: the window would take it from its start, the logo, into the
    // menus. A back key given to the loader itself goes back to the sub-menu, as from the page's own
    // controls (one that a page's control let pass was handled by the page, which moved the focus).
    Keys.onPressed: {
        if (Window.activeFocusItem === pageLoaderID && Functions.isBackKey(event.key)) {
            Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)
            event.accepted = true
            return
        }
        if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)
            return
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier))
            return
        var forward = event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier)
        var from = Window.activeFocusItem
        var next = from ? TabChain.nextStop(from, forward) : null
        if (!next)
            return
        next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        event.accepted = true
    }

    function activateGeneralPopup(title, text, returnToSubMenu) {
        titleText.text = title
        popUpBody.propertyText.text = text
        propertyGeneralPopUpRetSubMenu = returnToSubMenu
        generalPopUp.visible = true
        popUpOk.forceActiveFocus()
    }

    function setReturnFocus(returnToSubMenu) {
        propertyGeneralPopUpRetSubMenu = false
        if (returnToSubMenu)
            mainFormID.propertySubMenuListView.forceActiveFocus()
        else
            pageLoaderID.forceActiveFocus()
    }

    // The signatures that run, by their numbers (GAPI's start slots give them), as the pages that
    // started them left them here: told where the person is when they end, should they have left
    // that page meanwhile (the page tells it otherwise). Only a signature's own end settles its
    // record (signalSignatureEnded), whatever other pages' work reports meanwhile.
    property var runningSignatures: ({})

    // several, pades: the success texts' choice (SignPages.successTexts); output: the signed file,
    // or the folder of the signed files; batchInputs, batchFolder: a PDF batch's inputs and folder.
    function signatureStarted(signature, page, several, pades, output, batchInputs, batchFolder) {
        if (signature <= 0)
            return
        runningSignatures[signature] = {
            "page": page,
            "left": false,
            "several": several,
            "pades": pades,
            "output": output,
            "inputs": batchInputs,
            "folder": batchFolder
        }
    }

    // A page that goes never comes back (it is made anew): its signatures are told here from now.
    onItemChanged: {
        for (var signature in runningSignatures) {
            var run = runningSignatures[signature]
            if (!run.left && run.page !== item) {
                run.left = true
                gapi.leaveSignature(Number(signature))
            }
        }
    }

    function setActivatedCertificate(kind) {
        if (kind === Constants.AUTHENTICATION_CERT)
            activatedAuthCert = true
        else if (kind === Constants.SIGNATURE_CERT)
            activatedSignCert = true
    }

    function clearActivatedCertificates() {
        activatedAuthCert = false
        activatedSignCert = false
    }

    // The notices of the signatures that ended after their pages were left: made when one is
    // first needed.
    Loader {
        id: signEndDialogs
        anchors.fill: parent
    }

    Connections {
        target: gapi
        function onSignalSignatureEnded(signature, end) {
            var run = pageLoaderID.runningSignatures[signature]
            if (run === undefined)
                return
            delete pageLoaderID.runningSignatures[signature]
            if (!run.left)
                return
            if (signEndDialogs.item === null)
                signEndDialogs.setSource("contentPages/services/SignResultDialogs.qml",
                                         { "names": "signEnd", "showsPath": true })
            signEndDialogs.item.showEnd(run, end)
        }
    }

    Dialog {
        id: generalPopUp
        objectName: "generalPopUp"
        width: 450
        // Grows with a long text, which wraps at its words, or anywhere in a word longer than a
        // line (a file's path, a service's unbroken answer).
        height: Math.max(200, implicitHeight)
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        // Centred over the whole main view, though the loader is only its content column.
        x: -(mainFormID.propertyMainMenuView.width + mainFormID.propertySubMenuView.width
             + Constants.SIZE_ROW_H_SPACE / 2) + (mainFormID.propertyMainView.width - width) / 2
        y: (pageLoaderID.height - height) / 2

        header: Label {
            id: titleText
            objectName: "generalPopUpTitle"
            text: "Error"
            elide: Label.ElideRight
            padding: 24
            bottomPadding: 0
            font.pixelSize: Constants.SIZE_TEXT_MAIN_MENU
            font.family: lato.name
            font.bold: generalPopUp.activeFocus
            color: Constants.COLOR_MAIN_BLUE
        }
        contentItem: Link {
            id: popUpBody
            objectName: "generalPopUpBody"
            propertyText.objectName: "generalPopUpBodyText"
            propertyText.wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            Accessible.role: Accessible.AlertMessage
            Accessible.name: qsTranslate("Popup Card", "STR_SHOW_WINDOWS") + controler.autoTr
                             + " " + titleText.text + " " + propertyText.text
        }
        footer: Item {
            implicitHeight: Constants.HEIGHT_BOTTOM_COMPONENT + 16
            // The pop-up's focus: Space, Return and Enter close it, as on every button.
            Button {
                id: popUpOk
                objectName: "generalPopUpOk"
                width: Constants.WIDTH_BUTTON
                height: Constants.HEIGHT_BOTTOM_COMPONENT
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.top: parent.top
                text: "OK"
                font.family: lato.name
                highlighted: activeFocus
                // What the pop-up says, for a screen reader, which reads the control with the focus.
                Accessible.description: popUpBody.Accessible.name
                onClicked: generalPopUp.close()
            }
        }
        onOpened: popUpOk.forceActiveFocus()
        onClosed: pageLoaderID.setReturnFocus(pageLoaderID.propertyGeneralPopUpRetSubMenu)
    }
}
