import QtQuick 2.6
import "../scripts/Constants.js" as Constants
import "../scripts/Functions.js" as Functions

// One entry of the sub-menu. Keyboard: Down/Tab and Up/Backtab move round the list, Return,
// Enter, Space and Right open the page, the back keys go home.
Item {
    id: item
    objectName: "subMenuItem" + index
    property ListView list: ListView.view
    property bool isCurrent: ListView.isCurrentItem
    // The pointer's look (hovered) only once the pointer has moved since the entry was made: the
    // card menu made anew for a card of the other kind puts other entries under a resting pointer,
    // and one of them would look marked beside the current entry, for no move of the person's.
    property point pointerAtMaking
    property bool pointerMoved: false
    readonly property bool hovered: mouseArea.containsMouse && pointerMoved
    Component.onCompleted: pointerAtMaking = controler.getCursorPos()

    function notePointer() {
        var at = controler.getCursorPos()
        if (at.x !== pointerAtMaking.x || at.y !== pointerAtMaking.y)
            pointerMoved = true
    }
    width: list.width
    height: mainFormID.propertyMainView.height * Constants.SUB_MENU_RELATIVE_V_ITEM_SIZE

    Accessible.role: Accessible.MenuItem
    Accessible.name: Functions.getSubMenuName(index) + controler.autoTr

    Keys.onPressed: {
        // With unsaved notes every key goes on to the layout, whose guard asks first.
        if (mainFormID.propertyPageLoader.propertyUnsavedNotes) {
            event.accepted = false
            return
        }
        if (event.key === Qt.Key_Down || event.key === Qt.Key_Tab) {
            list.currentIndex = (index + 1) % list.count
        } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Backtab) {
            list.currentIndex = (index + list.count - 1) % list.count
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
                   || event.key === Qt.Key_Right) {
            Functions.subMenuPressed(index, url)
        } else {
            if (Functions.detectBackKeysTextEdit(event.key)) {
                Functions.detectBackKeys(event.key, Constants.MenuState.HOME)
                event.accepted = true
            }
            return
        }
        event.accepted = true
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onEntered: item.notePointer()
        onPositionChanged: item.notePointer()
        onClicked: Functions.subMenuPressed(index, url)
    }
    Text {
        id: label
        objectName: "subMenuText" + index
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: arrow.left
        anchors.leftMargin: Constants.IMAGE_ARROW_SUB_MENU_MARGIN
        anchors.rightMargin: Constants.IMAGE_ARROW_SUB_MENU_MARGIN
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTranslate("MainMenuModel", subName) + controler.autoTr
        color: Functions.getSubNameColor(index, item.hovered)
        font.pixelSize: item.isCurrent && list.activeFocus ? Constants.SIZE_TEXT_SUB_MENU + 2 : Constants.SIZE_TEXT_SUB_MENU
        font.bold: item.hovered || (item.isCurrent && list.activeFocus)
        font.family: lato.name
    }
    Image {
        id: arrow
        objectName: "subMenuArrow" + index
        anchors.right: parent.right
        anchors.rightMargin: Constants.IMAGE_ARROW_SUB_MENU_MARGIN
        anchors.verticalCenter: parent.verticalCenter
        width: Constants.SIZE_IMAGE_ARROW_MAIN_MENU
        height: Constants.SIZE_IMAGE_ARROW_MAIN_MENU
        sourceSize.width: width
        sourceSize.height: height
        source: Functions.getSubMenuArrowSource(index, item.hovered)
    }
    Rectangle {
        visible: Functions.getIsVisibleSubMenuViewHorizontalLine(index)
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width * 0.8
        height: 1
        color: Constants.COLOR_MAIN_MIDDLE_GRAY
    }
}
