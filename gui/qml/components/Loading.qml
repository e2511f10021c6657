import QtQuick 2.6
import "../scripts/Constants.js" as Constants

// The hidden "connecting" notice of pages that wait for a server.
Item {
    property alias propertyTextConnecting: textConnecting
    anchors.fill: parent

    Text {
        id: textConnecting
        objectName: "textConnecting"
        visible: false
        anchors.centerIn: parent
        font.bold: true
        font.pixelSize: Constants.SIZE_TEXT_BODY
        font.family: lato.name
        color: Constants.COLOR_TEXT_BODY
        text: qsTranslate("PageHOXANAttributes", "STR_LOADING_TEXT") + controler.autoTr
    }
}
