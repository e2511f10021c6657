import QtQuick 2.6
import QtQuick.Controls 2.1
import eidguiV2 1.0
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "../../scripts/CardReports.js" as CardReports
import "../../components" as Components

PageHOXANAttributesForm {
    id: page
    objectName: "PageHOXANAttributes"

    // The identity agency's site and its citizens' support address, shown when the plug-in is missing.
    readonly property string agencySite: "https://www.agencia-identidade.torlanda"
    readonly property string supportMail: "apoio.titular@agencia-identidade.torlanda"
    // The card was read and the plug-in is there: a query may be asked for, once the one that runs
    // (from this page or from an earlier visit of it) has answered.
    property bool queryOffered: false
    propertyLoadAttributesButton.enabled: queryOffered && !gapi.attributesQueryRunning

    ListModel {
        id: hoxanAttributesModel
    }

    propertyHoxanAttributesList.model: hoxanAttributesModel
    propertyHoxanAttributesList.delegate: Components.LabelTextBoxForm {
        objectName: "attribute" + index
        width: propertyHoxanAttributesList.width - 2 * Constants.SIZE_TEXT_FIELD_H_SPACE
        height: propertyDateText.height + Constants.SIZE_TEXT_V_SPACE + propertyRectField.height
                + 0.7 * Constants.SIZE_ROW_V_SPACE
        activeFocusOnTab: true
        // Names and values come from the service: shown as text, never as mark-up.
        propertyDateText.text: attributeName
        propertyDateText.textFormat: Text.PlainText
        propertyDateText.objectName: "attributeName" + index
        propertyDateField.text: attributeValue
        propertyDateField.objectName: "attributeValue" + index
        propertyDateField.wrapMode: TextInput.Wrap
        propertyDateField.font.capitalization: Font.MixedCase
        propertyRectField.height: propertyDateField.contentHeight + 2 * Constants.SIZE_TEXT_V_SPACE
                                  + Constants.SIZE_TEXT_FIELD
        Keys.onPressed: {
            var list = propertyHoxanAttributesList
            if (event.key === Qt.Key_Tab || event.key === Qt.Key_Down) {
                list.currentIndex = (index + 1) % list.count
            } else if (event.key === Qt.Key_Backtab || event.key === Qt.Key_Up) {
                list.currentIndex = (index + list.count - 1) % list.count
            } else {
                Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)
                return
            }
            list.currentItem.forceActiveFocus()
            list.positionViewAtIndex(list.currentIndex, ListView.Contain)
            event.accepted = true
        }
    }

    function clearList() {
        hoxanAttributesModel.clear()
        propertyLoadAttributes.visible = true
    }

    // Outside input (a service's words, a proxy that a PAC file names) as the pop-up shows it: as it is.
    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
    }

    // The proxy that the query's requests took, as the certificates page names it: one that cannot
    // be used, without its port, or (proxy empty) a PAC file's entry without a host, which the log
    // names.
    function proxyErrorText(proxy) {
        if (proxy.proxy === undefined)
            return qsTranslate("PageHOXANAttributes", "STR_PAC_PROXY_UNUSABLE")
        var text = proxy.proxyFromPac
                ? qsTranslate("PageSecurityCertificates", "STR_STATUS_PAC_PROXY_WITHOUT_PORT")
                : qsTranslate("PageSecurityCertificates", "STR_STATUS_PROXY_WITHOUT_PORT")
        return text.arg(escaped(proxy.proxy)) + "."
    }

    // A proxy that refused to open the tunnel to the service: the proxy and its answer's status,
    // and for a 407 what it asks for.
    function proxyRefusalText(proxy) {
        var text = (proxy.proxyFromPac ? qsTranslate("PageHOXANAttributes", "STR_PAC_PROXY_REFUSED")
                                       : qsTranslate("PageHOXANAttributes", "STR_PROXY_REFUSED"))
                .arg(escaped(proxy.proxy)).arg(proxy.proxyRefusal)
        if (proxy.proxyRefusal === 407)
            text += " " + qsTranslate("PageHOXANAttributes", "STR_PROXY_ASKS_FOR_PASSWORD")
        return text
    }

    // The service's failure in its own words, and nothing more; a time-out says so. A failure at
    // the proxy names the proxy.
    function errorText(code, proxy) {
        switch (code) {
        case GAPI.PluginFailed:
            return qsTranslate("PageHOXANAttributes", "STR_PLUGIN_ERROR")
        case GAPI.ProxyError:
            return proxyErrorText(proxy)
        case GAPI.NoClientCredential:
            return qsTranslate("PageHOXANAttributes", "STR_NO_CLIENT_CREDENTIAL")
        case GAPI.InternetError:
            if (proxy.proxy !== undefined && proxy.proxyRefusal !== undefined)
                return proxyRefusalText(proxy)
            if (proxy.proxy !== undefined)
                return (proxy.proxyFromPac ? qsTranslate("PageHOXANAttributes", "STR_INTERNET_ERROR_PAC_PROXY")
                                           : qsTranslate("PageHOXANAttributes", "STR_INTERNET_ERROR_PROXY"))
                        .arg(escaped(proxy.proxy))
            return qsTranslate("PageHOXANAttributes", "STR_INTERNET_ERROR")
        case GAPI.PluginTimeout:
            return qsTranslate("PageHOXANAttributes", "STR_HOXAN_WS_TIMEOUT")
        case GAPI.ServerCertError:
        case GAPI.ServerError:
        case GAPI.NoCardHolderData:
            return qsTranslate("PageHOXANAttributes", "STR_HOXAN_WS_SERVER_ERROR")
        case GAPI.UserCanceled:
            return qsTranslate("PageHOXANAttributes", "STR_USER_CANCELED_ERROR")
        case GAPI.CardAccessError:
            return qsTranslate("PageHOXANAttributes", "STR_CARD_ACCESS_ERROR")
        case GAPI.CardCommError:
            return qsTranslate("PageHOXANAttributes", "STR_POPUP_CARD_COMM_ERROR")
        case GAPI.AuthPinBlocked:
            return qsTranslate("PageHOXANAttributes", "STR_AUTH_PIN_BLOCKED")
        default:
            return qsTranslate("PageHOXANAttributes", "STR_HOXAN_WEBSERVICE_GENERIC_ERROR")
        }
    }

    // A refusal by the service: its HTTP status, and its own words when they came as a short text
    // (outside input: escaped, so that the pop-up shows them as they are).
    function refusalText(httpStatus, answerText) {
        if (answerText === "")
            return qsTranslate("PageHOXANAttributes", "STR_HOXAN_WS_HTTP_ERROR").arg(httpStatus)
        return qsTranslate("PageHOXANAttributes", "STR_HOXAN_WS_HTTP_ERROR_TEXT").arg(httpStatus).arg(escaped(answerText))
    }

    Connections {
        target: gapi
        // The focus moves into the page only when it was opened from its sub-menu entry: opened
        // with its menu, the page leaves it on the sub-menu, where the keys go on among the entries.
        function onSignalCardDataChanged() {
            Functions.showConnectingMsg(gapi.attributesQueryRunning)
            var takeFocus = mainFormID.propertyPageLoader.propertyForceFocus
            if (gapi.isPluginLoaded()) {
                propertyRectPluginFail.visible = false
                page.queryOffered = true
                if (takeFocus)
                    propertyLoadAttributesButton.forceActiveFocus()
            } else {
                page.queryOffered = false
                propertyRectPluginFail.visible = true
                // The notice's links are what the page offers then.
                if (takeFocus)
                    propertyPluginFailText.forceActiveFocus()
            }
        }
        function onSignalGetHOXANAttributesFinishedSuccess(attributes) {
            hoxanAttributesModel.clear()
            propertyLoadAttributes.visible = false
            Functions.showConnectingMsg(false)
            var names = Object.keys(attributes).sort()
            for (var i = 0; i < names.length; ++i)
                hoxanAttributesModel.append({ "attributeName": names[i], "attributeValue": String(attributes[names[i]]) })
            propertyHoxanAttributesList.currentIndex = 0
            if (propertyHoxanAttributesList.currentItem)
                propertyHoxanAttributesList.currentItem.forceActiveFocus()
        }
        function onSignalGetHOXANAttributesFinishedError(error_code, httpStatus, answerText, proxy) {
            page.clearList()
            Functions.showConnectingMsg(false)
            mainFormID.propertyPageLoader.activateGeneralPopup(
                qsTranslate("PageHOXANAttributes", "STR_HOXAN_WEBSERVICE_ERROR") + controler.autoTr,
                httpStatus > 0 ? page.refusalText(httpStatus, answerText) : page.errorText(error_code, proxy), true)
        }
        function onSignalCardAccessError(error_code) {
            CardReports.reportCardError(error_code, true)
            propertyCardRowTop.propertyImageTop.source = ""
            page.clearList()
            Functions.showConnectingMsg(false)
        }
        function onSignalCardChanged(error_code) {
            CardReports.reportCardEvent(error_code, error_code !== GAPI.ET_CARD_CHANGED)
            page.queryOffered = false
            if (error_code === GAPI.ET_CARD_REMOVED) {
                page.clearList()
            } else if (error_code === GAPI.ET_CARD_CHANGED) {
                Functions.showConnectingMsg(false)
                gapi.startCardReading()
            }
        }
        function onSignalGenericError() { Functions.showConnectingMsg(false) }
        // A query that ended without an answer (the plug-in lacks its entry point) waits no more.
        function onSignalAttributesQueryRunningChanged() {
            if (!gapi.attributesQueryRunning && propertyTextConnecting.visible)
                Functions.showConnectingMsg(false)
        }
    }

    // The button is disabled from the press on: a second press, or a key, starts nothing more.
    propertyLoadAttributesButton.onClicked: {
        if (gapi.attributesQueryRunning)
            return
        Functions.showConnectingMsg(true)
        gapi.getHOXANAttributes()
    }

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)

    Component.onCompleted: {
        propertyPluginFailText.propertyText.text = qsTranslate("PageAuthenticationActivation", "STR_ZQ_PLUGIN_ATTR_ERROR")
            + " <a href=\"" + agencySite + "\">" + agencySite.replace("https://", "") + "</a>"
        propertyPluginFailText.propertyLinkUrl = agencySite
        propertyPluginSupportText.propertyText.text = qsTranslate("PageAuthenticationActivation", "STR_ZQ_PLUGIN_SUPPORT")
            + " <a href=\"mailto:" + supportMail + "\">" + supportMail + "</a>"
        propertyPluginSupportText.propertyLinkUrl = "mailto:" + supportMail
        propertyBusyIndicator.running = true
        gapi.startCardReading()
    }
}
