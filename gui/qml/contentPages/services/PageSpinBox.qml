import QtQuick 2.6
import QtQuick.Controls 2.4
import "../../scripts/Constants.js" as Constants

// The page to sign: 1 to 10000, digits only without a leading zero, at most propertyMaxDigits of
// them; its arrows ">" and "<" are hidden and disabled at the ends (the page sets upShown and
// downShown).
SpinBox {
    id: spin
    from: 1
    to: 10000
    value: 1
    editable: true
    font.family: lato.name
    font.pixelSize: Constants.SIZE_TEXT_FIELD
    topPadding: 0
    bottomPadding: 0
    leftPadding: Constants.SIZE_ARROW_INDICATOR + 4
    rightPadding: Constants.SIZE_ARROW_INDICATOR + 4
    property int propertyMaxDigits: 5
    property bool upShown: true
    property bool downShown: true
    property bool textShown: true

    // A new value with a new maximum. The spin box keeps its value within its range at once, so the
    // order matters: a maximum lowered first would turn a value above it into the maximum.
    function setValueAndMaximum(newValue, maximum) {
        if (maximum >= to) {
            to = maximum
            value = newValue
        } else {
            value = newValue
            to = maximum
        }
    }

    // What a number typed above the maximum becomes, on whichever way the user leaves the field:
    // the maximum unless the page says otherwise.
    property int typedAboveMaximum: to

    validator: RegExpValidator { regExp: new RegExp("[1-9][0-9]{0," + Math.max(0, spin.propertyMaxDigits - 1) + "}") }
    textFromValue: function(value, locale) { return value.toString() }
    valueFromText: function(text, locale) {
        var typed = parseInt(text, 10) || 1
        return typed > to ? typedAboveMaximum : typed
    }

    contentItem: TextInput {
        objectName: spin.objectName + "Text"
        z: 2
        // The spin box's own text: it also takes back a typed number that left the value as it was
        // (a page above the count on page 1).
        text: spin.displayText
        opacity: spin.textShown ? 1 : 0
        font: spin.font
        color: Constants.COLOR_TEXT_BODY
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !spin.editable
        validator: spin.validator
        inputMethodHints: Qt.ImhDigitsOnly
        selectByMouse: true
    }
    up.indicator: Text {
        objectName: spin.objectName + "Up"
        x: spin.mirrored ? 0 : parent.width - width
        height: parent.height
        width: Constants.SIZE_ARROW_INDICATOR
        text: ">"
        visible: spin.upShown
        enabled: spin.upShown && spin.enabled
        font.pixelSize: Constants.SIZE_ARROW_INDICATOR
        font.family: lato.name
        color: Constants.COLOR_MAIN_BLUE
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    down.indicator: Text {
        objectName: spin.objectName + "Down"
        x: spin.mirrored ? parent.width - width : 0
        height: parent.height
        width: Constants.SIZE_ARROW_INDICATOR
        text: "<"
        visible: spin.downShown
        enabled: spin.downShown && spin.enabled
        font.pixelSize: Constants.SIZE_ARROW_INDICATOR
        font.family: lato.name
        color: Constants.COLOR_MAIN_BLUE
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 100
        color: "transparent"
        border.color: spin.activeFocus ? Constants.COLOR_MAIN_BLUE : Constants.COLOR_GREY_BUTTON_BACKGROUND
    }
}
