import QtQuick 2.6
import "../scripts/Constants.js" as Constants

// A page's top row: the document-kind picture on the left, an empty area of the same width on
// the right.
Item {
    objectName: "cardRowTop"
    property alias propertyImageTop: imageTop
    width: parent.width

    Image {
        id: imageTop
        objectName: "imageCardType"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: Constants.SIZE_IMAGE_LOGO_QV_WIDTH
        height: Constants.SIZE_IMAGE_LOGO_QV_HEIGHT
        fillMode: Image.PreserveAspectFit
        sourceSize.width: width
        sourceSize.height: height
    }
    Item {
        anchors.right: parent.right
        width: Constants.SIZE_IMAGE_LOGO_QV_WIDTH
        height: Constants.SIZE_IMAGE_LOGO_QV_HEIGHT
    }
}
