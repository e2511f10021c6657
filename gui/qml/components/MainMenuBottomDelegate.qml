import QtQuick 2.6
import "../scripts/Constants.js" as Constants
import "../scripts/Functions.js" as Functions

// One entry of the bottom menu (settings, help): its icon and its name below.
Item {
    id: item
    objectName: "bottomMenuItem" + index
    property ListView list: ListView.view
    property bool isCurrent: ListView.isCurrentItem
    width: list.width / 2
    height: list.height

    Accessible.role: Accessible.MenuItem
    Accessible.name: qsTranslate("MainMenuBottomModel", name) + controler.autoTr
    onActiveFocusChanged: {
        if (activeFocus) {
            mainFormID.propertyMainMenuListView.currentIndex = -1
            list.currentIndex = index
        }
    }

    Keys.onPressed: {
        var main = mainFormID.propertyMainMenuListView
        if (event.key === Qt.Key_Down) {
            if (index === list.count - 1) {
                list.currentIndex = -1
                main.currentIndex = 0
                main.forceActiveFocus()
            } else {
                list.currentIndex = index + 1
            }
        } else if (event.key === Qt.Key_Up) {
            if (index === 0) {
                list.currentIndex = -1
                main.currentIndex = main.count - 1
                main.forceActiveFocus()
            } else {
                list.currentIndex = index - 1
            }
        } else if (event.key === Qt.Key_Tab) {
            if (index === list.count - 1) {
                list.currentIndex = -1
                main.currentIndex = -1
                if (mainFormID.propertyPageLoader.source.toString().indexOf("PageHome.qml") !== -1) {
                    var url = mainFormID.propertyPageLoader.source
                    mainFormID.propertyPageLoader.source = ""
                    mainFormID.propertyPageLoader.source = url
                } else {
                    mainFormID.propertyLogoButton.forceActiveFocus()
                }
            } else {
                list.currentIndex = index + 1
            }
        } else if (event.key === Qt.Key_Backtab) {
            // Tab's way back: from the first entry to the main menu's last.
            if (index === 0) {
                list.currentIndex = -1
                main.currentIndex = main.count - 1
                main.forceActiveFocus()
            } else {
                list.currentIndex = index - 1
            }
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
                   || event.key === Qt.Key_Right) {
            Functions.mainMenuBottomPressed(index)
        } else if (event.key === Qt.Key_Back) {
            list.currentIndex = -1
            main.currentIndex = 0
            main.forceActiveFocus()
        } else {
            // Other keys go on to the window (a shortcut), but the back keys, which go home.
            event.accepted = Functions.isBackKey(event.key)
            Functions.detectBackKeys(event.key, Constants.MenuState.HOME)
            return
        }
        event.accepted = true
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: Functions.mainMenuBottomPressed(index)
    }
    Image {
        id: icon
        anchors.horizontalCenter: parent.horizontalCenter
        width: Constants.SIZE_IMAGE_BOTTOM_MENU
        height: Constants.SIZE_IMAGE_BOTTOM_MENU
        sourceSize.width: width
        sourceSize.height: height
        source: Functions.getBottomMenuImgSource(index, mouseArea.containsMouse)
    }
    Text {
        objectName: "bottomMenuText" + index
        anchors.top: icon.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTranslate("MainMenuBottomModel", name) + controler.autoTr
        color: Constants.COLOR_MAIN_BLUE
        font.pixelSize: 14
        font.family: lato.name
    }
}
