import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../scripts/Layout.js" as Layout
import "../../components" as Components

// A personal notes area of the card: title and description, the editor in a white box, and the
// room the text takes of what the card holds beside the save button. The private notes' form
// changes only the title and the description.
Item {
    anchors.fill: parent

    property alias propertyBusyIndicator: busyIndicator
    property alias propertyCardRowTop: rowTop
    property alias propertyTitle: title
    property alias propertyDescription: description
    property alias propertyRectNotes: rectNotes
    property alias propertyFlickNotes: flickNotes
    property alias propertyMouseAreaNotes: mouseAreaNotes
    property alias propertyEditNotes: editNotes
    property alias propertySizeLabel: sizeLabel
    property alias propertyProgressBar: progressBar
    property alias propertyButtonSave: buttonSave
    // The room taken, as the size row reads it out (" 42%").
    property string propertyPercentText: " 0%"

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
        height: Layout.rowTopHeight(parent.height, Constants.HEIGHT_CARD_NOTES_ROW_TOP_V_RELATIVE,
                                    Constants.HEIGHT_CARD_NOTES_ROW_TOP_INC_RELATIVE)
    }

    Column {
        id: rowTitle
        width: parent.width
        anchors.top: rowTop.bottom
        anchors.topMargin: Constants.SIZE_ROW_V_SPACE
        spacing: Constants.SIZE_TEXT_V_SPACE

        Text {
            id: title
            objectName: "notesTitle"
            width: parent.width
            elide: Text.ElideRight
            font.pixelSize: activeFocus ? Constants.SIZE_TEXT_LABEL_FOCUS : Constants.SIZE_TEXT_LABEL
            font.bold: true
            font.family: lato.name
            color: Constants.COLOR_TEXT_LABEL
            text: qsTranslate("PageCardNotes", "STR_NOTES_PAGE") + controler.autoTr
            Accessible.role: Accessible.TitleBar
            Accessible.name: text
        }
        Text {
            id: description
            objectName: "notesDescription"
            width: parent.width
            wrapMode: Text.WordWrap
            font.pixelSize: Constants.SIZE_TEXT_FIELD
            font.family: lato.name
            color: Constants.COLOR_TEXT_BODY
            text: qsTranslate("PageCardNotes", "STR_NOTES_DESCRIPTION_PAGE") + controler.autoTr
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Components.FormShadow {
        target: rectNotes
    }
    Rectangle {
        id: rectNotes
        objectName: "notesArea"
        width: parent.width
        anchors.top: rowTitle.bottom
        anchors.topMargin: Constants.SIZE_ROW_V_SPACE
        anchors.bottom: rowSize.top
        anchors.bottomMargin: Constants.SIZE_ROW_V_SPACE
        color: "white"

        MouseArea {
            id: mouseAreaNotes
            anchors.fill: parent
        }
        // The box shows where the keyboard is, as the size bar below it does: a text cursor alone
        // is hard to find.
        Rectangle {
            objectName: "notesFocusFrame"
            x: -Constants.FOCUS_BORDER
            y: -Constants.FOCUS_BORDER
            width: parent.width + 2 * Constants.FOCUS_BORDER
            height: parent.height + 2 * Constants.FOCUS_BORDER
            visible: editNotes.activeFocus
            color: "transparent"
            border.width: Constants.FOCUS_BORDER
            border.color: Constants.COLOR_MAIN_BLUE
        }
        Flickable {
            id: flickNotes
            objectName: "notesFlick"
            anchors.fill: parent
            anchors.margins: Constants.SIZE_TEXT_FIELD_V_SPACE
            anchors.leftMargin: Constants.SIZE_TEXT_FIELD_H_SPACE
            // The text keeps clear of the scroll bar at the right edge.
            contentWidth: width - 2 * Constants.SIZE_TEXT_FIELD_H_SPACE
            contentHeight: editNotes.paintedHeight
            maximumFlickVelocity: 2500
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {
                objectName: "notesScrollBar"
                width: Constants.SIZE_TEXT_FIELD_H_SPACE
                policy: ScrollBar.AlwaysOn
            }

            TextEdit {
                id: editNotes
                objectName: "notesEdit"
                // The text before the last change, put back when a change makes the notes too long.
                property string previousText: ""
                width: flickNotes.contentWidth
                height: Math.max(flickNotes.height, paintedHeight)
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                font.family: lato.name
                color: Constants.COLOR_TEXT_BODY
                // A stop of the page's Tab chain; Tab and Shift+Tab go on from it as from any
                // field, rather than write a tab into the notes.
                activeFocusOnTab: true
                Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                Accessible.role: Accessible.EditableText
                Accessible.name: title.text
            }
        }
    }

    Item {
        id: rowSize
        width: parent.width
        height: Constants.HEIGHT_BOTTOM_COMPONENT + Constants.SIZE_TEXT_FIELD_V_SPACE
        anchors.bottom: parent.bottom

        Column {
            anchors.left: parent.left
            anchors.right: buttonSave.left
            anchors.rightMargin: Constants.SIZE_ROW_H_SPACE
            anchors.verticalCenter: parent.verticalCenter
            spacing: Constants.SIZE_TEXT_V_SPACE
            Text {
                id: sizeLabel
                objectName: "notesSizeLabel"
                width: parent.width
                elide: Text.ElideRight
                font.pixelSize: progressBar.activeFocus ? Constants.SIZE_TEXT_LABEL_FOCUS : Constants.SIZE_TEXT_LABEL
                font.bold: progressBar.activeFocus
                font.family: lato.name
                color: Constants.COLOR_TEXT_LABEL
                text: qsTranslate("PageCardNotes", "STR_NOTES_PAGE_SIZE") + controler.autoTr
            }
            ProgressBar {
                id: progressBar
                objectName: "notesProgressBar"
                width: parent.width
                from: 0
                to: 1
                value: 0
                activeFocusOnTab: true
                Accessible.role: Accessible.ProgressBar
                Accessible.name: sizeLabel.text + propertyPercentText
                // The bar itself shows where the keyboard is, beside its label's bold.
                Rectangle {
                    x: -Constants.FOCUS_BORDER
                    y: -Constants.FOCUS_BORDER
                    width: parent.width + 2 * Constants.FOCUS_BORDER
                    height: parent.height + 2 * Constants.FOCUS_BORDER
                    visible: progressBar.activeFocus
                    color: "transparent"
                    border.width: Constants.FOCUS_BORDER
                    border.color: Constants.COLOR_MAIN_BLUE
                }
            }
        }
        Button {
            id: buttonSave
            objectName: "notesSaveButton"
            width: Constants.WIDTH_BUTTON
            height: Constants.HEIGHT_BOTTOM_COMPONENT
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTranslate("PageCardNotes", "STR_NOTES_PAGE_SAVE") + controler.autoTr
            font.pixelSize: Constants.SIZE_TEXT_FIELD
            font.family: lato.name
            font.capitalization: Font.MixedCase
            highlighted: activeFocus
        }
    }
}
