import QtQuick 2.6
import QtQuick.Controls 2.1
import eidguiV2 1.0
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "CardReports.js" as CardReports

// The card's certificate chain with the details and validation status of each certificate.
PageSecurityCertificatesForm {
    id: page
    objectName: "PageSecurityCertificates"

    // What showConnectingMsg switches.
    property alias opacityLoading: page.opacityLabels

    readonly property var detailFields: [propertyTextBoxEntity.propertyDateField, propertyTextBoxAuth.propertyDateField,
        propertyTextBoxValid.propertyDateField, propertyTextBoxUntil.propertyDateField,
        propertyTextBoxKey.propertyDateField, propertyTextBoxStatus.propertyDateField]

    propertyAcordion.propertyDetailFields: detailFields

    // The proxy that the status requests went through, named when a status service was not reached.
    property string proxy: ""
    property bool proxyWithoutPort: false
    // The proxy was named by the proxy auto-configuration (PAC) file, not by the settings' fields.
    property bool proxyFromPac: false

    function statusText(status) {
        if (status === Constants.QUARN_CERTIF_STATUS_CONNECT && proxy !== "") {
            if (proxyFromPac)
                return proxyWithoutPort
                        ? qsTranslate("PageSecurityCertificates", "STR_STATUS_PAC_PROXY_WITHOUT_PORT").arg(proxy)
                        : qsTranslate("PageSecurityCertificates", "STR_STATUS_PAC_PROXY_NETWORK_ERROR").arg(proxy)
            return proxyWithoutPort
                    ? qsTranslate("PageSecurityCertificates", "STR_STATUS_PROXY_WITHOUT_PORT").arg(proxy)
                    : qsTranslate("PageSecurityCertificates", "STR_STATUS_PROXY_NETWORK_ERROR").arg(proxy)
        }
        return Functions.getCertStatus(status)
    }

    // Tab and Backtab go between the tree (its rows take them inside it) and the details: Tab into
    // the tree at its first node, Shift+Tab at its last, so that both go through every node.
    Keys.onPressed: {
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            if (!propertyAcordion.hasFocusedRow() && propertyAcordion.focusEndRow(event.key === Qt.Key_Tab)) {
                event.accepted = true
                return
            }
            propertyTextBoxEntity.forceActiveFocus(event.key === Qt.Key_Tab ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            event.accepted = true
            return
        }
        Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)
    }

    function certLabel(labelName) {
        if (labelName === "CITIZEN AUTHENTICATION CERTIFICATE")
            return "[ " + qsTranslate("PageSecurityCertificates", "STR_CERT_LABEL_AUTH") + " ] "
        if (labelName === "CITIZEN SIGNATURE CERTIFICATE")
            return "[ " + qsTranslate("PageSecurityCertificates", "STR_CERT_LABEL_SIGN") + " ] "
        return ""
    }

    function node(level, cert, children, isCardCertificate) {
        var made = {
            "level": level,
            "entity": (isCardCertificate ? certLabel(cert.LabelName) : "") + cert.OwnerName,
            "auth": cert.IssuerName,
            "valid": cert.ValidityBegin,
            "until": cert.ValidityEnd,
            "key": String(cert.KeyLength),
            "status": page.statusText(cert.Status)
        }
        if (children !== undefined)
            made.children = children
        return made
    }

    function clearAll() {
        propertyAcordion.model = []
        for (var i = 0; i < detailFields.length; ++i)
            detailFields[i].text = ""
    }

    function showChainError() {
        clearAll()
        mainFormID.propertyPageLoader.activateGeneralPopup(
                    qsTranslate("Popup Card", "STR_POPUP_ERROR") + controler.autoTr,
                    qsTranslate("PageSecurityCertificates", "STR_CERT_CHAIN_ERROR"), true)
    }

    function startReading() {
        Functions.showConnectingMsg(true)
        gapi.startfillCertificateList()
    }

    Connections {
        target: gapi
        function onSignalCertificatesChanged(certificatesMap) {
            page.proxy = certificatesMap.proxy !== undefined ? certificatesMap.proxy : ""
            page.proxyWithoutPort = certificatesMap.proxyWithoutPort === true
            page.proxyFromPac = certificatesMap.proxyFromPac === true
            var count = certificatesMap.levelCount
            if (count !== 4 && count !== 3) {
                Functions.showConnectingMsg(false)
                page.showChainError()
                return
            }
            var leaves = [page.node("level0", certificatesMap.level0, undefined, true),
                          page.node("levelB0", certificatesMap.levelB0, undefined, true)]
            var signLeaf = leaves[1]
            var tree = page.node("level1", certificatesMap.level1, leaves, false)
            tree = page.node("level2", certificatesMap.level2, [tree], false)
            if (count === 4)
                tree = page.node("level3", certificatesMap.level3, [tree], false)
            page.propertyAcordion.model = [tree]
            page.propertyAcordion.selectOption(signLeaf)
            Functions.showConnectingMsg(false)
            if (mainFormID.propertyPageLoader.propertyForceFocus)
                page.propertyTextBoxEntity.forceActiveFocus()
        }
        function onSignalCertificatesFail() {
            Functions.showConnectingMsg(false)
            page.showChainError()
        }
        function onSignalCardAccessError(error_code) {
            Functions.showConnectingMsg(false)
            mainFormID.propertyPageLoader.activateGeneralPopup(
                        qsTranslate("Popup Card", "STR_POPUP_ERROR") + controler.autoTr,
                        CardReports.cardErrorText(error_code), true)
        }
        function onSignalCardChanged(error_code) {
            mainFormID.propertyPageLoader.activateGeneralPopup(
                        qsTranslate("Popup Card", "STR_POPUP_CARD_READ") + controler.autoTr,
                        CardReports.cardEventText(error_code), true)
            if (error_code === GAPI.ET_CARD_CHANGED)
                page.startReading()
            else
                page.clearAll()
        }
        function onSignalGenericError(error_code) {
            Functions.showConnectingMsg(false)
        }
    }

    Component.onCompleted: startReading()
}
