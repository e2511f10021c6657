import QtQuick 2.6
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions

// The signature menu's first page: what the simple and the advanced signature do.
PageServicesSignHelpForm {
    id: page
    objectName: "PageServicesSignHelp"

    readonly property string agencySite: "https://www.agencia-identidade.torlanda"

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)

    propertySubTitle.propertyText.text: "<a href=\"" + agencySite + "\">"
                                        + qsTranslate("PageServicesSign", "STR_SIGN_HELP_SUB_TITLE") + controler.autoTr + "</a>"
    propertySubTitle.propertyLinkUrl: agencySite
    propertySubTitle.propertyAccessibleText: qsTranslate("PageServicesSign", "STR_SIGN_HELP_SUB_TITLE") + controler.autoTr
    propertyLink.propertyText.text: "<a href=\"" + agencySite + "\">"
                                    + qsTranslate("PageServicesSign", "STR_SIGN_HELP_LINK") + controler.autoTr + "</a>"
    propertyLink.propertyLinkUrl: agencySite
    propertyLink.propertyAccessibleText: qsTranslate("PageServicesSign", "STR_SIGN_HELP_LINK") + controler.autoTr

    Component.onCompleted: propertyTitle.forceActiveFocus()
}
