import QtQuick 2.6
import "../../scripts/Constants.js" as Constants
import "../../components"

// What the two signature pages are for, with the identity agency's site for more.
Item {
    id: form
    anchors.fill: parent

    property alias propertyTitle: title
    property alias propertySubTitle: subTitle
    property alias propertyTopic1: topic1
    property alias propertyTopic2: topic2
    property alias propertyLink: link

    Column {
        width: parent.width
        spacing: 2 * Constants.SIZE_ROW_V_SPACE

        Text {
            id: title
            objectName: "signHelpTitle"
            width: parent.width
            wrapMode: Text.WordWrap
            font.pixelSize: Constants.SIZE_TEXT_TITLE
            font.family: lato.name
            font.bold: activeFocus
            color: Constants.COLOR_TEXT_TITLE
            text: qsTranslate("PageServicesSign", "STR_SIGN_HELP_TITLE") + controler.autoTr
            Accessible.role: Accessible.TitleBar
            Accessible.name: text
            activeFocusOnTab: true
        }
        Link {
            id: subTitle
            objectName: "signHelpSubTitle"
            width: parent.width
            propertyText.objectName: "signHelpSubTitleText"
            activeFocusOnTab: true
        }
        Row {
            width: parent.width
            spacing: Constants.SIZE_TEXT_FIELD_H_SPACE
            TextBullet { y: 6 }
            Text {
                id: topic1
                objectName: "signHelpTopic1"
                width: parent.width - Constants.SIZE_TEXT_LIST_BULLET - parent.spacing
                wrapMode: Text.WordWrap
                font.pixelSize: Constants.SIZE_TEXT_BODY
                font.family: lato.name
                font.bold: activeFocus
                color: Constants.COLOR_TEXT_BODY
                text: qsTranslate("PageServicesSign", "STR_SIGN_HELP_TOPIC_1") + controler.autoTr
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                activeFocusOnTab: true
            }
        }
        Row {
            width: parent.width
            spacing: Constants.SIZE_TEXT_FIELD_H_SPACE
            TextBullet { y: 6 }
            Text {
                id: topic2
                objectName: "signHelpTopic2"
                width: parent.width - Constants.SIZE_TEXT_LIST_BULLET - parent.spacing
                wrapMode: Text.WordWrap
                font.pixelSize: Constants.SIZE_TEXT_BODY
                font.family: lato.name
                font.bold: activeFocus
                color: Constants.COLOR_TEXT_BODY
                text: qsTranslate("PageServicesSign", "STR_SIGN_HELP_TOPIC_2") + controler.autoTr
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                activeFocusOnTab: true
            }
        }
        Link {
            id: link
            objectName: "signHelpLink"
            width: parent.width
            propertyText.objectName: "signHelpLinkText"
            activeFocusOnTab: true
        }
    }
}
