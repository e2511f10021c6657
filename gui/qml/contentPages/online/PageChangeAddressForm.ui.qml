import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../scripts/Layout.js" as Layout
import "../../components" as Components

// The way to the government portal's address-change service.
Item {
    anchors.fill: parent

    property alias propertyCardRowTop: rowTop
    property alias propertyChangeAddressButton: changeAddressButton

    Components.CardRowTop {
        id: rowTop
        height: Layout.rowTopHeight(parent.height, Constants.HEIGHT_CARD_ADRESS_ROW_TOP_V_RELATIVE,
                                    Constants.HEIGHT_CARD_ADRESS_ROW_TOP_INC_RELATIVE)
    }

    Column {
        width: parent.width
        anchors.top: rowTop.bottom
        spacing: Constants.SIZE_ROW_V_SPACE
        Text {
            objectName: "changeAddressTitle"
            width: parent.width
            text: qsTranslate("PageCardAdress", "STR_CHANGE_ADDRESS") + controler.autoTr
            wrapMode: Text.WordWrap
            font.pixelSize: Constants.SIZE_TEXT_LABEL
            font.family: lato.name
            font.bold: true
            color: Constants.COLOR_TEXT_LABEL
        }
        Rectangle {
            width: parent.width
            height: boxColumn.height + 2 * Constants.SIZE_ROW_V_SPACE
            color: "white"
            Column {
                id: boxColumn
                x: Constants.SIZE_TEXT_FIELD_H_SPACE
                y: Constants.SIZE_ROW_V_SPACE
                width: parent.width - 2 * Constants.SIZE_TEXT_FIELD_H_SPACE
                spacing: Constants.SIZE_ROW_V_SPACE
                Text {
                    objectName: "changeAddressDescription"
                    width: parent.width
                    text: qsTranslate("PageCardAdress", "STR_CHANGE_ADDRESS_DESCRIPTION") + controler.autoTr
                    wrapMode: Text.WordWrap
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.family: lato.name
                    color: Constants.COLOR_TEXT_BODY
                }
                Item {
                    width: parent.width
                    height: Constants.HEIGHT_BOTTOM_COMPONENT
                    Text {
                        objectName: "changeAddressAccess"
                        anchors.left: parent.left
                        anchors.right: changeAddressButton.left
                        anchors.rightMargin: Constants.SIZE_ROW_H_SPACE
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTranslate("PageCardAdress", "STR_CHANGE_ADDRESS_ACCESS") + controler.autoTr
                        wrapMode: Text.WordWrap
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        font.family: lato.name
                        color: Constants.COLOR_TEXT_BODY
                    }
                    Button {
                        id: changeAddressButton
                        objectName: "changeAddressButton"
                        width: Math.max(Constants.WIDTH_BUTTON, implicitWidth)
                        height: Constants.HEIGHT_BOTTOM_COMPONENT
                        anchors.right: parent.right
                        text: qsTranslate("PageCardAdress", "STR_CHANGE_ADDRESS_BUTTON") + controler.autoTr
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        font.family: lato.name
                        highlighted: activeFocus
                    }
                }
            }
        }
    }
}
