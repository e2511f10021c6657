import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../components"

// One PDF signed with a visible seal: the page preview with the seal on it, the page to sign, and
// the remove and sign buttons.
Item {
    id: form
    anchors.fill: parent

    property alias propertyBusyIndicator: busyIndicator
    property alias propertyTitle: titleText
    property alias propertyDropText: dropText
    property alias propertyButtonAdd: buttonAdd
    property alias propertyPDFPreview: pdfPreview
    property alias propertyDropArea: dropArea
    property alias propertyMouseAreaPreview: mouseAreaPreview
    property alias propertyPageText: pageText
    property alias propertySpinBox: spinBoxPage
    property alias propertyCheckLastPage: checkLastPage
    property alias propertyButtonRemove: buttonRemove
    property alias propertyButtonSign: buttonSign
    property alias propertyMainItem: mainItem

    // The page's Tab chain goes round its controls.
    TabChainEnd {
        id: tabChainStart
        start: true
        otherEnd: tabChainEnd
    }

    BusyIndicator {
        id: busyIndicator
        objectName: "signBusyIndicator"
        running: false
        // Hidden once stopped and faded: the style's indicator animates for as long as it is
        // visible, also at no opacity, and the window would draw without pause.
        visible: running || contentItem.opacity > 0
        anchors.centerIn: parent
        z: 1
    }

    Item {
        id: mainItem
        anchors.fill: parent

        Text {
            id: titleText
            objectName: "signSimpleTitle"
            width: parent.width
            height: Constants.SIZE_TEXT_LABEL + Constants.SIZE_TEXT_V_SPACE * 2
            font.pixelSize: Constants.SIZE_TEXT_LABEL
            font.family: lato.name
            font.bold: activeFocus
            color: Constants.COLOR_TEXT_LABEL
            elide: Text.ElideRight
            text: qsTranslate("PageServicesSign", "STR_SIGN_TITLE_FILE") + controler.autoTr
        }

        Rectangle {
            id: previewBox
            objectName: "signSimplePreviewBox"
            anchors.top: titleText.bottom
            anchors.bottom: rowPage.top
            anchors.bottomMargin: Constants.SIZE_ROW_V_SPACE
            width: parent.width
            color: Constants.COLOR_MAIN_SOFT_GRAY

            PDFPreview {
                id: pdfPreview
                objectName: "signSimplePreview"
                anchors.fill: parent
                anchors.margins: Constants.FOCUS_BORDER * 2
                propertyDragSigRect.visible: true
                propertyReducedChecked: false
            }

            Text {
                id: dropText
                objectName: "signSimpleDropText"
                anchors.centerIn: parent
                width: parent.width - 2 * Constants.SIZE_ROW_H_SPACE
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: Constants.SIZE_TEXT_BODY
                font.family: lato.name
                color: Constants.COLOR_TEXT_BODY
                text: qsTranslate("PageServicesSign", "STR_SIGN_DROP") + controler.autoTr
            }

            // Carries the box's keyboard focus; Space or Enter opens the file dialog.
            Button {
                id: buttonAdd
                objectName: "signSimpleAddButton"
                width: 1
                height: 1
                opacity: 0
                text: qsTranslate("PageServicesSign", "STR_SIGN_ADD_BUTTON") + controler.autoTr
                Accessible.name: dropText.text
            }
            // The box's frame while that button has the focus, drawn over the page shown.
            Rectangle {
                objectName: "signSimpleAddFocus"
                anchors.fill: parent
                visible: buttonAdd.activeFocus
                color: "transparent"
                border.width: Constants.FOCUS_BORDER
                border.color: Constants.COLOR_MAIN_BLUE
            }

            MouseArea {
                id: mouseAreaPreview
                objectName: "signSimpleEmptyArea"
                anchors.fill: parent
                enabled: dropText.visible
                z: -1
            }

            DropArea {
                id: dropArea
                objectName: "signSimpleDropArea"
                anchors.fill: parent
            }
        }

        Row {
            id: rowPage
            anchors.bottom: rowButtons.top
            anchors.bottomMargin: Constants.SIZE_ROW_V_SPACE
            width: parent.width
            height: Constants.HEIGHT_SWITCH_COMPONENT + 10
            spacing: Constants.SIZE_ROW_H_SPACE

            Text {
                id: pageText
                objectName: "signSimplePageText"
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                font.family: lato.name
                color: Constants.COLOR_TEXT_BODY
                text: qsTranslate("PageServicesSign", "STR_SIGN_PAGE") + controler.autoTr + ":"
            }
            PageSpinBox {
                id: spinBoxPage
                objectName: "signSimplePageSpin"
                anchors.verticalCenter: parent.verticalCenter
                width: 120
                height: Constants.HEIGHT_SWITCH_COMPONENT
            }
            Switch {
                id: checkLastPage
                objectName: "signSimpleLastPage"
                anchors.verticalCenter: parent.verticalCenter
                height: Constants.HEIGHT_SWITCH_COMPONENT
                font.family: lato.name
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                font.bold: activeFocus
                text: qsTranslate("PageServicesSign", "STR_SIGN_LAST") + controler.autoTr
            }
        }

        Item {
            id: rowButtons
            anchors.bottom: parent.bottom
            width: parent.width
            height: Constants.HEIGHT_BOTTOM_COMPONENT

            Button {
                id: buttonRemove
                objectName: "signSimpleRemoveButton"
                anchors.left: parent.left
                width: Constants.WIDTH_BUTTON
                height: parent.height
                font.family: lato.name
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                highlighted: activeFocus
                text: qsTranslate("PageServicesSign", "STR_SIGN_REMOVE_BUTTON") + controler.autoTr
            }
            Button {
                id: buttonSign
                objectName: "signSimpleSignButton"
                anchors.right: parent.right
                width: Constants.WIDTH_BUTTON
                height: parent.height
                font.family: lato.name
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                highlighted: activeFocus
                text: qsTranslate("PageServicesSign", "STR_SIGN_SIGN_BUTTON") + controler.autoTr
            }
        }
    }

    TabChainEnd {
        id: tabChainEnd
        otherEnd: tabChainStart
    }
}
