import QtQuick 2.14
import QtQuick.Window 2.2
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "ProxyInput.js" as ProxyInput

// The program's settings. Each control shows its stored value and stores every change at once;
// the changes that take effect at the next start say so in the general pop-up. Loading the values
// writes them back through the same handlers; the pop-ups stay hidden then, because their
// controls are enabled only once loaded.
PageDefinitionsAppForm {
    id: page
    objectName: "PageDefinitionsApp"

    function showPopup(title, body) {
        mainFormID.propertyPageLoader.activateGeneralPopup(title, body, false)
    }

    function showRestartPopup(title) {
        showPopup(title, qsTranslate("Popup Card", "STR_POPUP_RESTART_APP") + controler.autoTr)
    }

    function escapeMarkup(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
    }

    function fillReaderList() {
        propertyComboBoxReader.model = gapi.getRetReaderList()
    }

    // The settings' sub-menu again, each entry in the language now installed, and the graphics
    // text: a change of language shows at once. The focus stays where it is (on the language's
    // button, when the person chose it).
    function updatePages() {
        var subMenu = mainFormID.propertySubMenuListView
        var index = subMenu.currentIndex
        mainFormID.state = Constants.MenuState.NORMAL
        subMenuModel.clear()
        var subdata = mainMenuBottomModel.get(0).subdata
        for (var i = 0; i < subdata.count; ++i) {
            var entry = subdata.get(i)
            subMenuModel.append({
                "subName": qsTranslate("MainMenuBottomModel", entry.subName),
                "expand": entry.expand,
                "url": entry.url
            })
        }
        propertyGraphicsTextField.text = qsTranslate("PageDefinitionsApp", "STR_ACCEL_GRAPHICS_TEXT") + " : "
                + GraphicsInfo.majorVersion + "." + GraphicsInfo.minorVersion + "\n"
                + qsTranslate("PageDefinitionsApp", "STR_ACCEL_GRAPHICS_TEXT_DESCRIPTION")
        subMenu.currentIndex = index
    }

    function setLanguage(button, code) {
        if (button.checked) {
            controler.setGuiLanguageString(code)
            var buttons = [propertyRadioButtonPT, propertyRadioButtonUK, propertyRadioButtonFR]
            for (var i = 0; i < buttons.length; ++i) {
                if (buttons[i] !== button)
                    buttons[i].checked = false
            }
        }
        updatePages()
    }

    // The content follows the keyboard: the control that takes the focus is scrolled into view,
    // and one near either end shows that end (the first control the beginning, the last the end).
    property Item focusedControl: Window.activeFocusItem
    onFocusedControlChanged: showInView(focusedControl)

    function showInView(control) {
        var flickable = propertyFlickable
        var inside = control
        while (inside && inside !== flickable.contentItem)
            inside = inside.parent
        if (!inside)
            return
        var top = control.mapToItem(flickable.contentItem, 0, 0).y
        var bottom = top + control.height
        var room = Math.max(0, flickable.contentHeight - flickable.height)
        if (top < flickable.contentY)
            flickable.contentY = top < flickable.height / 2 ? 0 : top - Constants.SIZE_ROW_V_SPACE
        else if (bottom > flickable.contentY + flickable.height)
            flickable.contentY = flickable.contentHeight - bottom < flickable.height / 2
                    ? room : Math.min(room, bottom - flickable.height + Constants.SIZE_ROW_V_SPACE)
    }

    onElementKeyPressed: {
        if (element === propertyComboBoxReader && event.key === Qt.Key_Down)
            return
        // In a text field the back keys that edit text (Left, Backspace, Delete) stay there, even
        // where they have nothing left to edit; Escape leaves the field, as it leaves every page.
        var textFields = [propertyTextFieldAdress, propertyTextFieldPort, propertyTextFieldAutUser,
                          propertyTextFieldAutPass]
        if (textFields.indexOf(element) !== -1 && Functions.editsText(event.key))
            event.accepted = true
    }

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)

    propertyComboBoxReader.onActivated: gapi.setReaderByUser(index)
    propertyComboBoxReader.onModelChanged: propertyComboBoxReader.currentIndex = gapi.getReaderIndex()

    propertyCheckboxEnablePinpad.onCheckedChanged: {
        controler.setPinpadEnabledValue(propertyCheckboxEnablePinpad.checked)
        if (propertyCheckboxEnablePinpad.enabled)
            showRestartPopup(qsTranslate("PageDefinitionsApp", "STR_USE_PINPAD") + controler.autoTr)
    }
    propertyCheckboxAutoStart.onCheckedChanged: controler.setStartAutoValue(propertyCheckboxAutoStart.checked)

    propertyRadioButtonPT.onCheckedChanged: setLanguage(propertyRadioButtonPT, "pt")
    propertyRadioButtonUK.onCheckedChanged: setLanguage(propertyRadioButtonUK, "en")
    propertyRadioButtonFR.onCheckedChanged: setLanguage(propertyRadioButtonFR, "fr")

    propertyCheckboxShowAnime.onCheckedChanged: {
        controler.setShowAnimationsValue(propertyCheckboxShowAnime.checked)
        mainFormID.propertShowAnimation = propertyCheckboxShowAnime.checked
    }

    propertyCheckBoxDebugMode.onCheckedChanged: {
        var failedFile = controler.setDebugModeValue(propertyCheckBoxDebugMode.checked)
        if (!propertyCheckBoxDebugMode.enabled)
            return
        var body = failedFile === ""
                ? qsTranslate("Popup Card", "STR_POPUP_RESTART_APP")
                : qsTranslate("Popup Card", "STR_POPUP_WIN_DEBUG_FILE_ERROR").arg(escapeMarkup(failedFile))
        showPopup(qsTranslate("Popup Card", "STR_POPUP_DEBUG_MODE") + controler.autoTr, body)
    }

    propertyCheckboxAccelGraphics.onCheckedChanged: {
        controler.setGraphicsAccelValue(propertyCheckboxAccelGraphics.checked)
        if (propertyCheckboxAccelGraphics.enabled)
            showRestartPopup(qsTranslate("Popup Card", "STR_POPUP_ACCEL_GRAPHICS") + controler.autoTr)
    }

    propertyCheckboxSystemProxy.onCheckedChanged: {
        if (propertyCheckboxSystemProxy.checked) {
            propertyCheckboxProxy.checked = false
            controler.setProxySystemValue(true)
        } else {
            controler.setProxySystemValue(false)
        }
    }

    propertyCheckboxProxy.onCheckedChanged: {
        if (propertyCheckboxProxy.checked) {
            propertyCheckboxSystemProxy.checked = false
        } else {
            controler.setProxyServerValue("", 0)
            propertyTextFieldAdress.text = ""
            propertyTextFieldPort.text = ""
        }
    }

    // Host and port are saved together: a host without its port is not saved (no request could use
    // it), and the page says so for as long as the port is missing. Both fields keep whatever is
    // typed, so that nothing is cut short behind the person's back: an address or a port that no
    // request can use is not saved, and the page says why for as long as it stays.
    propertyTextFieldAdress.onEditingFinished: storeProxyServer()
    propertyTextFieldPort.onEditingFinished: storeProxyServer()
    readonly property bool proxyAddressUsable: ProxyInput.hostPattern.test(propertyTextFieldAdress.text)
    readonly property bool proxyPortTyped: propertyTextFieldPort.text !== ""
    readonly property bool proxyPortUsable: controler.isProxyPortText(propertyTextFieldPort.text)
    propertyTextProxyAddressRefused.visible: propertyCheckboxProxy.checked && propertyTextFieldAdress.text !== ""
                                             && !proxyAddressUsable
    propertyTextProxyPortMissing.visible: propertyCheckboxProxy.checked
                                          && (proxyPortTyped ? !proxyPortUsable : proxyAddressUsable)
    propertyTextProxyPortMissing.text: (proxyPortTyped ? qsTranslate("PageDefinitionsApp", "STR_NETWORK_PROXY_PORT_REFUSED")
                                                       : qsTranslate("PageDefinitionsApp", "STR_NETWORK_PROXY_PORT_MISSING"))
                                       .arg(controler.lowestProxyPort()).arg(controler.highestProxyPort())
                                       + controler.autoTr

    function storeProxyServer() {
        if (proxyAddressUsable && proxyPortUsable)
            controler.setProxyServerValue(propertyTextFieldAdress.text, parseInt(propertyTextFieldPort.text, 10))
    }

    propertyCheckboxAutProxy.onCheckedChanged: {
        if (!propertyCheckboxAutProxy.checked) {
            controler.setProxyUsernameValue("")
            controler.setProxyPwdValue("")
            propertyTextFieldAutUser.text = ""
            propertyTextFieldAutPass.text = ""
        }
    }
    // A PAC file (often the machine's) chooses the proxy of each request; the page says so, and to
    // which proxy the user name and password then go.
    readonly property string proxyPacFile: controler.getProxyPacFileValue()
    propertyTextProxyPacRule.visible: proxyPacFile !== ""
    propertyTextProxyPacRule.text: qsTranslate("PageDefinitionsApp", "STR_NETWORK_PROXY_PAC_RULE").arg(proxyPacFile)
                                   + controler.autoTr

    propertyTextFieldAutUser.onEditingFinished: controler.setProxyUsernameValue(propertyTextFieldAutUser.text)
    propertyTextFieldAutPass.onEditingFinished: controler.setProxyPwdValue(propertyTextFieldAutPass.text)

    Connections {
        target: gapi
        function onSignalCardAccessError(error_code) { page.fillReaderList() }
        function onSignalCardDataChanged() { page.fillReaderList() }
        function onSignalCardChanged(error_code) { page.fillReaderList() }
    }

    Component.onCompleted: {
        fillReaderList()
        propertyCheckboxEnablePinpad.checked = controler.getPinpadEnabledValue()
        propertyCheckboxEnablePinpad.enabled = true
        // Start with the desktop session: the autostart entry of the user's session.
        propertyCheckboxAutoStart.checked = controler.getStartAutoValue()
        var language = controler.getGuiLanguageString()
        if (language === "pt")
            propertyRadioButtonPT.checked = true
        else if (language === "fr")
            propertyRadioButtonFR.checked = true
        else
            propertyRadioButtonUK.checked = true
        propertyCheckboxShowAnime.checked = controler.getShowAnimationsValue()
        propertyCheckBoxDebugMode.checked = controler.getDebugModeValue()
        propertyCheckBoxDebugMode.enabled = true
        propertyCheckboxAccelGraphics.checked = controler.getGraphicsAccelValue()
        propertyCheckboxAccelGraphics.enabled = true
        updatePages()
        // This system's proxy settings are not read here: the option is not offered.
        var systemProxy = false
        if (Qt.platform.os === "windows") {
            systemProxy = controler.getProxySystemValue()
            propertyCheckboxSystemProxy.checked = systemProxy
        } else {
            propertyCheckboxSystemProxy.visible = false
        }
        var host = controler.getProxyHostValue()
        var port = controler.getProxyPortValue()
        if (!systemProxy)
            propertyCheckboxProxy.checked = host !== ""
        propertyTextFieldAdress.text = host
        propertyTextFieldPort.text = port > 0 ? port.toString() : ""
        var user = controler.getProxyUsernameValue()
        propertyCheckboxAutProxy.checked = user !== ""
        propertyTextFieldAutUser.text = user
        propertyTextFieldAutPass.text = controler.getProxyPwdValue()
        // The keyboard starts at the page's first control, as on the other settings pages.
        propertyReaderTitle.forceActiveFocus()
    }
}
