import QtQuick 2.6
import "../scripts/Constants.js" as Constants

// One titled section of a settings page: the title, and below it a white box whose controls stack
// from the top.
Item {
    id: section
    property alias propertyTitle: title
    property alias propertyBox: box
    default property alias content: boxContent.data

    // A key pressed while the title has the focus (a page may make it focusable).
    signal titleKeyPressed(var event)

    width: parent.width
    height: title.height + Constants.SIZE_TEXT_V_SPACE + box.height + Constants.FORM_SHADOW_V_OFFSET

    Text {
        id: title
        width: parent.width
        wrapMode: Text.WordWrap
        color: Constants.COLOR_TEXT_LABEL
        font.family: lato.name
        font.pixelSize: activeFocus ? Constants.SIZE_TEXT_LABEL_FOCUS : Constants.SIZE_TEXT_LABEL
        font.bold: activeFocus
        Accessible.role: Accessible.TitleBar
        Accessible.name: text
        Keys.onPressed: section.titleKeyPressed(event)
    }
    FormShadow {
        target: box
        glow: false
    }
    Rectangle {
        id: box
        anchors.top: title.bottom
        anchors.topMargin: Constants.SIZE_TEXT_V_SPACE
        width: parent.width
        height: boxContent.height + 2 * Constants.SIZE_TEXT_FIELD_V_SPACE
        color: Constants.COLOR_MAIN_WHITE
        Column {
            id: boxContent
            x: Constants.SIZE_TEXT_FIELD_H_SPACE
            y: Constants.SIZE_TEXT_FIELD_V_SPACE
            width: parent.width - 2 * Constants.SIZE_TEXT_FIELD_H_SPACE
        }
    }
}
