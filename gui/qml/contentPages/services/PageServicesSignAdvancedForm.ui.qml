import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../components"

// One or many files signed as PDF signatures (reason, location, visible or invisible seal, small
// seal, chosen or last page) or as XAdES in an ASiC container. Left: the files and the settings;
// right: the preview of the last PDF with its seal, the page and seal choices and the sign button.
Item {
    id: form
    anchors.fill: parent

    property alias propertyBusyIndicator: busyIndicator
    property alias propertyMainItem: mainItem
    property alias propertyFileBoxTitle: fileBoxTitle
    property alias propertyListViewFiles: listViewFiles
    property alias propertyDropFileText: dropFileText
    property alias propertyButtonAdd: buttonAdd
    property alias propertyButtonRemoveAll: buttonRemoveAll
    property alias propertyMouseAreaFiles: mouseAreaFiles
    property alias propertyDropAreaFiles: dropAreaFiles
    property alias propertySettingsTitle: settingsTitle
    property alias propertyRadioButtonPADES: radioButtonPADES
    property alias propertyRadioButtonXADES: radioButtonXADES
    property alias propertyHelpPades: helpPades
    property alias propertyHelpXades: helpXades
    property alias propertyToolTip: toolTip
    property alias propertyHelpPadesHovered: helpPadesArea.containsMouse
    property alias propertyHelpXadesHovered: helpXadesArea.containsMouse
    property alias propertyTextFieldReason: textFieldReason
    property alias propertyTextFieldLocal: textFieldLocal
    property alias propertyPreviewTitle: previewTitle
    property alias propertyDropPreviewText: dropPreviewText
    property alias propertyPDFPreview: pdfPreview
    property alias propertyDropAreaPreview: dropAreaPreview
    property alias propertyMouseAreaPreview: mouseAreaPreview
    property alias propertyPageText: pageText
    property alias propertySpinBox: spinBoxPage
    property alias propertyCheckLastPage: checkLastPage
    property alias propertySwitchSignShow: switchSignShow
    property alias propertySwitchSignReduced: switchSignReduced
    property alias propertyButtonSign: buttonSign
    property alias propertyFileBox: fileBox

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

        // Left half: the files, then the settings.
        Item {
            id: leftColumn
            width: (parent.width - Constants.SIZE_ROW_H_SPACE) / 2
            height: parent.height

            Text {
                id: fileBoxTitle
                objectName: "signAdvancedFilesTitle"
                width: parent.width
                height: Constants.SIZE_TEXT_LABEL + Constants.SIZE_TEXT_V_SPACE * 2
                font.pixelSize: Constants.SIZE_TEXT_LABEL
                font.family: lato.name
                font.bold: activeFocus
                color: Constants.COLOR_TEXT_LABEL
                elide: Text.ElideRight
                text: qsTranslate("Popup File", "STR_POPUP_FILE_INPUT_MULTI") + controler.autoTr
            }

            Rectangle {
                id: fileBox
                objectName: "signAdvancedFileBox"
                anchors.top: fileBoxTitle.bottom
                anchors.bottom: settingsTitle.top
                anchors.bottomMargin: Constants.SIZE_ROW_V_SPACE
                width: parent.width
                color: Constants.COLOR_MAIN_SOFT_GRAY

                ListView {
                    id: listViewFiles
                    objectName: "signAdvancedFileList"
                    anchors.top: parent.top
                    anchors.bottom: rowFileButtons.top
                    anchors.margins: Constants.SIZE_TEXT_FIELD_H_SPACE / 2
                    width: parent.width
                    clip: true
                    spacing: Constants.SIZE_LISTVIEW_SPACING
                    boundsBehavior: Flickable.StopAtBounds
                    // Shown while the files overflow the list, without a fading: left to its
                    // activity, the bar lit up while the empty list was first laid out and faded
                    // out seconds later, and a bar switched off still fades out unseen.
                    ScrollBar.vertical: ScrollBar {
                        objectName: "signAdvancedFileScrollBar"
                        policy: ScrollBar.AlwaysOn
                        visible: listViewFiles.contentHeight > listViewFiles.height
                    }
                }

                Text {
                    id: dropFileText
                    objectName: "signAdvancedDropFileText"
                    anchors.centerIn: listViewFiles
                    width: parent.width - 2 * Constants.SIZE_ROW_H_SPACE
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    font.pixelSize: Constants.SIZE_TEXT_LABEL
                    font.family: lato.name
                    color: Constants.COLOR_TEXT_BODY
                    text: qsTranslate("PageServicesSign", "STR_SIGN_DROP_MULTI") + controler.autoTr
                }

                MouseArea {
                    id: mouseAreaFiles
                    objectName: "signAdvancedEmptyFileArea"
                    anchors.fill: listViewFiles
                    enabled: dropFileText.visible
                    z: -1
                }

                DropArea {
                    id: dropAreaFiles
                    objectName: "signAdvancedFileDropArea"
                    anchors.fill: parent
                }

                Item {
                    id: rowFileButtons
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: Constants.SIZE_TEXT_FIELD_H_SPACE / 2
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: Constants.SIZE_TEXT_FIELD_H_SPACE
                    anchors.rightMargin: Constants.SIZE_TEXT_FIELD_H_SPACE
                    height: Constants.HEIGHT_BOTTOM_COMPONENT

                    Button {
                        id: buttonAdd
                        objectName: "signAdvancedAddButton"
                        anchors.left: parent.left
                        width: (parent.width - Constants.SIZE_TEXT_FIELD_H_SPACE) / 2
                        height: parent.height
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        highlighted: activeFocus
                        text: qsTranslate("PageServicesSign", "STR_SIGN_ADD_MULTI_BUTTON") + controler.autoTr
                    }
                    Button {
                        id: buttonRemoveAll
                        objectName: "signAdvancedRemoveAllButton"
                        anchors.right: parent.right
                        width: (parent.width - Constants.SIZE_TEXT_FIELD_H_SPACE) / 2
                        height: parent.height
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        highlighted: activeFocus
                        text: qsTranslate("PageServicesSign", "STR_SIGN_REMOVE_MULTI_BUTTON") + controler.autoTr
                    }
                }
            }

            Text {
                id: settingsTitle
                objectName: "signAdvancedSettingsTitle"
                anchors.bottom: settingsBox.top
                width: parent.width
                height: Constants.SIZE_TEXT_LABEL + Constants.SIZE_TEXT_V_SPACE * 2
                font.pixelSize: Constants.SIZE_TEXT_LABEL
                font.family: lato.name
                font.bold: activeFocus
                color: Constants.COLOR_TEXT_LABEL
                elide: Text.ElideRight
                text: qsTranslate("PageServicesSign", "STR_SIGN_SETTINGS") + controler.autoTr
            }

            Rectangle {
                id: settingsBox
                objectName: "signAdvancedSettingsBox"
                anchors.bottom: parent.bottom
                width: parent.width
                height: settingsColumn.height + 2 * Constants.SIZE_TEXT_FIELD_V_SPACE
                color: Constants.COLOR_MAIN_SOFT_GRAY

                Column {
                    id: settingsColumn
                    x: Constants.SIZE_TEXT_FIELD_H_SPACE
                    y: Constants.SIZE_TEXT_FIELD_V_SPACE
                    width: parent.width - 2 * Constants.SIZE_TEXT_FIELD_H_SPACE
                    spacing: Constants.SIZE_TEXT_FIELD_V_SPACE

                    Row {
                        width: parent.width
                        height: Constants.HEIGHT_RADIO_BOTTOM_COMPONENT
                        RadioButton {
                            id: radioButtonPADES
                            objectName: "signAdvancedFormatPdf"
                            height: parent.height
                            checked: true
                            font.family: lato.name
                            font.pixelSize: Constants.SIZE_TEXT_FIELD
                            font.bold: activeFocus
                            text: qsTranslate("PageServicesSign", "STR_SIGN_PDF") + controler.autoTr
                        }
                        Image {
                            id: helpPades
                            objectName: "signAdvancedHelpPdf"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Constants.SIZE_IMAGE_TOOLTIP
                            height: Constants.SIZE_IMAGE_TOOLTIP
                            source: "qrc:/images/icon_help.png"
                            fillMode: Image.PreserveAspectFit
                            MouseArea {
                                id: helpPadesArea
                                anchors.fill: parent
                                hoverEnabled: true
                            }
                        }
                        Item { width: Constants.SIZE_ROW_H_SPACE; height: 1 }
                        RadioButton {
                            id: radioButtonXADES
                            objectName: "signAdvancedFormatXades"
                            height: parent.height
                            font.family: lato.name
                            font.pixelSize: Constants.SIZE_TEXT_FIELD
                            font.bold: activeFocus
                            text: qsTranslate("PageServicesSign", "STR_SIGN_ANY_FILE") + controler.autoTr
                        }
                        Image {
                            id: helpXades
                            objectName: "signAdvancedHelpXades"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Constants.SIZE_IMAGE_TOOLTIP
                            height: Constants.SIZE_IMAGE_TOOLTIP
                            source: "qrc:/images/icon_help.png"
                            fillMode: Image.PreserveAspectFit
                            MouseArea {
                                id: helpXadesArea
                                anchors.fill: parent
                                hoverEnabled: true
                            }
                        }
                    }
                    TextField {
                        id: textFieldReason
                        objectName: "signAdvancedReason"
                        width: parent.width
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        clip: true
                        placeholderText: qsTranslate("PageServicesSign", "STR_SIGN_REASON") + controler.autoTr + "?"
                    }
                    TextField {
                        id: textFieldLocal
                        objectName: "signAdvancedLocation"
                        width: parent.width
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        clip: true
                        placeholderText: qsTranslate("PageServicesSign", "STR_SIGN_LOCAL") + controler.autoTr + "?"
                    }
                }
            }
        }

        // Right half: the preview, the page and seal choices, the sign button.
        Item {
            id: rightColumn
            anchors.right: parent.right
            width: (parent.width - Constants.SIZE_ROW_H_SPACE) / 2
            height: parent.height

            Text {
                id: previewTitle
                objectName: "signAdvancedPreviewTitle"
                width: parent.width
                height: Constants.SIZE_TEXT_LABEL + Constants.SIZE_TEXT_V_SPACE * 2
                font.pixelSize: Constants.SIZE_TEXT_LABEL
                font.family: lato.name
                font.bold: activeFocus
                color: Constants.COLOR_TEXT_LABEL
                elide: Text.ElideRight
                text: qsTranslate("PageServicesSign", "STR_SIGN_PREVIEW") + controler.autoTr
            }

            Rectangle {
                id: previewBox
                objectName: "signAdvancedPreviewBox"
                anchors.top: previewTitle.bottom
                anchors.bottom: rowPage.top
                anchors.bottomMargin: Constants.SIZE_TEXT_FIELD_V_SPACE
                width: parent.width
                color: Constants.COLOR_MAIN_SOFT_GRAY

                PDFPreview {
                    id: pdfPreview
                    objectName: "signAdvancedPreview"
                    anchors.fill: parent
                    anchors.margins: Constants.FOCUS_BORDER * 2
                }

                Text {
                    id: dropPreviewText
                    objectName: "signAdvancedDropPreviewText"
                    anchors.centerIn: parent
                    width: parent.width - 2 * Constants.SIZE_ROW_H_SPACE
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    font.pixelSize: Constants.SIZE_TEXT_LABEL
                    font.family: lato.name
                    color: Constants.COLOR_TEXT_BODY
                    text: qsTranslate("PageServicesSign", "STR_SIGN_DROP_MULTI") + controler.autoTr
                }

                MouseArea {
                    id: mouseAreaPreview
                    objectName: "signAdvancedEmptyPreviewArea"
                    anchors.fill: parent
                    enabled: dropPreviewText.visible
                    z: -1
                }

                DropArea {
                    id: dropAreaPreview
                    objectName: "signAdvancedPreviewDropArea"
                    anchors.fill: parent
                }
            }

            Row {
                id: rowPage
                anchors.bottom: rowSeal.top
                width: parent.width
                height: Constants.HEIGHT_SWITCH_COMPONENT + 4
                spacing: Constants.SIZE_TEXT_FIELD_H_SPACE

                Text {
                    id: pageText
                    objectName: "signAdvancedPageText"
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.family: lato.name
                    color: Constants.COLOR_TEXT_BODY
                    text: qsTranslate("PageServicesSign", "STR_SIGN_PAGE") + controler.autoTr + ":"
                }
                PageSpinBox {
                    id: spinBoxPage
                    objectName: "signAdvancedPageSpin"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 110
                    height: Constants.HEIGHT_SWITCH_COMPONENT
                }
                Switch {
                    id: checkLastPage
                    objectName: "signAdvancedLastPage"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - pageText.width - spinBoxPage.width - 2 * parent.spacing
                    height: Constants.HEIGHT_SWITCH_COMPONENT
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                    text: qsTranslate("PageServicesSign", "STR_SIGN_LAST") + controler.autoTr
                }
            }

            Row {
                id: rowSeal
                anchors.bottom: buttonSign.top
                anchors.bottomMargin: Constants.SIZE_TEXT_FIELD_V_SPACE
                width: parent.width
                height: Constants.HEIGHT_SWITCH_COMPONENT + 4
                Switch {
                    id: switchSignShow
                    objectName: "signAdvancedVisible"
                    width: parent.width / 2
                    height: Constants.HEIGHT_SWITCH_COMPONENT
                    checked: true
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                    text: qsTranslate("PageServicesSign", "STR_SIGN_VISIBLE") + controler.autoTr
                }
                Switch {
                    id: switchSignReduced
                    objectName: "signAdvancedReduced"
                    width: parent.width / 2
                    height: Constants.HEIGHT_SWITCH_COMPONENT
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: activeFocus
                    text: qsTranslate("PageServicesSign", "STR_SIGN_REDUCED") + controler.autoTr
                }
            }

            Button {
                id: buttonSign
                objectName: "signAdvancedSignButton"
                anchors.bottom: parent.bottom
                anchors.right: parent.right
                width: Constants.WIDTH_BUTTON
                height: Constants.HEIGHT_BOTTOM_COMPONENT
                font.family: lato.name
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                highlighted: activeFocus
                text: qsTranslate("PageServicesSign", "STR_SIGN_SIGN_BUTTON") + controler.autoTr
            }
        }

        ToolTip {
            id: toolTip
            objectName: "signAdvancedToolTip"
            timeout: Constants.TOOLTIP_TIMEOUT_MS
            width: 300
            contentItem: Text {
                text: toolTip.text
                wrapMode: Text.WordWrap
                font.family: lato.name
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                color: Constants.COLOR_MAIN_WHITE
            }
        }
    }

    TabChainEnd {
        id: tabChainEnd
        otherEnd: tabChainStart
    }
}
