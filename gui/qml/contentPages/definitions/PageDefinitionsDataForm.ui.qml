import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../scripts/Layout.js" as Layout
import "../../components" as Components

// The program's data: the size of the card files kept in the cache, and their removal.
Item {
    id: form
    anchors.fill: parent

    property alias propertyBusyIndicator: busyIndicator
    property alias propertyTextTitle: sectionCache.propertyTitle
    property alias propertyCacheAppSizeTextField: cacheAppSizeText
    property alias propertyButtonRemoveAppCache: buttonRemoveAppCache

    BusyIndicator {
        id: busyIndicator
        objectName: "dataBusyIndicator"
        running: false
        // Hidden once stopped and faded: the style's indicator animates for as long as it is
        // visible, also at no opacity, and the window would draw without pause.
        visible: running || contentItem.opacity > 0
        anchors.centerIn: parent
        z: 1
    }

    Column {
        width: parent.width - 2 * Constants.SIZE_TEXT_FIELD_H_SPACE
        x: Constants.FORM_GLOW_RADIUS
        anchors.top: parent.top
        anchors.topMargin: Layout.rowTopHeight(parent.height, Constants.HEIGHT_DEFINITIONS_APP_ROW_TOP_V_RELATIVE,
                                               Constants.HEIGHT_DEFINITIONS_APP_ROW_TOP_INC_RELATIVE)
        spacing: Constants.SIZE_ROW_V_SPACE

        Components.SettingsSection {
            id: sectionCache
            objectName: "sectionCache"
            propertyTitle.objectName: "dataTitle"
            propertyTitle.text: qsTranslate("PageDefinitionsData", "STR_APP_CACHE_TITLE") + controler.autoTr
            propertyTitle.activeFocusOnTab: true
            Text {
                objectName: "dataDescription"
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTranslate("PageDefinitionsData", "STR_APP_CACHE_TEXT") + controler.autoTr
                font.family: lato.name
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                color: Constants.COLOR_TEXT_BODY
            }
            Item {
                width: parent.width
                height: Constants.HEIGHT_BOTTOM_COMPONENT + 2 * Constants.SIZE_TEXT_FIELD_V_SPACE
                Text {
                    id: cacheAppSizeText
                    objectName: "cacheAppSizeText"
                    anchors.left: parent.left
                    anchors.right: buttonRemoveAppCache.left
                    anchors.rightMargin: Constants.SIZE_TEXT_FIELD_H_SPACE
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    text: qsTranslate("PageDataApp", "STR_CLEAR_CACHE_NO_INFO") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                    color: Constants.COLOR_TEXT_BODY
                    activeFocusOnTab: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Button {
                    id: buttonRemoveAppCache
                    objectName: "buttonRemoveAppCache"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(Constants.WIDTH_BUTTON, implicitWidth)
                    height: Constants.HEIGHT_BOTTOM_COMPONENT
                    text: qsTranslate("PageDefinitionsData", "STR_CLEAR_CACHE_BUTTON") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    highlighted: activeFocus
                }
            }
        }
    }
}
