import QtQuick 2.6
import "../../scripts/Constants.js" as Constants

// A signature seal as the signing draws it on a page, at preview size: the reason, the signer, the
// document number, the date and the place over the watermark, and the seal's picture below them.
Rectangle {
    id: seal
    property alias propertyReason: reason
    property alias propertySignedBy: signedBy
    property alias propertyNumber: number
    property alias propertyDate: date
    property alias propertyLocation: location
    property alias propertyPicture: picture
    property alias propertyWatermark: watermark
    // The picture's room, in the proportions of the seal's picture (185 × 41).
    property alias propertyPictureArea: pictureArea

    height: column.height + 2 * Constants.SIZE_TEXT_FIELD_V_SPACE
    color: Constants.COLOR_MAIN_WHITE
    border.color: Constants.COLOR_MAIN_MIDDLE_GRAY
    border.width: 1
    clip: true

    Image {
        id: watermark
        anchors.centerIn: parent
        height: parent.height * 0.8
        width: height
        fillMode: Image.PreserveAspectFit
        opacity: 0.25
    }
    Column {
        id: column
        x: Constants.SIZE_TEXT_FIELD_H_SPACE / 2
        y: Constants.SIZE_TEXT_FIELD_V_SPACE
        width: parent.width - Constants.SIZE_TEXT_FIELD_H_SPACE
        spacing: Constants.SIZE_SIGNATURE_SEAL_TEXT_V_SPACE
        Text {
            id: reason
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_FIELD - 2
            font.italic: true
            color: Constants.COLOR_TEXT_BODY
        }
        Text {
            id: signedBy
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_FIELD - 2
            font.bold: true
            color: Constants.COLOR_TEXT_BODY
        }
        Text {
            id: number
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_FIELD - 2
            color: Constants.COLOR_TEXT_BODY
        }
        Text {
            id: date
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_FIELD - 2
            color: Constants.COLOR_TEXT_BODY
        }
        Text {
            id: location
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_FIELD - 2
            font.italic: true
            color: Constants.COLOR_TEXT_BODY
        }
        Item {
            id: pictureArea
            width: parent.width
            height: width * 41 / 185
            Image {
                id: picture
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                cache: false
                asynchronous: false
            }
        }
    }
}
