import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../scripts/Layout.js" as Layout

// The picture of the signature seal: the default picture or one of the user's own, each shown in a
// seal preview; the user's picture is added by a click on its preview, the add button or a drop.
Item {
    id: form
    anchors.fill: parent

    property alias propertyBusyIndicator: busyIndicator
    property alias propertyTextTitle: textTitle
    property alias propertyRadioButtonDefault: radioButtonDefault
    property alias propertyRadioButtonCustom: radioButtonCustom
    property alias propertySealDefault: sealDefault
    property alias propertySealCustom: sealCustom
    property alias propertyDropArea: dropArea
    property alias propertyMouseAreaCustom: mouseAreaCustom
    property alias propertyTextDropHint: textDropHint
    property alias propertyButtonAdd: buttonAdd
    property alias propertyButtonRemove: buttonRemove

    // A key pressed while the user's seal, which a click opens the file dialog from, has the focus.
    signal sealCustomKeyPressed(var event)

    ButtonGroup {
        buttons: [radioButtonDefault, radioButtonCustom]
    }

    BusyIndicator {
        id: busyIndicator
        objectName: "signatureBusyIndicator"
        running: false
        // Hidden once stopped and faded: the style's indicator animates for as long as it is
        // visible, also at no opacity, and the window would draw without pause.
        visible: running || contentItem.opacity > 0
        anchors.centerIn: parent
        z: 1
    }

    Column {
        id: column
        width: parent.width
        anchors.top: parent.top
        anchors.topMargin: Layout.rowTopHeight(parent.height, Constants.HEIGHT_DEFINITIONS_APP_ROW_TOP_V_RELATIVE,
                                               Constants.HEIGHT_DEFINITIONS_APP_ROW_TOP_INC_RELATIVE)
        spacing: Constants.SIZE_ROW_V_SPACE

        Text {
            id: textTitle
            objectName: "customSignTitle"
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_TITLE") + controler.autoTr
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_TITLE
            font.bold: activeFocus
            color: Constants.COLOR_TEXT_TITLE
            activeFocusOnTab: true
            Accessible.role: Accessible.TitleBar
            Accessible.name: text
        }
        Text {
            objectName: "customSignDescription"
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_DESCRIPTION") + controler.autoTr
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_FIELD
            color: Constants.COLOR_TEXT_BODY
        }
        Row {
            width: parent.width
            spacing: Constants.SIZE_ROW_H_SPACE
            Column {
                width: (parent.width - parent.spacing) / 2
                spacing: Constants.SIZE_TEXT_V_SPACE
                RadioButton {
                    id: radioButtonDefault
                    objectName: "radioButtonDefault"
                    width: parent.width
                    text: qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_DEFAULT") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                }
                SealPreview {
                    id: sealDefault
                    objectName: "sealDefault"
                    width: parent.width
                    propertyPicture.objectName: "sealDefaultPicture"
                    propertySignedBy.objectName: "sealDefaultSignedBy"
                    propertyNumber.objectName: "sealDefaultNumber"
                    propertyDate.objectName: "sealDefaultDate"
                    propertyReason.objectName: "sealDefaultReason"
                    propertyLocation.objectName: "sealDefaultLocation"
                }
            }
            Column {
                width: (parent.width - parent.spacing) / 2
                spacing: Constants.SIZE_TEXT_V_SPACE
                RadioButton {
                    id: radioButtonCustom
                    objectName: "radioButtonCustom"
                    width: parent.width
                    text: qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_CUSTOM") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                }
                SealPreview {
                    id: sealCustom
                    objectName: "sealCustom"
                    width: parent.width
                    propertyPicture.objectName: "sealCustomPicture"
                    // The kept picture is of this size; a larger file is decoded at it.
                    propertyPicture.sourceSize.width: 185
                    propertyPicture.sourceSize.height: 41
                    propertySignedBy.objectName: "sealCustomSignedBy"
                    propertyNumber.objectName: "sealCustomNumber"
                    propertyDate.objectName: "sealCustomDate"
                    border.color: dropArea.containsDrag || activeFocus ? Constants.COLOR_MAIN_BLUE
                                                                       : Constants.COLOR_MAIN_MIDDLE_GRAY
                    border.width: activeFocus ? 2 : 1
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: textDropHint.text
                    Keys.onPressed: form.sealCustomKeyPressed(event)
                    Text {
                        id: textDropHint
                        objectName: "customSignDropHint"
                        x: sealCustom.propertyPictureArea.x + Constants.SIZE_TEXT_FIELD_H_SPACE / 2
                        y: sealCustom.propertyPictureArea.y + Constants.SIZE_TEXT_FIELD_V_SPACE
                        width: sealCustom.propertyPictureArea.width
                        height: sealCustom.propertyPictureArea.height
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.WordWrap
                        text: qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_DROP") + controler.autoTr
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD - 2
                        color: Constants.COLOR_MAIN_BLUE
                    }
                    MouseArea {
                        id: mouseAreaCustom
                        objectName: "sealCustomMouseArea"
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                    }
                    DropArea {
                        id: dropArea
                        objectName: "sealCustomDropArea"
                        anchors.fill: parent
                    }
                }
                Row {
                    spacing: Constants.SIZE_TEXT_FIELD_H_SPACE
                    anchors.right: parent.right
                    Button {
                        id: buttonAdd
                        objectName: "buttonAddCustomSign"
                        width: Math.max(Constants.WIDTH_BUTTON * 0.7, implicitWidth)
                        height: Constants.HEIGHT_BOTTOM_COMPONENT
                        text: qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_ADD") + controler.autoTr
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        highlighted: activeFocus
                    }
                    Button {
                        id: buttonRemove
                        objectName: "buttonRemoveCustomSign"
                        width: Math.max(Constants.WIDTH_BUTTON * 0.7, implicitWidth)
                        height: Constants.HEIGHT_BOTTOM_COMPONENT
                        enabled: false
                        text: qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_REMOVE") + controler.autoTr
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        highlighted: activeFocus
                    }
                }
            }
        }
    }
}
