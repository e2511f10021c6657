import QtQuick 2.6
import "../scripts/Constants.js" as Constants

// A read-only labelled field: the label, and below it a white box holding the value.
Item {
    id: labelTextBox
    property alias propertyDateText: dateText
    property alias propertyDateField: dateField
    property alias propertyRectField: rectField
    property string accessibleText: dateText.text + " "
                                    + (dateField.text === "" ? qsTranslate("GAPI", "STR_EMPTY_FIELD") + controler.autoTr
                                                             : dateField.text)
    width: parent.width
    height: Constants.HEIGHT_TEXT_BOX
    Accessible.role: Accessible.StaticText
    Accessible.name: accessibleText

    Text {
        id: dateText
        width: parent.width
        elide: Text.ElideRight
        color: Constants.COLOR_TEXT_LABEL
        font.family: lato.name
        font.pixelSize: labelTextBox.activeFocus || (labelTextBox.parent && labelTextBox.parent.activeFocus)
                        ? Constants.SIZE_TEXT_LABEL_FOCUS : Constants.SIZE_TEXT_LABEL
        font.bold: labelTextBox.activeFocus || (labelTextBox.parent && labelTextBox.parent.activeFocus)
    }
    FormShadow {
        target: rectField
    }
    Rectangle {
        id: rectField
        width: parent.width
        height: 2 * Constants.SIZE_TEXT_FIELD
        anchors.top: dateText.bottom
        anchors.topMargin: Constants.SIZE_TEXT_V_SPACE
        color: "white"

        TextInput {
            id: dateField
            anchors.fill: parent
            anchors.leftMargin: Constants.SIZE_TEXT_FIELD_H_SPACE
            anchors.rightMargin: Constants.SIZE_TEXT_FIELD_H_SPACE
            verticalAlignment: Text.AlignVCenter
            readOnly: true
            selectByMouse: true
            clip: true
            font.capitalization: Font.AllUppercase
            font.pixelSize: Constants.SIZE_TEXT_FIELD
            font.family: lato.name
            color: Constants.COLOR_TEXT_BODY
        }
    }
}
