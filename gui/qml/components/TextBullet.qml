import QtQuick 2.6
import "../scripts/Constants.js" as Constants

// The bullet of a bulleted list.
Rectangle {
    width: Constants.SIZE_TEXT_LIST_BULLET
    height: Constants.SIZE_TEXT_LIST_BULLET
    radius: width / 2
    color: Constants.COLOR_TEXT_BODY
}
