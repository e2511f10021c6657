import QtQuick 2.6
import QtQuick.Window 2.15
import "../scripts/Constants.js" as Constants

// The window's own title bar: the title (with the run-mode marks), the minimise, maximise or
// restore and quit buttons, and the rest of the bar drags the window.
Rectangle {
    id: titleBar
    objectName: "titleBar"
    property var appWindow: Window.window
    property string propertyTitle: ""
    property real propertyTitleWidth: width
    property bool propertyTestMode: false
    property bool propertyDebugMode: false
    property point pressCursor
    property point pressWindow

    height: Constants.TITLE_BAR_SIZE
    color: propertyDebugMode ? Constants.COLOR_TITLEBAR_DEBUG
                             : (controler.isAppActivate() ? Constants.COLOR_TITLEBAR_ACTIVATE
                                                           : Constants.COLOR_MAIN_BLUE)

    MouseArea {
        id: dragArea
        objectName: "titleBarDragArea"
        anchors.fill: parent
        onPressed: {
            titleBar.pressCursor = controler.getCursorPos()
            titleBar.pressWindow = Qt.point(appWindow.x, appWindow.y)
        }
        onPositionChanged: {
            var cursor = controler.getCursorPos()
            appWindow.x = titleBar.pressWindow.x + cursor.x - titleBar.pressCursor.x
            appWindow.y = titleBar.pressWindow.y + cursor.y - titleBar.pressCursor.y
        }
    }

    Text {
        id: titleText
        objectName: "titleBarText"
        width: titleBar.propertyTitleWidth
        height: parent.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: Constants.COLOR_MAIN_WHITE
        font.pixelSize: 16
        font.family: lato.name
        text: titleBar.propertyTitle
              + (titleBar.propertyTestMode ? "  [" + qsTranslate("main", "STR_RUN_MODE") + "]" : "")
              + (titleBar.propertyDebugMode ? "  [" + qsTranslate("main", "STR_RUN_DEBUG_MODE") + "]" : "")
              + controler.autoTr
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: Constants.TITLE_BAR_H_ICON_SPACE
        anchors.verticalCenter: parent.verticalCenter
        spacing: Constants.TITLE_BAR_H_ICON_SPACE

        TitleBarButton {
            objectName: "titleBarMinimize"
            picture: "minimize"
            accessibleName: "Minimize"
            onClicked: appWindow.showMinimized()
        }
        TitleBarButton {
            objectName: "titleBarMaximize"
            picture: appWindow.visibility === Window.Maximized ? "restore" : "maximize"
            accessibleName: appWindow.visibility === Window.Maximized ? "Restore" : "Maximize"
            onClicked: {
                if (appWindow.visibility === Window.Maximized)
                    appWindow.showNormal()
                else
                    appWindow.showMaximized()
            }
        }
        TitleBarButton {
            objectName: "titleBarQuit"
            picture: "close"
            accessibleName: "Quit"
            onClicked: gapi.quitApplication()
        }
    }
}
