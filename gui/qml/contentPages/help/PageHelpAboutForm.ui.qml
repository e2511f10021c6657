import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../scripts/Layout.js" as Layout
import "../../components" as Components

// About the program: its name and purpose, version, revision and rights notice, the identity
// agency's site and who made it.
Item {
    id: form
    anchors.fill: parent

    property alias propertyTextAppName: textAppName
    property alias propertyTextVersion: textVersion
    property alias propertyTextRevision: textRevision
    property alias propertyTextCopyright: textCopyright
    property alias propertyTextLinkAgency: textLinkAgency

    Column {
        width: parent.width
        anchors.top: parent.top
        anchors.topMargin: Layout.rowTopHeight(parent.height, Constants.HEIGHT_HELP_ABOUT_ROW_TOP_V_RELATIVE,
                                               Constants.HEIGHT_HELP_ABOUT_ROW_TOP_INC_RELATIVE)
        spacing: Constants.SIZE_ROW_V_SPACE

        Text {
            id: textAppName
            objectName: "aboutAppName"
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTranslate("PageHelpDocOnline", "STR_HELP_DOC_TITLE") + controler.autoTr
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_TITLE
            font.bold: activeFocus
            color: Constants.COLOR_TEXT_TITLE
            activeFocusOnTab: true
            Accessible.role: Accessible.TitleBar
            Accessible.name: text
        }
        Text {
            objectName: "aboutDescription"
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTranslate("PageHelpAbout", "STR_HELP_TITLE") + controler.autoTr
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_BODY
            font.bold: activeFocus
            color: Constants.COLOR_TEXT_BODY
            activeFocusOnTab: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: textVersion
            objectName: "aboutVersion"
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_BODY
            font.bold: activeFocus
            color: Constants.COLOR_TEXT_BODY
            activeFocusOnTab: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: textRevision
            objectName: "aboutRevision"
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.StyledText
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_BODY
            font.bold: activeFocus
            color: Constants.COLOR_TEXT_BODY
            activeFocusOnTab: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: textCopyright
            objectName: "aboutCopyright"
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_BODY
            font.bold: activeFocus
            color: Constants.COLOR_TEXT_BODY
            activeFocusOnTab: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Components.Link {
            id: textLinkAgency
            objectName: "aboutLinkAgency"
            width: parent.width
            height: implicitHeight
            propertyText.objectName: "aboutLinkAgencyText"
            activeFocusOnTab: true
        }
        Text {
            objectName: "aboutDevelopedBy"
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTranslate("PageHelpAbout", "STR_HELP_DEV_BY") + controler.autoTr
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_BODY
            font.bold: activeFocus
            color: Constants.COLOR_TEXT_BODY
            activeFocusOnTab: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "aboutAgency"
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTranslate("PageHelpAbout", "STR_HELP_DEV_AGENCY") + controler.autoTr
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_BODY
            font.bold: true
            color: Constants.COLOR_TEXT_BODY
        }
    }
}
