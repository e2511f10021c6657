import QtQuick 2.6
import QtQuick.Window 2.15
import "../scripts/Constants.js" as Constants

// A resize strip on the LEFT, RIGHT or BOTTOM edge of the frameless window. The window never
// becomes smaller than the minimum size.
MouseArea {
    id: frame
    property string propertySide: "RIGHT"
    property var appWindow: Window.window
    property point lastCursor

    cursorShape: propertySide === "BOTTOM" ? Qt.SizeVerCursor : Qt.SizeHorCursor
    onPressed: lastCursor = controler.getCursorPos()
    onPositionChanged: {
        var cursor = controler.getCursorPos()
        var dx = cursor.x - lastCursor.x
        var dy = cursor.y - lastCursor.y
        if (propertySide === "LEFT") {
            if (appWindow.width - dx > Constants.SCREEN_MINIMUM_WIDTH) {
                appWindow.width -= dx
                appWindow.x += dx
            } else {
                appWindow.width = Constants.SCREEN_MINIMUM_WIDTH
            }
        } else if (propertySide === "RIGHT") {
            if (appWindow.width + dx > Constants.SCREEN_MINIMUM_WIDTH)
                appWindow.width += dx
            else
                appWindow.width = Constants.SCREEN_MINIMUM_WIDTH
        } else {
            if (appWindow.height + dy > Constants.SCREEN_MINIMUM_HEIGHT)
                appWindow.height += dy
            else
                appWindow.height = Constants.SCREEN_MINIMUM_HEIGHT
        }
        lastCursor = cursor
    }
}
