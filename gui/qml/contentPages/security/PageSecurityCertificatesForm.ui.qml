import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../components"

// The card's certificates: the chain as a tree above, the chosen certificate's details below.
Item {
    id: form
    anchors.fill: parent

    property alias propertyBusyIndicator: busyIndicator
    property alias propertyTextConnecting: loading.propertyTextConnecting
    property alias propertyAcordion: accordion
    property alias propertyTextBoxEntity: textBoxEntity
    property alias propertyTextBoxAuth: textBoxAuth
    property alias propertyTextBoxValid: textBoxValid
    property alias propertyTextBoxUntil: textBoxUntil
    property alias propertyTextBoxKey: textBoxKey
    property alias propertyTextBoxStatus: textBoxStatus
    property real opacityLabels: Constants.OPACITY_MAIN_FOCUS

    readonly property real treeHeight: 0.35 * (height - titleText.height)

    BusyIndicator {
        id: busyIndicator
        objectName: "certificatesBusyIndicator"
        running: false
        // Hidden once stopped and faded: the style's indicator animates for as long as it is
        // visible, also at no opacity, and the window would draw without pause.
        visible: running || contentItem.opacity > 0
        anchors.centerIn: parent
        z: 1
    }
    Loading {
        id: loading
        anchors.topMargin: 2 * busyIndicator.height
        z: 1
    }

    Text {
        id: titleText
        objectName: "certificatesTitle"
        width: parent.width
        text: qsTranslate("PageSecurityCertificates", "STR_CERTIFICATES_SELECT") + controler.autoTr
        elide: Text.ElideRight
        font.family: lato.name
        font.pixelSize: Constants.SIZE_TEXT_LABEL
        font.bold: true
        color: Constants.COLOR_TEXT_LABEL
        opacity: form.opacityLabels
    }
    Flickable {
        id: treeView
        objectName: "certificatesTree"
        anchors.top: titleText.bottom
        anchors.topMargin: Constants.SIZE_TEXT_V_SPACE
        width: parent.width
        height: form.treeHeight - Constants.SIZE_TEXT_V_SPACE
        contentHeight: accordion.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Accordion {
            id: accordion
            width: treeView.width
            propertyFlickable: treeView
        }
    }
    Column {
        id: details
        anchors.top: treeView.bottom
        anchors.topMargin: Constants.SIZE_ROW_V_SPACE
        width: parent.width
        spacing: Constants.SIZE_ROW_V_SPACE
        LabelTextBoxForm {
            id: textBoxEntity
            objectName: "certEntityBox"
            propertyDateText.text: qsTranslate("PageSecurityCertificates", "STR_CERTIFICATES_ENTITY") + controler.autoTr
            propertyDateText.opacity: form.opacityLabels
            propertyDateField.objectName: "certEntity"
            propertyDateField.font.capitalization: Font.MixedCase
        }
        LabelTextBoxForm {
            id: textBoxAuth
            propertyDateText.text: qsTranslate("PageSecurityCertificates", "STR_CERTIFICATES_ENTITY_ISSUER") + controler.autoTr
            propertyDateText.opacity: form.opacityLabels
            propertyDateField.objectName: "certIssuer"
            propertyDateField.font.capitalization: Font.MixedCase
        }
        Row {
            width: parent.width
            spacing: Constants.SIZE_ROW_H_SPACE
            LabelTextBoxForm {
                id: textBoxValid
                width: (parent.width - Constants.SIZE_ROW_H_SPACE) / 2
                propertyDateText.text: qsTranslate("PageSecurityCertificates", "STR_CERTIFICATES_VALID_FROM") + controler.autoTr
                propertyDateText.opacity: form.opacityLabels
                propertyDateField.objectName: "certValidFrom"
            }
            LabelTextBoxForm {
                id: textBoxUntil
                width: (parent.width - Constants.SIZE_ROW_H_SPACE) / 2
                propertyDateText.text: qsTranslate("PageSecurityCertificates", "STR_CERTIFICATES_VALID_UNTIL") + controler.autoTr
                propertyDateText.opacity: form.opacityLabels
                propertyDateField.objectName: "certValidUntil"
            }
        }
        LabelTextBoxForm {
            id: textBoxKey
            propertyDateText.text: qsTranslate("PageSecurityCertificates", "STR_CERTIFICATES_KEY_SIZE") + controler.autoTr
            propertyDateText.opacity: form.opacityLabels
            propertyDateField.objectName: "certKeySize"
        }
        LabelTextBoxForm {
            id: textBoxStatus
            propertyDateText.text: qsTranslate("PageSecurityCertificates", "STR_CERTIFICATES_STATE") + controler.autoTr
            propertyDateText.opacity: form.opacityLabels
            propertyDateField.objectName: "certStatus"
            propertyDateField.font.capitalization: Font.MixedCase
        }
    }
}
