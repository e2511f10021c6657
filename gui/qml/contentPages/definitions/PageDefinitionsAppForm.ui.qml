import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../scripts/Layout.js" as Layout
import "../../components" as Components

// The program's settings, one section each, in a column that scrolls: the card reader, the PIN
// pad, start with the desktop session, the language, the looks, debug mode, graphics acceleration
// and the network's proxy.
Item {
    id: form
    anchors.fill: parent

    property alias propertyFlickable: flickable
    property alias propertyReaderTitle: sectionReader.propertyTitle
    property alias propertyComboBoxReader: comboBoxReader
    property alias propertyCheckboxEnablePinpad: checkboxEnablePinpad
    property alias propertyRectAppStart: sectionStart
    property alias propertyCheckboxAutoStart: checkboxAutoStart
    property alias propertyRadioButtonPT: radioButtonPT
    property alias propertyRadioButtonUK: radioButtonUK
    property alias propertyRadioButtonFR: radioButtonFR
    property alias propertyCheckboxShowAnime: checkboxShowAnime
    property alias propertyCheckBoxDebugMode: checkboxDebugMode
    property alias propertyCheckboxAccelGraphics: checkboxAccelGraphics
    property alias propertyGraphicsTextField: graphicsTextField
    property alias propertyCheckboxSystemProxy: checkboxSystemProxy
    property alias propertyCheckboxProxy: checkboxProxy
    property alias propertyTextFieldAdress: textFieldAdress
    property alias propertyTextFieldPort: textFieldPort
    property alias propertyTextProxyAddressRefused: textProxyAddressRefused
    property alias propertyTextProxyPortMissing: textProxyPortMissing
    property alias propertyCheckboxAutProxy: checkboxAutProxy
    property alias propertyTextProxyPacRule: textProxyPacRule
    property alias propertyTextFieldAutUser: textFieldAutUser
    property alias propertyTextFieldAutPass: textFieldAutPass

    // A key pressed on one of the page's focusable elements.
    signal elementKeyPressed(var event, var element)

    Flickable {
        id: flickable
        objectName: "definitionsAppFlickable"
        anchors.fill: parent
        contentWidth: width
        // Whole pixels: a flick to the end stops on a whole pixel, which must be the end.
        contentHeight: Math.ceil(content.y + content.height + Constants.SIZE_ROW_V_SPACE)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: flickable.contentHeight > flickable.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Column {
            id: content
            x: Constants.FORM_GLOW_RADIUS
            width: flickable.width - 2 * Constants.SIZE_TEXT_FIELD_H_SPACE
            y: Layout.rowTopHeight(flickable.height, Constants.HEIGHT_DEFINITIONS_APP_ROW_TOP_V_RELATIVE,
                                   Constants.HEIGHT_DEFINITIONS_APP_ROW_TOP_INC_RELATIVE)
            spacing: Constants.SIZE_ROW_V_SPACE_DEFINITIONS_APP

            Components.SettingsSection {
                id: sectionReader
                objectName: "sectionReader"
                propertyTitle.objectName: "readerTitle"
                propertyTitle.text: qsTranslate("PageDefinitionsApp", "STR_CARD_READER_TITLE") + controler.autoTr
                propertyTitle.activeFocusOnTab: true
                onTitleKeyPressed: form.elementKeyPressed(event, propertyTitle)
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: qsTranslate("PageDefinitionsApp", "STR_CARD_READER_TEXT") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    color: Constants.COLOR_TEXT_BODY
                }
                ComboBox {
                    id: comboBoxReader
                    objectName: "comboBoxReader"
                    width: parent.width
                    height: 3 * Constants.SIZE_TEXT_FIELD
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                    Accessible.name: qsTranslate("PageDefinitionsApp", "STR_CARD_READER_TEXT") + controler.autoTr
                    Keys.onPressed: form.elementKeyPressed(event, comboBoxReader)
                    // The keyboard's place, also while no reader is chosen (no text to show bold).
                    Rectangle {
                        anchors.fill: parent
                        visible: comboBoxReader.activeFocus
                        color: "transparent"
                        border.width: 2
                        border.color: Constants.COLOR_MAIN_BLUE
                    }
                }
            }

            Components.SettingsSection {
                objectName: "sectionPinpad"
                propertyTitle.text: qsTranslate("PageDefinitionsApp", "STR_PINPAD_TITLE") + controler.autoTr
                CheckBox {
                    id: checkboxEnablePinpad
                    objectName: "checkboxEnablePinpad"
                    width: parent.width
                    enabled: false
                    text: qsTranslate("PageDefinitionsApp", "STR_PINPAD_ENABLE") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                    Keys.onPressed: form.elementKeyPressed(event, checkboxEnablePinpad)
                }
            }

            Components.SettingsSection {
                id: sectionStart
                objectName: "sectionStart"
                propertyTitle.text: qsTranslate("PageDefinitionsApp", "STR_START_TITLE") + controler.autoTr
                CheckBox {
                    id: checkboxAutoStart
                    objectName: "checkboxAutoStart"
                    width: parent.width
                    text: qsTranslate("PageDefinitionsApp", "STR_START_AUTO") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                    Keys.onPressed: form.elementKeyPressed(event, checkboxAutoStart)
                }
            }

            Components.SettingsSection {
                objectName: "sectionLanguage"
                propertyTitle.text: qsTranslate("PageDefinitionsApp", "STR_LANGUAGE_TITLE") + controler.autoTr
                Row {
                    width: parent.width
                    // Each language by its own name, the same in every language.
                    RadioButton {
                        id: radioButtonPT
                        objectName: "radioButtonPT"
                        width: parent.width / 3
                        text: "Português"
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        font.bold: activeFocus
                        Keys.onPressed: form.elementKeyPressed(event, radioButtonPT)
                    }
                    RadioButton {
                        id: radioButtonUK
                        objectName: "radioButtonUK"
                        width: parent.width / 3
                        text: "English"
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        font.bold: activeFocus
                        Keys.onPressed: form.elementKeyPressed(event, radioButtonUK)
                    }
                    RadioButton {
                        id: radioButtonFR
                        objectName: "radioButtonFR"
                        width: parent.width / 3
                        text: "Français"
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        font.bold: activeFocus
                        Keys.onPressed: form.elementKeyPressed(event, radioButtonFR)
                    }
                }
            }

            Components.SettingsSection {
                objectName: "sectionLooks"
                propertyTitle.text: qsTranslate("PageDefinitionsApp", "STR_LOOKS_TITLE") + controler.autoTr
                CheckBox {
                    id: checkboxShowAnime
                    objectName: "checkboxShowAnime"
                    width: parent.width
                    text: qsTranslate("PageDefinitionsApp", "STR_SHOW_ANIMATIONS") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                    Keys.onPressed: form.elementKeyPressed(event, checkboxShowAnime)
                }
            }

            Components.SettingsSection {
                objectName: "sectionDebug"
                propertyTitle.text: qsTranslate("PageDefinitionsApp", "STR_DEBUG_MODE_TITLE") + controler.autoTr
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: qsTranslate("PageDefinitionsApp", "STR_DEBUG_MODE_DESCRIPTION") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    color: Constants.COLOR_TEXT_BODY
                }
                CheckBox {
                    id: checkboxDebugMode
                    objectName: "checkboxDebugMode"
                    width: parent.width
                    enabled: false
                    text: qsTranslate("PageDefinitionsApp", "STR_DEBUG_MODE_ENABLE") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                    Keys.onPressed: form.elementKeyPressed(event, checkboxDebugMode)
                }
            }

            Components.SettingsSection {
                objectName: "sectionGraphics"
                propertyTitle.text: qsTranslate("PageDefinitionsApp", "STR_ACCEL_TITLE") + controler.autoTr
                CheckBox {
                    id: checkboxAccelGraphics
                    objectName: "checkboxAccelGraphics"
                    width: parent.width
                    enabled: false
                    text: qsTranslate("PageDefinitionsApp", "STR_ACCEL_GRAPHICS") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                    Keys.onPressed: form.elementKeyPressed(event, checkboxAccelGraphics)
                }
                Text {
                    id: graphicsTextField
                    objectName: "graphicsTextField"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    color: Constants.COLOR_TEXT_BODY
                }
            }

            Components.SettingsSection {
                objectName: "sectionNetwork"
                propertyTitle.text: qsTranslate("PageDefinitionsApp", "STR_NETWORK_TITLE") + controler.autoTr
                CheckBox {
                    id: checkboxSystemProxy
                    objectName: "checkboxSystemProxy"
                    width: parent.width
                    text: qsTranslate("PageDefinitionsApp", "STR_NETWORK_SYSTEM_PROXY") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                    Keys.onPressed: form.elementKeyPressed(event, checkboxSystemProxy)
                }
                CheckBox {
                    id: checkboxProxy
                    objectName: "checkboxProxy"
                    width: parent.width
                    text: qsTranslate("PageDefinitionsApp", "STR_NETWORK_MANUAL_PROXY") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                    Keys.onPressed: form.elementKeyPressed(event, checkboxProxy)
                }
                Row {
                    width: parent.width
                    spacing: Constants.SIZE_TEXT_FIELD_H_SPACE
                    opacity: checkboxProxy.checked ? Constants.OPACITY_MAIN_FOCUS
                                                   : Constants.OPACITY_DEFINITIONS_APP_OPTION_DISABLED
                    TextField {
                        id: textFieldAdress
                        objectName: "textFieldAdress"
                        width: parent.width * 0.65
                        enabled: checkboxProxy.checked
                        placeholderText: qsTranslate("PageDefinitionsApp", "STR_NETWORK_PROXY_ADDRESS") + controler.autoTr
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        Accessible.name: placeholderText
                        Keys.priority: Keys.AfterItem
                        Keys.onPressed: form.elementKeyPressed(event, textFieldAdress)
                    }
                    TextField {
                        id: textFieldPort
                        objectName: "textFieldPort"
                        width: parent.width * 0.35 - parent.spacing
                        enabled: checkboxProxy.checked
                        placeholderText: qsTranslate("PageDefinitionsApp", "STR_NETWORK_PROXY_PORT") + controler.autoTr
                        inputMethodHints: Qt.ImhDigitsOnly
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        Accessible.name: placeholderText
                        Keys.priority: Keys.AfterItem
                        Keys.onPressed: form.elementKeyPressed(event, textFieldPort)
                    }
                }
                Text {
                    id: textProxyAddressRefused
                    objectName: "textProxyAddressRefused"
                    width: parent.width
                    visible: false
                    text: qsTranslate("PageDefinitionsApp", "STR_NETWORK_PROXY_ADDRESS_REFUSED") + controler.autoTr
                    wrapMode: Text.WordWrap
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    color: Constants.COLOR_MAIN_RED
                }
                Text {
                    id: textProxyPortMissing
                    objectName: "textProxyPortMissing"
                    width: parent.width
                    visible: false
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    color: Constants.COLOR_MAIN_RED
                }
                CheckBox {
                    id: checkboxAutProxy
                    objectName: "checkboxAutProxy"
                    width: parent.width
                    text: qsTranslate("PageDefinitionsApp", "STR_NETWORK_AUTH") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                    Keys.onPressed: form.elementKeyPressed(event, checkboxAutProxy)
                }
                Row {
                    width: parent.width
                    spacing: Constants.SIZE_TEXT_FIELD_H_SPACE
                    opacity: checkboxAutProxy.checked ? Constants.OPACITY_MAIN_FOCUS
                                                      : Constants.OPACITY_DEFINITIONS_APP_OPTION_DISABLED
                    TextField {
                        id: textFieldAutUser
                        objectName: "textFieldAutUser"
                        width: (parent.width - parent.spacing) / 2
                        enabled: checkboxAutProxy.checked
                        placeholderText: qsTranslate("PageDefinitionsApp", "STR_NETWORK_AUTH_USERNAME") + controler.autoTr
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        Accessible.name: placeholderText
                        Keys.priority: Keys.AfterItem
                        Keys.onPressed: form.elementKeyPressed(event, textFieldAutUser)
                    }
                    TextField {
                        id: textFieldAutPass
                        objectName: "textFieldAutPass"
                        width: (parent.width - parent.spacing) / 2
                        enabled: checkboxAutProxy.checked
                        echoMode: TextInput.Password
                        placeholderText: qsTranslate("PageDefinitionsApp", "STR_NETWORK_AUTH_PASSWORD") + controler.autoTr
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        Accessible.name: placeholderText
                        Keys.priority: Keys.AfterItem
                        Keys.onPressed: form.elementKeyPressed(event, textFieldAutPass)
                    }
                }
                Text {
                    id: textProxyPacRule
                    objectName: "textProxyPacRule"
                    width: parent.width
                    visible: false
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    color: Constants.COLOR_TEXT_BODY
                }
            }
        }
    }
}
