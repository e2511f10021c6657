import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../scripts/Layout.js" as Layout
import "../../components" as Components

// The welcome page beside the main menu at start: what the program does, its manuals, and the
// switch that stops showing it at start.
Item {
    anchors.fill: parent

    // A key on the title, before Tab and Shift+Tab move the focus from it.
    signal titleKeyPressed(var event)
    property alias propertyTextTitle: textTitle
    property alias propertyTextSubTitle: textSubTitle
    property alias propertyButtonUserManual: buttonUserManual
    property alias propertyButtonSdkManual: buttonSdkManual
    property alias propertyShowHelpCheckBox: showHelpCheckBox

    Column {
        id: column
        width: parent.width
        anchors.top: parent.top
        anchors.topMargin: Layout.rowTopHeight(parent.height, Constants.HEIGHT_HOME_PAGE_ROW_TOP_V_RELATIVE,
                                               Constants.HEIGHT_HOME_PAGE_ROW_TOP_INC_RELATIVE)
        spacing: 2 * Constants.SIZE_ROW_V_SPACE

        Text {
            id: textTitle
            objectName: "homeTitle"
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTranslate("PageHelpDocOnline", "STR_HELP_DOC_TITLE") + controler.autoTr
            font.pixelSize: Constants.SIZE_TEXT_TITLE
            font.family: lato.name
            font.bold: activeFocus
            color: Constants.COLOR_TEXT_TITLE
            activeFocusOnTab: true
            Accessible.role: Accessible.TitleBar
            Accessible.name: text
            Keys.onPressed: titleKeyPressed(event)
        }
        Text {
            id: textSubTitle
            objectName: "homeSubTitle"
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTranslate("PageHelpDocOnline", "STR_HELP_DOC_SUB_TITLE") + controler.autoTr
            font.pixelSize: Constants.SIZE_TEXT_BODY
            font.family: lato.name
            font.bold: activeFocus
            color: Constants.COLOR_TEXT_BODY
            activeFocusOnTab: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Column {
            width: parent.width
            spacing: Constants.SIZE_ROW_V_SPACE / 2
            Text {
                objectName: "homeTopics"
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTranslate("PageHelpDocOnline", "STR_HELP_DOC_TOPIC") + controler.autoTr + ":"
                font.pixelSize: Constants.SIZE_TEXT_BODY
                font.family: lato.name
                font.bold: true
                color: Constants.COLOR_TEXT_BODY
            }
            Repeater {
                // Named for the build's translation check, translated by each bullet.
                model: [QT_TRANSLATE_NOOP("PageHelpDocOnline", "STR_HELP_DOC_TOPIC_1"),
                        QT_TRANSLATE_NOOP("PageHelpDocOnline", "STR_HELP_DOC_TOPIC_2"),
                        QT_TRANSLATE_NOOP("PageHelpDocOnline", "STR_HELP_DOC_TOPIC_4"),
                        QT_TRANSLATE_NOOP("PageHelpDocOnline", "STR_HELP_DOC_TOPIC_5"),
                        QT_TRANSLATE_NOOP("PageHelpDocOnline", "STR_HELP_DOC_TOPIC_6")]
                Row {
                    width: column.width
                    spacing: Constants.SIZE_ROW_H_SPACE / 2
                    Components.TextBullet {
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "homeTopic" + index
                        width: parent.width - Constants.SIZE_TEXT_LIST_BULLET - parent.spacing
                        wrapMode: Text.WordWrap
                        text: qsTranslate("PageHelpDocOnline", modelData) + controler.autoTr
                        font.pixelSize: Constants.SIZE_TEXT_BODY
                        font.family: lato.name
                        color: Constants.COLOR_TEXT_BODY
                    }
                }
            }
        }
        Row {
            width: parent.width
            spacing: Constants.SIZE_ROW_H_SPACE
            Text {
                id: textOnline
                anchors.verticalCenter: parent.verticalCenter
                text: qsTranslate("PageHelpDocOnline", "STR_HELP_DOC_ONLINE") + controler.autoTr + ":"
                font.pixelSize: Constants.SIZE_TEXT_BODY
                font.family: lato.name
                font.bold: true
                color: Constants.COLOR_TEXT_BODY
            }
            Button {
                id: buttonUserManual
                objectName: "buttonUserManual"
                width: Math.max(Constants.WIDTH_BUTTON, implicitWidth)
                height: Constants.HEIGHT_BOTTOM_COMPONENT
                text: qsTranslate("PageHelpDocOnline", "STR_HELP_URL") + controler.autoTr
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                font.family: lato.name
                highlighted: activeFocus
            }
            Button {
                id: buttonSdkManual
                objectName: "buttonSdkManual"
                width: Math.max(Constants.WIDTH_BUTTON, implicitWidth)
                height: Constants.HEIGHT_BOTTOM_COMPONENT
                text: qsTranslate("PageHelpDocOnline", "STR_HELP_URL_SDK") + controler.autoTr
                font.pixelSize: Constants.SIZE_TEXT_FIELD
                font.family: lato.name
                highlighted: activeFocus
            }
        }
        CheckBox {
            id: showHelpCheckBox
            objectName: "homeReminderCheckBox"
            width: parent.width
            text: qsTranslate("PageHelpDocOnline", "STR_HOME_REMINDER") + controler.autoTr
            font.pixelSize: Constants.SIZE_TEXT_LABEL
            font.family: lato.name
            font.bold: activeFocus
        }
    }
}
