import QtQuick 2.6
import QtQuick.Controls 2.1
import QtQuick.Layouts 1.3
import "../../scripts/Constants.js" as Constants
import "../../components"

// The card's two PINs, one tab each: what the PIN is for, the tries left, verify and change.
Item {
    id: form
    anchors.fill: parent

    property alias propertyBusyIndicator: busyIndicator
    property alias propertyTabBar: tabBar
    property alias propertyTabAuth: tabAuth
    property alias propertyTabSign: tabSign
    property alias protertyStackLayout: stackLayout
    property alias propertyTriesLeftAuthPin: triesLeftAuthPin
    property alias propertyTriesLeftSignPin: triesLeftSignPin
    property alias propertyButtonTestAuth: buttonTestAuth
    property alias propertyButtonModifyAuth: buttonModifyAuth
    property alias propertyButtonTestSign: buttonTestSign
    property alias propertyButtonModifySign: buttonModifySign
    property alias propertyRowAuth: rowAuth
    property alias propertyRowSign: rowSign

    // A key pressed while a tab has the focus (0: authentication, 1: signature).
    signal tabKeyPressed(var event, int index)

    // The page's Tab chain goes round its controls.
    TabChainEnd {
        id: tabChainStart
        start: true
        otherEnd: tabChainEnd
    }

    BusyIndicator {
        id: busyIndicator
        objectName: "pinBusyIndicator"
        running: false
        // Hidden once stopped and faded: the style's indicator animates for as long as it is
        // visible, also at no opacity, and the window would draw without pause.
        visible: running || contentItem.opacity > 0
        anchors.centerIn: parent
        z: 1
    }

    TabBar {
        id: tabBar
        objectName: "pinTabBar"
        width: parent.width
        currentIndex: 0
        TabButton {
            id: tabAuth
            objectName: "tabAuthPin"
            text: qsTranslate("Popup PIN", "STR_PIN_AUTH") + controler.autoTr
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_FIELD
            font.bold: activeFocus
            Keys.onPressed: form.tabKeyPressed(event, 0)
        }
        TabButton {
            id: tabSign
            objectName: "tabSignPin"
            text: qsTranslate("Popup PIN", "STR_PIN_SIGN") + controler.autoTr
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_FIELD
            font.bold: activeFocus
            Keys.onPressed: form.tabKeyPressed(event, 1)
        }
    }

    StackLayout {
        id: stackLayout
        objectName: "pinStack"
        anchors.top: tabBar.bottom
        anchors.topMargin: 2 * Constants.SIZE_ROW_V_SPACE
        width: parent.width
        height: parent.height - tabBar.height - 2 * Constants.SIZE_ROW_V_SPACE
        currentIndex: tabBar.currentIndex

        Column {
            id: rowAuth
            spacing: 2 * Constants.SIZE_ROW_V_SPACE
            Text {
                objectName: "pinAuthDescription"
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTranslate("Popup PIN", "STR_PIN_AUTH_TEXT") + controler.autoTr
                font.family: lato.name
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                color: Constants.COLOR_TEXT_BODY
            }
            Text {
                id: triesLeftAuthPin
                objectName: "triesLeftAuthPin"
                width: parent.width
                wrapMode: Text.WordWrap
                font.family: lato.name
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                font.bold: true
                color: Constants.COLOR_TEXT_BODY
            }
            Row {
                spacing: Constants.SIZE_ROW_H_SPACE
                Button {
                    id: buttonTestAuth
                    objectName: "buttonTestAuth"
                    width: Constants.WIDTH_BUTTON
                    height: Constants.HEIGHT_BOTTOM_COMPONENT
                    enabled: false
                    text: qsTranslate("Popup PIN", "STR_PIN_TEST") + controler.autoTr
                    font.family: lato.name
                    highlighted: activeFocus
                }
                Button {
                    id: buttonModifyAuth
                    objectName: "buttonModifyAuth"
                    width: Constants.WIDTH_BUTTON
                    height: Constants.HEIGHT_BOTTOM_COMPONENT
                    enabled: false
                    text: qsTranslate("Popup PIN", "STR_PIN_MODIFY") + controler.autoTr
                    font.family: lato.name
                    highlighted: activeFocus
                }
            }
        }
        Column {
            id: rowSign
            spacing: 2 * Constants.SIZE_ROW_V_SPACE
            Text {
                objectName: "pinSignDescription"
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTranslate("Popup PIN", "STR_PIN_SIGN_TEXT") + controler.autoTr
                font.family: lato.name
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                color: Constants.COLOR_TEXT_BODY
            }
            Text {
                id: triesLeftSignPin
                objectName: "triesLeftSignPin"
                width: parent.width
                wrapMode: Text.WordWrap
                font.family: lato.name
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                font.bold: true
                color: Constants.COLOR_TEXT_BODY
            }
            Row {
                spacing: Constants.SIZE_ROW_H_SPACE
                Button {
                    id: buttonTestSign
                    objectName: "buttonTestSign"
                    width: Constants.WIDTH_BUTTON
                    height: Constants.HEIGHT_BOTTOM_COMPONENT
                    enabled: false
                    text: qsTranslate("Popup PIN", "STR_PIN_TEST") + controler.autoTr
                    font.family: lato.name
                    highlighted: activeFocus
                }
                Button {
                    id: buttonModifySign
                    objectName: "buttonModifySign"
                    width: Constants.WIDTH_BUTTON
                    height: Constants.HEIGHT_BOTTOM_COMPONENT
                    enabled: false
                    text: qsTranslate("Popup PIN", "STR_PIN_MODIFY") + controler.autoTr
                    font.family: lato.name
                    highlighted: activeFocus
                }
            }
        }
    }

    TabChainEnd {
        id: tabChainEnd
        otherEnd: tabChainStart
    }
}
