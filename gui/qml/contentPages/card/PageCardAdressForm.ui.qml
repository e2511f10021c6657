import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../scripts/Layout.js" as Layout
import "../../components" as Components

// The residence address that a residence permit holds.
Item {
    anchors.fill: parent

    property alias propertyBusyIndicator: busyIndicator
    property alias propertyCardRowTop: rowTop
    property alias propertyAddressTextForm: addressTextForm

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

    Components.CardRowTop {
        id: rowTop
        height: Layout.rowTopHeight(parent.height, Constants.HEIGHT_CARD_ADRESS_ROW_TOP_V_RELATIVE,
                                    Constants.HEIGHT_CARD_ADRESS_ROW_TOP_INC_RELATIVE)
    }

    Components.LabelTextBoxForm {
        id: addressTextForm
        objectName: "addressTextForm"
        // The page has no control: the box, where it puts the focus, keeps Tab on the page.
        activeFocusOnTab: true
        anchors.top: rowTop.bottom
        anchors.topMargin: Constants.SIZE_ROW_V_SPACE
        height: Constants.HEIGHT_TEXT_BOX + 2 * Constants.SIZE_TEXT_FIELD
        propertyRectField.height: 4 * Constants.SIZE_TEXT_FIELD
        propertyDateField.objectName: "addressField"
        propertyDateField.wrapMode: TextInput.Wrap
        propertyDateText.text: qsTranslate("PageCardAdress", "STR_ADDRESS") + controler.autoTr
    }
}
