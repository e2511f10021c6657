import QtQuick 2.6
import QtQuick.Window 2.15
import "../scripts/Constants.js" as Constants

// A resize strip on the LEFT, RIGHT or BOTTOM edge of the frameless window. The window never
// becomes smaller than the minimum size.
MouseArea {
    id: frame
    property string propertySide: "RIGHT"
    property var appWindow: Window.window
    property point pressCursor
    property rect pressGeometry

    cursorShape: propertySide === "BOTTOM" ? Qt.SizeVerCursor : Qt.SizeHorCursor
    onPressed: {
        pressCursor = controler.getCursorPos()
        pressGeometry = Qt.rect(appWindow.x, appWindow.y, appWindow.width, appWindow.height)
    }
    // Each move sizes the window from where the press found it: the window system confirms a size
    // late, after the next move has asked for another, and a size taken from the window then would
    // leave the edge behind the pointer.
    onPositionChanged: {
        var cursor = controler.getCursorPos()
        var dx = cursor.x - pressCursor.x
        var dy = cursor.y - pressCursor.y
        if (propertySide === "LEFT") {
            // The right edge stays where it was.
            var width = Math.max(pressGeometry.width - dx, Constants.SCREEN_MINIMUM_WIDTH)
            appWindow.x = pressGeometry.x + pressGeometry.width - width
            appWindow.width = width
        } else if (propertySide === "RIGHT") {
            appWindow.width = Math.max(pressGeometry.width + dx, Constants.SCREEN_MINIMUM_WIDTH)
        } else {
            appWindow.height = Math.max(pressGeometry.height + dy, Constants.SCREEN_MINIMUM_HEIGHT)
        }
    }
}
