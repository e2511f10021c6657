import QtQuick 2.6
import eidguiV2 1.0
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "../../scripts/CardReports.js" as CardReports

// The public notes of the card, read without a PIN; writing them asks for the authentication PIN.
// The private notes page is this page with the other notes kind and its own title.
PageCardNotesForm {
    id: page
    objectName: "PageCardNotes"

    property int notesKind: GAPI.PublicNotes
    // The private notes: false until they were read once on this page.
    property bool propertyAlreadyRead: false
    property bool editingEnabled: true
    // True while the page itself puts a text in the editor: a text from the card is shown whole,
    // whatever its length, so that nothing the card holds is hidden.
    property bool settingText: false

    readonly property var loader: mainFormID.propertyPageLoader
    readonly property bool privateNotes: notesKind === GAPI.PrivateNotes

    propertyEditNotes.enabled: editingEnabled && !propertyBusyIndicator.running
    propertyButtonSave.enabled: editingEnabled && !propertyBusyIndicator.running

    function showText(text) {
        settingText = true
        propertyEditNotes.text = text
        settingText = false
    }

    // Empties the page after an error that ends its use: nothing is left to save or to ask about,
    // and no card's kind is shown.
    function emptyAndDisable() {
        showText("")
        propertyCardRowTop.propertyImageTop.source = ""
        loader.propertyUnsavedNotes = false
        editingEnabled = false
    }

    function readNotes() {
        propertyBusyIndicator.running = true
        gapi.startReadingPersoNotes(notesKind)
    }

    function onEditorTextChanged() {
        var edit = propertyEditNotes
        loader.propertyUnsavedNotes = edit.text !== loader.propertyLoadedText
        var bytes = gapi.getStringByteLength(edit.text)
        propertyProgressBar.value = bytes / Constants.PAGE_NOTES_MAX_NOTES_LENGHT
        propertyPercentText = " " + (propertyProgressBar.value * 100).toFixed(0) + "%"
        if (bytes > Constants.PAGE_NOTES_MAX_NOTES_LENGHT && !settingText) {
            loader.activateGeneralPopup(qsTranslate("PageCardNotes", "STR_NOTES_PAGE_WARNING") + controler.autoTr,
                                        qsTranslate("PageCardNotes", "STR_NOTES_PAGE_MAX_SIZE") + controler.autoTr,
                                        false)
            // The cursor goes back to where it stood before the refused change: by as many
            // characters as the change added (one for a typed letter, the whole length of a pasted
            // text, two for a character outside the basic plane), or to the end.
            var cursor = edit.cursorPosition - (edit.text.length - edit.previousText.length)
            var restored = edit.previousText
            edit.text = restored
            edit.cursorPosition = cursor > restored.length ? restored.length : Math.max(cursor, 0)
        }
        edit.previousText = edit.text
    }

    // Keeps the cursor inside the visible part of the text area.
    function ensureCursorVisible() {
        var flick = propertyFlickNotes
        var cursor = propertyEditNotes.cursorRectangle
        if (cursor.y < flick.contentY)
            flick.contentY = cursor.y
        else if (cursor.y + cursor.height > flick.contentY + flick.height)
            flick.contentY = cursor.y + cursor.height - flick.height
    }

    Connections {
        target: propertyEditNotes
        function onTextChanged() { page.onEditorTextChanged() }
        function onCursorRectangleChanged() { page.ensureCursorVisible() }
    }

    Connections {
        target: gapi
        function onSignalPersoDataLoaded(text) {
            Functions.updateCardType()
            loader.propertyLoadedText = text
            if (page.privateNotes)
                page.propertyAlreadyRead = true
            page.editingEnabled = true
            // Edits kept across a reload of the page come back instead of the card's text.
            page.showText(loader.propertyUnsavedNotes ? loader.propertyBackupText : text)
            propertyBusyIndicator.running = false
            if (loader.propertyForceFocus)
                propertyTitle.forceActiveFocus()
        }
        function onSignalSetPersoDataFile(titleMessage, statusMessage, success) {
            propertyBusyIndicator.running = false
            loader.activateGeneralPopup(titleMessage, statusMessage, false)
            if (success) {
                // The card holds the text now: it is what later edits are compared with.
                loader.propertyLoadedText = propertyEditNotes.text
                loader.propertyBackupText = ""
                loader.propertyUnsavedNotes = false
            }
        }
        function onSignalCardAccessError(error_code) {
            var pinDialogEnded = error_code === GAPI.CardUserPinCancel || error_code === GAPI.CardPinTimeout
            CardReports.reportCardError(error_code, !pinDialogEnded)
            if (!pinDialogEnded) {
                page.emptyAndDisable()
            } else {
                // The card is there and its kind known (the reading learns it before the PIN).
                Functions.updateCardType()
                if (page.privateNotes && !page.propertyAlreadyRead)
                    page.editingEnabled = false
            }
            propertyBusyIndicator.running = false
        }
        function onSignalCardChanged(error_code) {
            CardReports.reportCardEvent(error_code, error_code === GAPI.ET_CARD_REMOVED)
            if (error_code === GAPI.ET_CARD_CHANGED) {
                loader.propertyUnsavedNotes = false
                page.propertyAlreadyRead = false
                page.editingEnabled = true
                page.readNotes()
            } else {
                page.emptyAndDisable()
            }
        }
        function onSignalGenericError() { propertyBusyIndicator.running = false }
    }

    // The editor keeps every key it does not use itself, the back keys that edit text (Left,
    // Backspace, Delete) also where they have nothing left to edit. Escape leaves it for the
    // sub-menu at once, as it leaves every text field (asking first while the text is unsaved).
    Keys.onPressed: {
        var leavesText = Functions.isBackKey(event.key) && !Functions.editsText(event.key)
        if (propertyEditNotes.activeFocus && !leavesText) {
            event.accepted = true
            return
        }
        Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)
    }

    propertyMouseAreaNotes.onClicked: propertyEditNotes.forceActiveFocus()
    propertyButtonSave.onClicked: {
        propertyBusyIndicator.running = true
        gapi.startWritingPersoNotes(propertyEditNotes.text, notesKind)
    }

    Component.onCompleted: readNotes()
    Component.onDestruction: {
        if (loader.propertyUnsavedNotes)
            loader.propertyBackupText = propertyEditNotes.text
    }
}
