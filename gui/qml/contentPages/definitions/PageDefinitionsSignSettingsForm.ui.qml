import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../scripts/Layout.js" as Layout
import "../../components" as Components

// The signature settings: the card's certificates registered for the user's other programs while
// the card is in the reader (and removed when it leaves), and Outlook's name checks.
Item {
    id: form
    anchors.fill: parent

    property alias propertyTextCertificatesTitle: sectionCertificates.propertyTitle
    property alias propertyCheckboxRegister: checkboxRegister
    property alias propertyCheckboxRemove: checkboxRemove
    property alias propertyRectOutlook: sectionOutlook
    property alias propertyCheckboxDisable: checkboxDisable

    Column {
        width: parent.width - 2 * Constants.SIZE_TEXT_FIELD_H_SPACE
        x: Constants.FORM_GLOW_RADIUS
        anchors.top: parent.top
        anchors.topMargin: Layout.rowTopHeight(parent.height, Constants.HEIGHT_DEFINITIONS_APP_ROW_TOP_V_RELATIVE,
                                               Constants.HEIGHT_DEFINITIONS_APP_ROW_TOP_INC_RELATIVE)
        spacing: Constants.SIZE_ROW_V_SPACE

        Components.SettingsSection {
            id: sectionCertificates
            objectName: "sectionCertificates"
            propertyTitle.objectName: "certificatesTitle"
            propertyTitle.text: qsTranslate("PageDefinitionsSignSettings", "STR_CERTIFICATES_TITLE") + controler.autoTr
            propertyTitle.activeFocusOnTab: true
            Text {
                objectName: "certificatesDescription"
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTranslate("PageDefinitionsSignSettings", "STR_CERTIFICATES_TEXT") + controler.autoTr
                font.family: lato.name
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                color: Constants.COLOR_TEXT_BODY
            }
            CheckBox {
                id: checkboxRegister
                objectName: "checkboxRegister"
                width: parent.width
                enabled: false
                text: qsTranslate("PageDefinitionsSignSettings", "STR_CERTIFICATES_REGISTER") + controler.autoTr
                font.family: lato.name
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                font.bold: activeFocus
            }
            CheckBox {
                id: checkboxRemove
                objectName: "checkboxRemove"
                width: parent.width
                enabled: false
                text: qsTranslate("PageDefinitionsSignSettings", "STR_CERTIFICATES_REMOVE") + controler.autoTr
                font.family: lato.name
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                font.bold: activeFocus
            }
        }

        Components.SettingsSection {
            id: sectionOutlook
            objectName: "sectionOutlook"
            propertyTitle.text: qsTranslate("PageDefinitionsSignSettings", "STR_OUTLOOK_TITLE") + controler.autoTr
            CheckBox {
                id: checkboxDisable
                objectName: "checkboxDisable"
                width: parent.width
                enabled: false
                text: qsTranslate("PageDefinitionsSignSettings", "STR_OUTLOOK_DISABLE_NAME_CHECKS") + controler.autoTr
                font.family: lato.name
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                font.bold: activeFocus
            }
        }
    }
}
