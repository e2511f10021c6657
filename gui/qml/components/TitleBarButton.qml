import QtQuick 2.6
import "../scripts/Constants.js" as Constants

// One picture button of the title bar; shows its hover picture under the mouse.
Image {
    id: button
    property string picture
    property string accessibleName
    signal clicked()

    width: Constants.SIZE_IMAGE_ICON_TITLE_BAR
    height: Constants.SIZE_IMAGE_ICON_TITLE_BAR
    sourceSize.width: width
    sourceSize.height: height
    source: "../images/titleBar/" + picture + (mouseArea.containsMouse ? "_hover" : "") + ".png"
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
