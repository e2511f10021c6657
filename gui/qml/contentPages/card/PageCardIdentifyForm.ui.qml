import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "../../scripts/Layout.js" as Layout
import "../../components" as Components

// The identity data of the card with the holder's photo; the photo's export panel lies hidden
// below the photo box.
Item {
    anchors.fill: parent

    property alias propertyBusyIndicator: busyIndicator
    property alias propertyCardRowTop: rowTop
    property alias propertyRowMain: rowMain
    property alias propertyGivenNameTextForm: givenNameTextForm
    property alias propertySurNameTextForm: surNameTextForm
    property alias propertySexTextForm: sexTextForm
    property alias propertyHeightTextForm: heightTextForm
    property alias propertyNationalityTextForm: nationalityTextForm
    property alias propertyDateOfBirthTextForm: dateOfBirthTextForm
    property alias propertyDocumentNumTextForm: documentNumTextForm
    property alias propertyValidityTextForm: validityTextForm
    property alias propertyCountryTextForm: countryTextForm
    property alias propertyPlaceOfBirthTextForm: placeOfBirthTextForm
    property alias propertyRectPlaceOfBirth: rectPlaceOfBirth
    property alias propertyFatherTextForm: fatherTextForm
    property alias propertyMotherTextForm: motherTextForm
    property alias propertyNotesTextForm: notesTextForm
    property alias propertyPhoto: photoImage
    property alias propertyRectPhoto: rectPhoto
    property alias propertyExportButton: exportButton
    property alias propertyExportPanel: exportPanel
    property alias propertyExportClose: exportClose
    property alias propertyExportPngButton: exportPngButton
    property alias propertyExportJpegButton: exportJpegButton

    // The close arrow of the export panel: a click, or a key while it has the focus (but Tab and
    // Shift+Tab, which go on to the panel's buttons and the page's controls, and a modifier alone).
    signal exportCloseActivated(bool byKey)

    BusyIndicator {
        id: busyIndicator
        objectName: "busyIndicator"
        running: false
        // Hidden once stopped and faded: the style's indicator animates for as long as it is
        // visible, also at no opacity, and the window would draw without pause.
        visible: running || contentItem.opacity > 0
        anchors.centerIn: parent
        z: 1
    }

    Components.CardRowTop {
        id: rowTop
        height: Layout.rowTopHeight(parent.height, Constants.HEIGHT_CARD_IDENTIFY_ROW_TOP_V_RELATIVE,
                                    Constants.HEIGHT_CARD_IDENTIFY_ROW_TOP_INC_RELATIVE)
    }

    Column {
        id: rowMain
        width: parent.width
        anchors.top: rowTop.bottom
        anchors.topMargin: rectPlaceOfBirth.visible ? Constants.SIZE_ROW_V_IDENTIFY_SPACE : Constants.SIZE_ROW_V_SPACE
        // The place-of-birth row of a residence permit takes its room from the spaces between rows,
        // so that the notes row stays inside the smallest window.
        spacing: rectPlaceOfBirth.visible ? Constants.SIZE_ROW_V_IDENTIFY_SPACE : Constants.SIZE_ROW_V_SPACE

        // Names on the left, the photo on the right.
        Item {
            width: parent.width
            height: rectPhoto.height
            Column {
                width: parent.width - rectPhoto.width - Constants.SIZE_ROW_H_SPACE
                spacing: Constants.SIZE_ROW_V_SPACE
                Components.LabelTextBoxForm {
                    id: givenNameTextForm
                    objectName: "givenNameTextForm"
                    // Where the page puts the focus: a stop, so that Tab comes round to the data
                    // again from the photo and its export.
                    activeFocusOnTab: true
                    propertyDateField.objectName: "givenNameField"
                    propertyDateText.text: qsTranslate("GAPI", "STR_GIVEN_NAME") + controler.autoTr
                }
                Components.LabelTextBoxForm {
                    id: surNameTextForm
                    objectName: "surNameTextForm"
                    propertyDateField.objectName: "surNameField"
                    propertyDateText.text: qsTranslate("GAPI", "STR_SURNAME") + controler.autoTr
                    height: Constants.HEIGHT_TEXT_BOX + 2 * Constants.SIZE_TEXT_FIELD
                    propertyRectField.height: 4 * Constants.SIZE_TEXT_FIELD
                    propertyDateField.wrapMode: TextInput.Wrap
                }
            }
            Components.FormShadow {
                target: rectPhoto
            }
            Rectangle {
                id: rectPhoto
                objectName: "rectPhoto"
                width: Constants.WIDTH_PHOTO_IMAGE
                height: Constants.HEIGHT_PHOTO_IMAGE
                anchors.right: parent.right
                color: "white"
                // The keyboard's place, when on the photo.
                border.color: Constants.COLOR_MAIN_BLUE
                border.width: photoImage.activeFocus ? 2 : 0
                clip: true
                Image {
                    id: photoImage
                    objectName: "photoImage"
                    anchors.fill: parent
                    anchors.margins: Constants.FORM_GLOW_RADIUS
                    fillMode: Image.PreserveAspectFit
                    cache: false
                    // Not while the export panel covers it, and its focus frame with it.
                    activeFocusOnTab: !exportPanel.visible
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTranslate("GAPI", "STR_PHOTO") + controler.autoTr
                }
                Button {
                    id: exportButton
                    objectName: "exportPhotoButton"
                    width: 32
                    height: 32
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    enabled: false
                    flat: true
                    padding: 2
                    Accessible.name: qsTranslate("GAPI", "STR_EXPORT_PHOTO") + controler.autoTr
                    // Framed while it has the focus, as the panel's close arrow: the picture's blue
                    // alone changes too little to be seen.
                    background: Rectangle {
                        color: "transparent"
                        border.width: exportButton.activeFocus ? 1 : 0
                        border.color: Constants.COLOR_MAIN_BLUE
                    }
                    contentItem: Image {
                        source: exportButton.hovered || exportButton.activeFocus ? "qrc:/images/download_icon_selected.png"
                                                                                 : "qrc:/images/download_icon.png"
                        fillMode: Image.PreserveAspectFit
                        opacity: exportButton.enabled ? 1 : 0.3
                    }
                }
                // The export panel, below the box until the export button slides it up; hidden
                // there, so that its buttons draw nothing (each draws its shadow through frame
                // buffers) and take no focus.
                Rectangle {
                    id: exportPanel
                    objectName: "exportPanel"
                    width: parent.width
                    height: parent.height
                    y: parent.height + Constants.FOCUS_BORDER
                    visible: false
                    color: Constants.COLOR_MAIN_SOFT_GRAY
                    // A back key on the panel's buttons closes it, as its close arrow does; only
                    // the next one leaves the page for the sub-menu.
                    Keys.onPressed: {
                        if (Functions.isBackKey(event.key)) {
                            exportCloseActivated(true)
                            event.accepted = true
                        }
                    }
                    Image {
                        id: exportClose
                        objectName: "exportPhotoClose"
                        width: 16
                        height: 16
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 2
                        rotation: 90
                        source: "qrc:/" + Constants.ARROW_RIGHT_HOVER
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTranslate("GAPI", "STR_EXPORT_PHOTO_CLOSE") + controler.autoTr
                        Keys.onPressed: {
                            // Shift alone begins Shift+Tab.
                            var passOn = [Qt.Key_Tab, Qt.Key_Backtab, Qt.Key_Shift, Qt.Key_Control, Qt.Key_Alt,
                                          Qt.Key_Meta]
                            if (passOn.indexOf(event.key) !== -1)
                                return
                            exportCloseActivated(true)
                            // Taken: a back key would go on to the page and leave it.
                            event.accepted = true
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: exportCloseActivated(false)
                        }
                    }
                    Rectangle {
                        anchors.fill: exportClose
                        anchors.margins: -2
                        visible: exportClose.activeFocus
                        color: "transparent"
                        border.width: 1
                        border.color: Constants.COLOR_MAIN_BLUE
                    }
                    Column {
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: 8
                        spacing: 6
                        Button {
                            id: exportPngButton
                            objectName: "exportPngButton"
                            width: exportPanel.width - 8
                            height: Constants.HEIGHT_SIGN_BOTTOM_COMPONENT
                            // The panel is narrow: the longest wording ("EXPORTAR COMO") needs
                            // nearly all of it, in a letter a size smaller than the fields'.
                            leftPadding: 2
                            rightPadding: 2
                            text: qsTranslate("GAPI", "STR_EXPORT_AS") + controler.autoTr + "\n PNG"
                            font.pixelSize: Constants.SIZE_TEXT_FIELD - 1
                            font.family: lato.name
                            highlighted: activeFocus
                        }
                        Button {
                            id: exportJpegButton
                            objectName: "exportJpegButton"
                            width: exportPanel.width - 8
                            height: Constants.HEIGHT_SIGN_BOTTOM_COMPONENT
                            // The panel is narrow: the longest wording ("EXPORTAR COMO") needs
                            // nearly all of it, in a letter a size smaller than the fields'.
                            leftPadding: 2
                            rightPadding: 2
                            text: qsTranslate("GAPI", "STR_EXPORT_AS") + controler.autoTr + "\n JPEG"
                            font.pixelSize: Constants.SIZE_TEXT_FIELD - 1
                            font.family: lato.name
                            highlighted: activeFocus
                        }
                    }
                }
            }
        }

        Row {
            width: parent.width
            spacing: Constants.SIZE_ROW_H_SPACE
            property real free: width - 3 * spacing
            Components.LabelTextBoxForm {
                id: sexTextForm
                objectName: "sexTextForm"
                width: parent.free * 0.20
                propertyDateField.objectName: "sexField"
                propertyDateText.text: qsTranslate("GAPI", "STR_GENDER") + controler.autoTr
            }
            Components.LabelTextBoxForm {
                id: heightTextForm
                objectName: "heightTextForm"
                width: parent.free * 0.20
                propertyDateField.objectName: "heightField"
                propertyDateText.text: qsTranslate("GAPI", "STR_HEIGHT") + controler.autoTr
            }
            Components.LabelTextBoxForm {
                id: nationalityTextForm
                objectName: "nationalityTextForm"
                width: parent.free * 0.25
                propertyDateField.objectName: "nationalityField"
                propertyDateText.text: qsTranslate("GAPI", "STR_NATIONALITY") + controler.autoTr
            }
            Components.LabelTextBoxForm {
                id: dateOfBirthTextForm
                objectName: "dateOfBirthTextForm"
                width: parent.free * 0.35
                propertyDateField.objectName: "dateOfBirthField"
                propertyDateText.text: qsTranslate("GAPI", "STR_DATE_OF_BIRTH") + controler.autoTr
            }
        }
        Row {
            width: parent.width
            spacing: Constants.SIZE_ROW_H_SPACE
            Components.LabelTextBoxForm {
                id: documentNumTextForm
                objectName: "documentNumTextForm"
                width: (parent.width - parent.spacing) / 2
                propertyDateField.objectName: "documentNumField"
                propertyDateText.text: qsTranslate("GAPI", "STR_DOCUMENT_NUMBER") + controler.autoTr
            }
            Components.LabelTextBoxForm {
                id: validityTextForm
                objectName: "validityTextForm"
                width: (parent.width - parent.spacing) / 2
                propertyDateField.objectName: "validityField"
                propertyDateText.text: qsTranslate("GAPI", "STR_VALIDITY_DATE") + controler.autoTr
            }
        }
        Components.LabelTextBoxForm {
            id: countryTextForm
            objectName: "countryTextForm"
            propertyDateField.objectName: "countryField"
            propertyDateText.text: qsTranslate("GAPI", "STR_COUNTRY") + controler.autoTr
        }
        Item {
            id: rectPlaceOfBirth
            width: parent.width
            height: placeOfBirthTextForm.height
            visible: false
            Components.LabelTextBoxForm {
                id: placeOfBirthTextForm
                objectName: "placeOfBirthTextForm"
                propertyDateField.objectName: "placeOfBirthField"
                propertyDateText.text: qsTranslate("GAPI", "STR_PLACE_OF_BIRTH") + controler.autoTr
            }
        }
        Column {
            width: parent.width
            Components.LabelTextBoxForm {
                id: fatherTextForm
                objectName: "fatherTextForm"
                propertyDateField.objectName: "fatherField"
                propertyDateText.text: qsTranslate("GAPI", "STR_AFFILIATION") + controler.autoTr
            }
            Components.LabelTextBoxForm {
                id: motherTextForm
                objectName: "motherTextForm"
                height: Constants.HEIGHT_TEXT_BOX - Constants.SIZE_TEXT_LABEL
                propertyDateField.objectName: "motherField"
                propertyDateText.visible: false
                propertyDateText.height: 0
            }
        }
        Components.LabelTextBoxForm {
            id: notesTextForm
            objectName: "notesTextForm"
            propertyDateField.objectName: "notesField"
            propertyDateText.text: qsTranslate("GAPI", "STR_NOTES") + controler.autoTr
        }
    }
}
