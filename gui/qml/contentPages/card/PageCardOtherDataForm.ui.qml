import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../scripts/Layout.js" as Layout
import "../../components" as Components

// The card's own data: version, dates, issuer, type, place of request; the title type and card
// number of a residence permit.
Item {
    anchors.fill: parent

    property alias propertyBusyIndicator: busyIndicator
    property alias propertyCardRowTop: rowTop
    property alias propertyRectTitleType: rectTitleType
    property alias propertyTitleTypeTextForm: titleTypeTextForm
    property alias propertyCardVersionTextForm: cardVersionTextForm
    property alias propertyDeliveryDateTextForm: deliveryDateTextForm
    property alias propertyDeliveryEntityTextForm: deliveryEntityTextForm
    property alias propertyDocumentTypeTextForm: documentTypeTextForm
    property alias propertyDeliveryLocationTextForm: deliveryLocationTextForm
    property alias propertyRectCardNumber: rectCardNumber
    property alias propertyCardNumberTextForm: cardNumberTextForm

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
        height: Layout.rowTopHeight(parent.height, Constants.HEIGHT_CARD_OTHER_DATA_ROW_TOP_V_RELATIVE,
                                    Constants.HEIGHT_CARD_OTHER_DATA_ROW_TOP_INC_RELATIVE)
    }

    Column {
        width: parent.width
        anchors.top: rowTop.bottom
        anchors.topMargin: Constants.SIZE_ROW_V_SPACE
        spacing: Constants.SIZE_ROW_V_SPACE

        Item {
            id: rectTitleType
            width: parent.width
            height: titleTypeTextForm.height
            visible: false
            Components.LabelTextBoxForm {
                id: titleTypeTextForm
                objectName: "titleTypeTextForm"
                // The page has no control: the boxes where it puts the focus keep Tab on the page.
                activeFocusOnTab: true
                propertyDateField.objectName: "titleTypeField"
                propertyDateText.text: qsTranslate("GAPI", "STR_TITLE_TYPE") + controler.autoTr
            }
        }
        Row {
            width: parent.width
            spacing: Constants.SIZE_ROW_H_SPACE
            Components.LabelTextBoxForm {
                id: cardVersionTextForm
                objectName: "cardVersionTextForm"
                activeFocusOnTab: true
                width: (parent.width - parent.spacing) / 2
                propertyDateField.objectName: "cardVersionField"
                propertyDateText.text: qsTranslate("GAPI", "STR_CARD_VERSION") + controler.autoTr
            }
            Components.LabelTextBoxForm {
                id: deliveryDateTextForm
                objectName: "deliveryDateTextForm"
                width: (parent.width - parent.spacing) / 2
                propertyDateField.objectName: "deliveryDateField"
                propertyDateText.text: qsTranslate("GAPI", "STR_DELIVERY_DATE") + controler.autoTr
            }
        }
        Components.LabelTextBoxForm {
            id: deliveryEntityTextForm
            objectName: "deliveryEntityTextForm"
            propertyDateField.objectName: "deliveryEntityField"
            propertyDateText.text: qsTranslate("GAPI", "STR_DELIVERY_ENTITY") + controler.autoTr
        }
        Components.LabelTextBoxForm {
            id: documentTypeTextForm
            objectName: "documentTypeTextForm"
            propertyDateField.objectName: "documentTypeField"
            propertyDateText.text: qsTranslate("GAPI", "STR_DOCUMENT_TYPE") + controler.autoTr
        }
        Components.LabelTextBoxForm {
            id: deliveryLocationTextForm
            objectName: "deliveryLocationTextForm"
            propertyDateField.objectName: "deliveryLocationField"
            propertyDateText.text: qsTranslate("GAPI", "STR_DELIVERY_LOCATION") + controler.autoTr
        }
        Item {
            id: rectCardNumber
            width: parent.width
            height: cardNumberTextForm.height
            visible: false
            Components.LabelTextBoxForm {
                id: cardNumberTextForm
                objectName: "cardNumberTextForm"
                propertyDateField.objectName: "cardNumberField"
                propertyDateText.text: qsTranslate("GAPI", "STR_CARD_NUMBER") + controler.autoTr
            }
        }
    }
}
