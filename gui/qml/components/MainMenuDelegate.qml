import QtQuick 2.6
import "../scripts/Constants.js" as Constants
import "../scripts/Functions.js" as Functions

// One entry of the main menu. Keyboard: Down/Tab and Up move (into the bottom menu past either
// end; Shift+Tab from the first entry goes back to the logo), Return, Enter, Space and Right open
// the entry, the back keys go home.
Item {
    id: item
    objectName: "mainMenuItem" + index
    property ListView list: ListView.view
    property bool isCurrent: ListView.isCurrentItem
    width: list.width
    height: list.height / list.count

    Accessible.role: Accessible.MenuItem
    Accessible.name: qsTranslate("MainMenuModel", name) + controler.autoTr
    activeFocusOnTab: false
    onActiveFocusChanged: {
        if (activeFocus) {
            mainFormID.propertyMainMenuBottomListView.currentIndex = -1
            list.currentIndex = index
        }
    }

    Keys.onPressed: {
        var bottom = mainFormID.propertyMainMenuBottomListView
        if (event.key === Qt.Key_Down || event.key === Qt.Key_Tab) {
            if (index === list.count - 1) {
                list.currentIndex = -1
                bottom.currentIndex = 0
                bottom.forceActiveFocus()
            } else {
                list.currentIndex = index + 1
            }
        } else if (event.key === Qt.Key_Backtab && index === 0) {
            // Tab's way back: from the first entry to the logo, where Tab comes in.
            list.currentIndex = -1
            mainFormID.propertyLogoButton.forceActiveFocus(Qt.BacktabFocusReason)
        } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Backtab) {
            if (index === 0) {
                list.currentIndex = -1
                bottom.currentIndex = bottom.count - 1
                bottom.forceActiveFocus()
            } else {
                list.currentIndex = index - 1
            }
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
                   || event.key === Qt.Key_Right) {
            Functions.mainMenuPressed(index)
        } else {
            Functions.detectBackKeys(event.key, Constants.MenuState.HOME)
        }
        event.accepted = true
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: Functions.mainMenuPressed(index)
    }
    Text {
        id: label
        objectName: "mainMenuText" + index
        anchors.centerIn: parent
        width: parent.width * Constants.IMAGE_ARROW_MAIN_MENU_RELATIVE - Constants.SIZE_IMAGE_ARROW_MAIN_MENU
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTranslate("MainMenuModel", name).toUpperCase() + controler.autoTr
        color: item.isCurrent ? Constants.COLOR_TEXT_MAIN_MENU_SELECTED : Constants.COLOR_TEXT_MAIN_MENU_DEFAULT
        font.pixelSize: Constants.SIZE_TEXT_MAIN_MENU
        font.family: lato.name
        font.bold: mouseArea.containsMouse || item.isCurrent
    }
    Image {
        x: parent.width * Constants.IMAGE_ARROW_MAIN_MENU_RELATIVE
        anchors.verticalCenter: parent.verticalCenter
        width: Constants.SIZE_IMAGE_ARROW_MAIN_MENU
        height: Constants.SIZE_IMAGE_ARROW_MAIN_MENU
        sourceSize.width: width
        sourceSize.height: height
        source: Functions.getMainMenuArrowSource(index, mouseArea.containsMouse)
    }
    Rectangle {
        visible: index !== list.count - 1
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Constants.MAIN_MENU_LINE_H_SIZE
        height: Constants.MAIN_MENU_LINE_V_SIZE
        color: Constants.COLOR_MAIN_MIDDLE_GRAY
    }
}
