import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../scripts/Layout.js" as Layout
import "../../components" as Components

// The card holder's attributes as the identity agency's attribute service holds them.
Item {
    id: form
    anchors.fill: parent

    property real opacityLoading: Constants.OPACITY_MAIN_FOCUS
    property alias propertyBusyIndicator: busyIndicator
    property alias propertyTextConnecting: loading.propertyTextConnecting
    property alias propertyCardRowTop: rowTop
    property alias propertyLoadAttributes: loadAttributes
    property alias propertyLoadAttributesButton: loadAttributesButton
    property alias propertyRectPluginFail: rectPluginFail
    property alias propertyPluginFailText: pluginFailText
    property alias propertyPluginSupportText: pluginSupportText
    property alias propertyHoxanAttributesList: attributesList

    BusyIndicator {
        id: busyIndicator
        objectName: "busyIndicator"
        running: false
        // Hidden once stopped and faded: the style's indicator animates for as long as it is
        // visible, also at no opacity, and the window would draw without pause.
        visible: running || contentItem.opacity > 0
        anchors.centerIn: parent
        z: 1
    }
    Components.Loading {
        id: loading
        z: 1
    }

    Item {
        anchors.fill: parent
        opacity: form.opacityLoading

        Components.CardRowTop {
            id: rowTop
            height: Layout.rowTopHeight(parent.height, Constants.HEIGHT_CARD_ACTIVATION_ROW_TOP_V_RELATIVE,
                                        Constants.HEIGHT_CARD_ACTIVATION_ROW_TOP_INC_RELATIVE)
        }

        Column {
            id: loadAttributes
            objectName: "loadAttributes"
            width: parent.width
            anchors.top: rowTop.bottom
            spacing: Constants.SIZE_ROW_V_SPACE
            Text {
                objectName: "loadAttributesTitle"
                width: parent.width
                text: qsTranslate("PageHOXANAttributes", "STR_LOAD_ATTRIBUTES_TILE") + controler.autoTr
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
                        objectName: "loadAttributesDescription"
                        width: parent.width
                        text: qsTranslate("PageHOXANAttributes", "STR_LOAD_ATTRIBUTES_DESCRIPTION") + controler.autoTr
                        wrapMode: Text.WordWrap
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        font.family: lato.name
                        color: Constants.COLOR_TEXT_BODY
                    }
                    Item {
                        width: parent.width
                        height: Constants.HEIGHT_BOTTOM_COMPONENT
                        Text {
                            objectName: "loadAttributesDescription2"
                            anchors.left: parent.left
                            anchors.right: loadAttributesButton.left
                            anchors.rightMargin: Constants.SIZE_ROW_H_SPACE
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTranslate("PageHOXANAttributes", "STR_LOAD_ATTRIBUTES_DESCRIPTION2") + controler.autoTr
                            wrapMode: Text.WordWrap
                            font.pixelSize: Constants.SIZE_TEXT_FIELD
                            font.family: lato.name
                            color: Constants.COLOR_TEXT_BODY
                        }
                        Button {
                            id: loadAttributesButton
                            objectName: "loadAttributesButton"
                            width: Math.max(Constants.WIDTH_BUTTON, implicitWidth)
                            height: Constants.HEIGHT_BOTTOM_COMPONENT
                            anchors.right: parent.right
                            enabled: false
                            text: qsTranslate("PageHOXANAttributes", "STR_LOAD_ATTRIBUTES_BUTTON") + controler.autoTr
                            font.pixelSize: Constants.SIZE_TEXT_FIELD
                            font.family: lato.name
                            highlighted: activeFocus
                        }
                    }
                }
            }
            Column {
                id: rectPluginFail
                objectName: "rectPluginFail"
                width: parent.width
                visible: false
                spacing: Constants.SIZE_ROW_V_SPACE
                Components.Link {
                    id: pluginFailText
                    objectName: "pluginFailLink"
                    width: parent.width
                    height: implicitHeight
                    propertyText.objectName: "pluginFailText"
                    propertyText.font.pixelSize: Constants.SIZE_TEXT_FIELD
                }
                Components.Link {
                    id: pluginSupportText
                    objectName: "pluginSupportLink"
                    width: parent.width
                    height: implicitHeight
                    propertyText.objectName: "pluginSupportText"
                    propertyText.font.pixelSize: Constants.SIZE_TEXT_FIELD
                }
            }
        }

        // Shown only with attributes in it: empty, it would lie over the request box and take its
        // clicks (a list view keeps every press for flicking).
        ListView {
            id: attributesList
            objectName: "attributesList"
            visible: count > 0
            width: parent.width
            anchors.top: rowTop.bottom
            anchors.bottom: parent.bottom
            clip: true
            spacing: Constants.SIZE_ROW_V_SPACE
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOn
                width: Constants.SIZE_TEXT_FIELD_H_SPACE
            }
        }
    }
}
