import QtQuick 2.6
import "../scripts/Constants.js" as Constants

// Read-only rich text whose links open in the system's browser; Space or Return opens
// propertyLinkUrl (so does Enter). One with such a link is a stop of the Tab chain, framed while it has the focus.
Item {
    id: link
    property alias propertyText: text
    property string propertyLinkUrl: ""
    property string propertyAccessibleText: ""
    property string propertyAccessibleDescription: ""

    implicitHeight: text.contentHeight
    activeFocusOnTab: propertyLinkUrl !== ""
    Accessible.role: Accessible.StaticText
    Accessible.name: propertyAccessibleText
    Accessible.description: propertyAccessibleDescription
    Keys.onPressed: {
        if (propertyLinkUrl !== "" && (event.key === Qt.Key_Space || event.key === Qt.Key_Return
                                       || event.key === Qt.Key_Enter)) {
            Qt.openUrlExternally(propertyLinkUrl)
            event.accepted = true
        }
    }

    TextEdit {
        id: text
        anchors.fill: parent
        readOnly: true
        selectByMouse: true
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        color: Constants.COLOR_TEXT_BODY
        font.pixelSize: Constants.SIZE_TEXT_BODY
        font.family: lato.name
        font.underline: mouseArea.containsMouse && hoveredLink !== ""
        onLinkActivated: Qt.openUrlExternally(link)

        MouseArea {
            id: mouseArea
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
            cursorShape: text.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }

    // The keyboard's place: a frame round the text.
    Rectangle {
        x: -2
        y: -2
        width: text.contentWidth + 4
        height: text.contentHeight + 4
        visible: link.activeFocus && link.propertyLinkUrl !== ""
        color: "transparent"
        border.width: 1
        border.color: Constants.COLOR_MAIN_BLUE
    }
}
