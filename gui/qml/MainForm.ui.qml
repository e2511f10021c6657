import QtQuick 2.6
import QtQuick.Controls 2.1
import "scripts/Constants.js" as Constants
import "components"

// Layout of the window: title bar, resize strips, and the main view with its three columns
// (main menu, sub-menu, content with the page loader).
Rectangle {
    id: mainForm
    property alias propertyTitleBarContainer: titleBar
    property alias propertyMainView: mainView
    property alias propertyMainMenuView: mainMenuView
    property alias propertyMainMenuListView: mainMenuListView
    property alias propertyMainMenuBottomListView: mainMenuBottomListView
    property alias propertySubMenuView: subMenuView
    property alias propertySubMenuViewMenu: subMenuViewMenu
    property alias propertyMouseAreaSubMenuViewReduced: mouseAreaSubMenuViewReduced
    property alias propertySubMenuListView: subMenuListView
    property alias propertyContentPagesView: contentPagesView
    property alias propertyPageLoader: pageLoaderID
    property alias propertyImageLogo: imageLogo
    property alias propertyImageLogoBottom: imageLogoBottom
    property alias propertyLogoButton: logoButton
    property alias propertyTextExclusive: textExclusive
    property alias propertyVersionLabel: versionLabel
    property alias propertyVersionMouseArea: versionMouseArea
    property alias propertySubMenuViewReduced: subMenuViewReduced
    property bool propertShowAnimation: true

    signal logoClicked()
    signal logoKeyPressed(var event)
    signal versionClicked()
    signal reducedStripClicked()

    color: Constants.COLOR_MAIN_WHITE
    border.color: Constants.COLOR_MAIN_YELLOW
    border.width: Constants.APP_BORDER

    TitleBar {
        id: titleBar
        x: Constants.APP_BORDER
        y: Constants.APP_BORDER
        width: parent.width - 2 * Constants.APP_BORDER
        z: 2
    }

    Item {
        id: mainView
        objectName: "mainView"
        x: Constants.APP_BORDER
        anchors.top: titleBar.bottom
        width: parent.width - 2 * Constants.APP_BORDER
        height: parent.height - titleBar.height - 2 * Constants.APP_BORDER

        // Resize strips lie over the columns' edges (z), where no control needs the mouse.
        FrameWindow {
            propertySide: "LEFT"
            z: 3
            objectName: "frameLeft"
            anchors.left: parent.left
            width: Constants.FRAME_WINDOW_SIZE
            height: parent.height
        }
        FrameWindow {
            propertySide: "RIGHT"
            z: 3
            objectName: "frameRight"
            anchors.right: parent.right
            width: Constants.FRAME_WINDOW_SIZE
            height: parent.height
        }
        FrameWindow {
            propertySide: "BOTTOM"
            z: 3
            objectName: "frameBottom"
            anchors.bottom: parent.bottom
            width: parent.width
            height: Constants.FRAME_WINDOW_SIZE
        }

        Rectangle {
            id: mainMenuView
            objectName: "mainMenuView"
            width: parent.width * Constants.MAIN_MENU_VIEW_RELATIVE_SIZE
            height: parent.height
            color: Constants.COLOR_BACKGROUND_MAIN_MENU

            Rectangle {
                id: logoRow
                width: parent.width
                height: imageLogoBottom.height
                color: Constants.COLOR_MAIN_GREY

                Image {
                    id: imageLogo
                    objectName: "imageLogo"
                    anchors.centerIn: parent
                    width: Constants.SIZE_IMAGE_LOGO_WIDTH + (logoButton.activeFocus ? 8 : 0)
                    height: Constants.SIZE_IMAGE_LOGO_HEIGHT + (logoButton.activeFocus ? 8 : 0)
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: Constants.SIZE_IMAGE_LOGO_WIDTH * 2
                    source: "qrc:/" + Constants.HOXAN_LOGO
                }
                Button {
                    id: logoButton
                    objectName: "logoButton"
                    anchors.fill: imageLogo
                    opacity: 0
                    // Never seen: no style background, whose shadow would be drawn through frame
                    // buffers all the same.
                    background: Item {}
                    Accessible.name: "Torlanda eID"
                    onClicked: mainForm.logoClicked()
                    Keys.onPressed: mainForm.logoKeyPressed(event)
                }
            }
            Text {
                id: textExclusive
                objectName: "textExclusive"
                anchors.top: logoRow.bottom
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: Constants.COLOR_MAIN_RED
                font.pixelSize: Constants.SIZE_TEXT_LABEL
                font.family: lato.name
            }
            ListView {
                id: mainMenuListView
                objectName: "mainMenuList"
                width: parent.width
                height: parent.height * Constants.MAIN_MENU_RELATIVE_V_SIZE
                anchors.verticalCenter: parent.verticalCenter
                interactive: false
                currentIndex: -1
            }
            ListView {
                id: mainMenuBottomListView
                objectName: "mainMenuBottomList"
                orientation: ListView.Horizontal
                width: Constants.BOTTOM_MENU_WIDTH_SIZE
                height: parent.height * Constants.MAIN_MENU_BOTTOM_RELATIVE_V_SIZE
                anchors.horizontalCenter: parent.horizontalCenter
                y: parent.height * Constants.MAIN_MENU_BOTTOM_RELATIVE_V_POS
                interactive: false
                currentIndex: -1
            }
            Text {
                id: versionLabel
                objectName: "versionLabel"
                anchors.bottom: bottomBar.top
                // Clear of the bottom resize strip.
                anchors.bottomMargin: Constants.FRAME_WINDOW_SIZE - Constants.BOTTOM_BAR_SIZE + Constants.SIZE_TEXT_V_SPACE
                anchors.horizontalCenter: parent.horizontalCenter
                color: Constants.COLOR_MAIN_BLUE
                font.pixelSize: Constants.SIZE_TEXT_LABEL
                font.family: lato.name
                font.bold: versionMouseArea.containsMouse
                MouseArea {
                    id: versionMouseArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: mainForm.versionClicked()
                }
            }
            Rectangle {
                id: bottomBar
                anchors.bottom: parent.bottom
                width: parent.width
                height: Constants.BOTTOM_BAR_SIZE
                color: Constants.COLOR_MAIN_YELLOW
            }
            Rectangle {
                anchors.right: parent.right
                width: 1
                height: parent.height
                color: Constants.COLOR_MAIN_MIDDLE_GRAY
                opacity: 0.5
            }
        }

        // The background logo: above the main menu, below the content.
        Image {
            id: imageLogoBottom
            objectName: "imageLogoBottom"
            anchors.top: parent.top
            anchors.right: parent.right
            width: Constants.SIZE_IMAGE_LOGO_WIDTH * 1.5
            height: Constants.SIZE_IMAGE_LOGO_HEIGHT * 1.25
            sourceSize.width: width
            sourceSize.height: height
            source: "qrc:/" + Constants.BACKGROUND_HOXAN_IMAGE
        }

        Rectangle {
            id: subMenuView
            objectName: "subMenuView"
            anchors.left: mainMenuView.right
            width: parent.width * Constants.SUB_MENU_VIEW_RELATIVE_SIZE
            height: parent.height
            color: Constants.COLOR_MAIN_WHITE
            clip: true

            Item {
                id: subMenuViewMenu
                width: parent.width - 2 * Constants.SIZE_ROW_H_SPACE - subMenuLine.width
                height: Math.min(parent.height, subMenuListView.count * parent.height * Constants.SUB_MENU_RELATIVE_V_ITEM_SIZE)
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.verticalCenter: parent.verticalCenter

                ListView {
                    id: subMenuListView
                    objectName: "subMenuList"
                    anchors.fill: parent
                    interactive: false
                    currentIndex: -1
                    highlightFollowsCurrentItem: true
                    highlightMoveDuration: 0
                    highlight: Rectangle { color: Constants.COLOR_BACKGROUND_SUB_MENU }
                }
            }
            Rectangle {
                id: subMenuLine
                anchors.right: parent.right
                width: parent.width * Constants.SUB_MENU_RELATIVE_LINE_H_SIZE
                height: parent.height
                color: Constants.COLOR_LINE_SUB_MENU
            }
            // The reduced strip of the expanded state: the arrow back to the sub-menu.
            Item {
                id: subMenuViewReduced
                objectName: "subMenuViewReduced"
                anchors.fill: parent
                opacity: 1 - subMenuListView.opacity
                visible: opacity > 0
                Image {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    sourceSize.width: width
                    sourceSize.height: height
                    source: "qrc:/" + Constants.ARROW_RIGHT
                }
                MouseArea {
                    id: mouseAreaSubMenuViewReduced
                    objectName: "mouseAreaSubMenuViewReduced"
                    anchors.fill: parent
                    onClicked: mainForm.reducedStripClicked()
                }
            }
        }

        Rectangle {
            id: contentPagesView
            objectName: "contentPagesView"
            anchors.left: subMenuView.right
            width: parent.width * Constants.CONTENT_PAGES_VIEW_RELATIVE_SIZE
            height: parent.height
            color: "transparent"
            clip: true

            // The shown page's Tab chain goes round its controls. On the start help, the home page
            // lies in the window's round instead: Tab past its last control goes on to the logo and
            // the menus, whose last entry gives the focus back to the page.
            TabChainEnd {
                id: pageTabChainStart
                start: true
                otherEnd: pageTabChainEnd
            }
            PageLoader {
                id: pageLoaderID
                width: parent.width - Constants.SIZE_ROW_H_SPACE
                height: parent.height - 2 * Constants.SIZE_ROW_V_SPACE
                anchors.centerIn: parent
            }
            TabChainEnd {
                id: pageTabChainEnd
                otherEnd: pageTabChainStart
                activeFocusOnTab: mainForm.state !== Constants.MenuState.FIRST_RUN
            }
        }
    }
}
