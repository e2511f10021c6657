import QtQuick 2.6
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions

PageHelpAboutForm {
    id: page
    objectName: "PageHelpAbout"

    readonly property string agencySite: "https://www.agencia-identidade.torlanda"

    function escapeMarkup(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    propertyTextLinkAgency.propertyText.text: qsTranslate("PageHelpAbout", "STR_HELP_LINK") + controler.autoTr + ": "
                                              + "<a href=\"" + agencySite + "\">" + agencySite + "</a>"
    propertyTextLinkAgency.propertyLinkUrl: agencySite
    propertyTextLinkAgency.propertyAccessibleText: qsTranslate("PageHelpAbout", "STR_HELP_QV_SELECT") + controler.autoTr

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)

    Component.onCompleted: {
        propertyTextVersion.text = qsTranslate("PageHelpAbout", "STR_HELP_APP_VERSION") + " : " + controler.getAppVersion()
        propertyTextRevision.text = escapeMarkup(qsTranslate("PageHelpAbout", "STR_HELP_APP_REVISION")) + " : <i>"
                + escapeMarkup(controler.getAppRevision()) + "</i>"
        propertyTextCopyright.text = controler.getAppCopyright()
        propertyTextAppName.forceActiveFocus()
    }
}
