import QtQuick 2.6
import eidguiV2 1.0

// The private notes of the card: reading them asks for the authentication PIN too. Until they
// were read once, a cancelled PIN leaves nothing to edit.
PageCardNotes {
    objectName: "PageCardNotesPrivate"
    notesKind: GAPI.PrivateNotes
    propertyTitle.text: qsTranslate("PageCardNotesPrivate", "STR_NOTES_PAGE") + controler.autoTr
    propertyDescription.text: qsTranslate("PageCardNotesPrivate", "STR_NOTES_DESCRIPTION_PAGE") + controler.autoTr
}
