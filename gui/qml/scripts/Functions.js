// Navigation and page functions. Not a library: each importing document gets its own copy, and
// the names used below (mainFormID, mainMenuModel, mainMenuBottomModel, subMenuModel,
// dialogUnsavedNotes, propertyBusyIndicator, propertyCardRowTop, propertyPDFPreview, ...) are
// those visible in that document.
.import "Constants.js" as Constants
.import eidguiV2 1.0 as EidGui

// Column widths for the current state (w: the width they share).
function getMainMenuWidth(w) {
    switch (mainFormID.state) {
    case Constants.MenuState.FIRST_RUN:
        return 2 * Constants.MAIN_MENU_VIEW_RELATIVE_SIZE * w
    case Constants.MenuState.HOME:
        return w
    default:
        return Constants.MAIN_MENU_VIEW_RELATIVE_SIZE * w
    }
}

function getSubMenuWidth(w) {
    switch (mainFormID.state) {
    case Constants.MenuState.FIRST_RUN:
    case Constants.MenuState.HOME:
        return 0
    case Constants.MenuState.EXPAND:
        return Constants.SUB_MENU_EXPAND_VIEW_RELATIVE_SIZE * w
    default:
        return Constants.SUB_MENU_VIEW_RELATIVE_SIZE * w
    }
}

function getContentPagesMenuWidth(w) {
    switch (mainFormID.state) {
    case Constants.MenuState.FIRST_RUN:
        return Constants.CONTENT_PAGES_VIEW_RELATIVE_SIZE * w
    case Constants.MenuState.HOME:
        return 0
    case Constants.MenuState.EXPAND:
        return (Constants.CONTENT_PAGES_VIEW_RELATIVE_SIZE + Constants.SUB_MENU_VIEW_RELATIVE_SIZE
                - Constants.SUB_MENU_EXPAND_VIEW_RELATIVE_SIZE) * w
    default:
        return Constants.CONTENT_PAGES_VIEW_RELATIVE_SIZE * w
    }
}

// Page addresses in the menu models are relative to the resources' root, not to this script.
function pageUrl(url) {
    return url === "" ? "" : "qrc:/" + url
}

function loadPage(url) {
    mainFormID.propertyPageLoader.source = pageUrl(url)
}

function reloadPage(url) {
    mainFormID.propertyPageLoader.source = ""
    mainFormID.propertyPageLoader.source = pageUrl(url)
}

// Navigation

function mainMenuPressed(index) {
    if (handleUnsavedNotes(index, "", Constants.MAIN_MENU_PRESSED))
        return
    mainFormID.propertyMainMenuBottomListView.currentIndex = -1
    mainFormID.propertyMainMenuListView.currentIndex = index
    reloadSubMenu(index)
    mainFormID.propertyPageLoader.propertyForceFocus = false
    mainFormID.state = Constants.MenuState.NORMAL
    loadPage(mainMenuModel.get(index).subdata.get(0).url)
    mainFormID.propertySubMenuListView.currentIndex = 0
    mainFormID.propertySubMenuListView.forceActiveFocus()
}

function reloadSubMenu(index) {
    subMenuModel.clear()
    var subdata = mainMenuModel.get(index).subdata
    for (var i = 0; i < subdata.count; ++i) {
        var entry = subdata.get(i)
        if (entry.activate_only && !controler.isAppActivate())
            continue
        if (entry.KAL_only && mainFormID.propertyPageLoader.propertCardType !== "KALZQ")
            continue
        subMenuModel.append({ "subName": entry.name, "expand": entry.expand, "url": entry.url })
    }
}

function subMenuPressed(index, url) {
    if (handleUnsavedNotes(index, url, Constants.SUB_MENU_PRESSED))
        return
    mainFormID.propertySubMenuListView.currentIndex = index
    if (subMenuModel.get(index).expand) {
        mainFormID.propertyPageLoader.propertyForceFocus = false
        mainFormID.state = Constants.MenuState.EXPAND
        loadPage(url)
    } else {
        mainFormID.propertyPageLoader.propertyForceFocus = true
        mainFormID.state = Constants.MenuState.NORMAL
        reloadPage(url)
    }
}

function mainMenuBottomPressed(index) {
    if (handleUnsavedNotes(index, "", Constants.MAIN_BOTTOM_MENU_PRESSED))
        return
    mainFormID.propertyMainMenuListView.currentIndex = -1
    mainFormID.propertyMainMenuBottomListView.currentIndex = index
    subMenuModel.clear()
    var subdata = mainMenuBottomModel.get(index).subdata
    for (var i = 0; i < subdata.count; ++i) {
        var entry = subdata.get(i)
        subMenuModel.append({
            "subName": qsTranslate("MainMenuBottomModel", entry.subName),
            "expand": entry.expand,
            "url": entry.url
        })
    }
    mainFormID.propertyPageLoader.propertyForceFocus = false
    mainFormID.state = Constants.MenuState.NORMAL
    loadPage(subdata.get(0).url)
    mainFormID.propertySubMenuListView.currentIndex = 0
    mainFormID.propertySubMenuListView.forceActiveFocus()
}

function goToHome() {
    mainFormID.state = Constants.MenuState.HOME
    mainFormID.propertySubMenuListView.currentIndex = -1
    loadPage("")
    subMenuModel.clear()
    if (mainFormID.propertyMainMenuListView.currentIndex !== -1) {
        mainFormID.propertyMainMenuBottomListView.currentIndex = -1
        mainFormID.propertyMainMenuListView.forceActiveFocus()
    } else {
        mainFormID.propertyMainMenuListView.currentIndex = -1
        mainFormID.propertyMainMenuBottomListView.forceActiveFocus()
    }
}

function goToSubMenu() {
    mainFormID.state = Constants.MenuState.NORMAL
    if (mainFormID.propertySubMenuListView.currentIndex !== -1) {
        var mainIndex = mainFormID.propertyMainMenuListView.currentIndex
        if (mainIndex !== -1 && mainMenuModel.get(mainIndex).expand) {
            loadPage(mainMenuModel.get(mainIndex).subdata.get(0).url)
            mainFormID.propertySubMenuListView.currentIndex = 0
        }
        mainFormID.propertySubMenuListView.forceActiveFocus()
    } else {
        goToHome()
    }
}

function goHomeFromLogo() {
    if (handleUnsavedNotes(-1, "", Constants.HOME_ICON_PRESSED))
        return
    mainFormID.state = Constants.MenuState.HOME
    mainFormID.propertyMainMenuListView.currentIndex = -1
    mainFormID.propertySubMenuListView.currentIndex = -1
    mainFormID.propertyMainMenuBottomListView.currentIndex = -1
}

// Unsaved notes guard: true when it stopped the navigation to ask the user first.
function handleUnsavedNotes(index, url, menuPressed) {
    var loader = mainFormID.propertyPageLoader
    if (loader.propertyUnsavedNotes) {
        mainFormID.opacity = Constants.OPACITY_POPUP_FOCUS
        dialogUnsavedNotes.propertyIndex = index
        dialogUnsavedNotes.propertyUrl = url
        dialogUnsavedNotes.propertyMenuPressed = menuPressed
        dialogUnsavedNotes.open()
    }
    return loader.propertyUnsavedNotes
}

function isBackKey(key) {
    return key === Qt.Key_Back || key === Qt.Key_Left || key === Qt.Key_Delete
        || key === Qt.Key_Escape || key === Qt.Key_Backspace
}

function detectBackKeys(key, menuState) {
    if (!isBackKey(key))
        return
    if (menuState === Constants.MenuState.HOME)
        goToHome()
    else if (menuState === Constants.MenuState.SUB_MENU)
        goToSubMenu()
}

function detectBackKeysTextEdit(key) {
    return isBackKey(key)
}

// The back keys that a text field uses to edit its text (Escape edits nothing).
function editsText(key) {
    return key === Qt.Key_Left || key === Qt.Key_Backspace || key === Qt.Key_Delete
}

// Looks of the menu entries

function getIsVisibleSubMenuViewHorizontalLine(index) {
    var list = mainFormID.propertySubMenuListView
    return index !== list.count - 1 && index !== list.currentIndex && index !== list.currentIndex - 1
}

function getSubNameColor(index, hovered) {
    if (index === mainFormID.propertySubMenuListView.currentIndex)
        return Constants.COLOR_TEXT_SUB_MENU_SELECTED
    if (hovered)
        return Constants.COLOR_TEXT_SUB_MENU_MOUSE_OVER
    return Constants.COLOR_TEXT_SUB_MENU_DEFAULT
}

function getSubMenuArrowSource(index, hovered) {
    if (index === mainFormID.propertySubMenuListView.currentIndex)
        return "qrc:/" + Constants.ARROW_RIGHT
    if (hovered)
        return "qrc:/" + Constants.ARROW_RIGHT_HOVER
    return ""
}

function getMainMenuArrowSource(index, hovered) {
    if (mainFormID.state === Constants.MenuState.HOME)
        return ""
    if (index === mainFormID.propertyMainMenuListView.currentIndex || hovered)
        return "qrc:/" + Constants.ARROW_RIGHT_HOVER
    return ""
}

function getBottomMenuImgSource(index, hovered) {
    var entry = mainMenuBottomModel.get(index)
    if (index === mainFormID.propertyMainMenuBottomListView.currentIndex || hovered)
        return "qrc:/" + entry.imageUrlSel
    return "qrc:/" + entry.imageUrl
}

function getSubMenuName(index) {
    var mainIndex = mainFormID.propertyMainMenuListView.currentIndex
    if (mainIndex !== -1)
        return "Sub Menu de " + qsTranslate("MainMenuModel", mainMenuModel.get(mainIndex).name)
    var bottomIndex = mainFormID.propertyMainMenuBottomListView.currentIndex
    if (bottomIndex !== -1)
        return "Sub Menu de " + qsTranslate("MainMenuBottomModel", mainMenuBottomModel.get(bottomIndex).name)
    return "Sub Menu"
}

// Card type tracking: keeps the sub-menu entry by name when the address entry comes or goes.
function updateCardType() {
    var loader = mainFormID.propertyPageLoader
    var cardType = gapi.getDataCardIdentifyValue(EidGui.GAPI.Documenttype)
    if (loader.propertCardType === "" || loader.propertCardType !== cardType) {
        var mainIndex = mainFormID.propertyMainMenuListView.currentIndex
        var subIndex = mainFormID.propertySubMenuListView.currentIndex
        var subName = subIndex >= 0 && subIndex < subMenuModel.count ? subMenuModel.get(subIndex).subName : ""
        loader.propertCardType = cardType
        if (mainIndex !== -1) {
            reloadSubMenu(mainIndex)
            var kept = -1
            for (var i = 0; i < subMenuModel.count; ++i) {
                if (subMenuModel.get(i).subName === subName) {
                    kept = i
                    break
                }
            }
            if (kept !== -1) {
                mainFormID.propertySubMenuListView.currentIndex = kept
            } else if (subName !== "" && subMenuModel.count > 0) {
                // The entry shown went with the card (the address of a residence permit): the
                // menu's first entry takes its place, with its page. The page shown now goes
                // once this handler of it has ended (the loader deletes it later).
                mainFormID.propertySubMenuListView.currentIndex = 0
                reloadPage(subMenuModel.get(0).url)
            }
        }
    }
    if (loader.propertCardType === "KALZQ")
        propertyCardRowTop.propertyImageTop.source = "qrc:/" + Constants.SIGNATURE_DEFAULT_KAL_IMG
    else if (loader.propertCardType === "VOB")
        propertyCardRowTop.propertyImageTop.source = "qrc:/" + Constants.SIGNATURE_DEFAULT_VOB_IMG
    else
        propertyCardRowTop.propertyImageTop.source = ""
}

// The seal picture and texts of a signature page's preview.
function updateSealDataPreview() {
    var cardType = mainFormID.propertyPageLoader.propertCardType
    if (gapi.getUseCustomSignature() && gapi.customSignImageExist()) {
        var prefix = Qt.platform.os === "windows" ? "file:///" : "file://"
        propertyPDFPreview.propertyDragSigImg.source = prefix + gapi.getCachePath() + "/CustomSignPicture.png"
    } else {
        propertyPDFPreview.propertyDragSigImg.source = "qrc:/" + (cardType === "KALZQ"
            ? Constants.SIGNATURE_DEFAULT_KAL_IMG : Constants.SIGNATURE_DEFAULT_VOB_IMG)
    }
    propertyPDFPreview.propertyDragSigSignedByNameText.text =
        qsTranslate("PageDefinitionsSignature", "STR_CUSTOM_SIGN_BY") + ": "
        + gapi.getDataCardIdentifyValue(EidGui.GAPI.Givenname) + " " + gapi.getDataCardIdentifyValue(EidGui.GAPI.Surname)
    var number = qsTranslate("GAPI", "STR_DOCUMENT_NUMBER_SHORT") + ": "
    if (cardType === "KALZQ")
        number += "VOB" + gapi.getDataCardIdentifyValue(EidGui.GAPI.CivilianIdNumber)
    else if (cardType === "VOB")
        number += "VOB" + gapi.getDataCardIdentifyValue(EidGui.GAPI.Documentnum)
    propertyPDFPreview.propertyDragSigNumIdText.text = number
}

function getCertStatus(status) {
    switch (status) {
    case Constants.QUARN_CERTIF_STATUS_REVOKED:
        return qsTranslate("Functions", "STR_STATUS_REVOKED")
    case Constants.QUARN_CERTIF_STATUS_SUSPENDED:
        return qsTranslate("Functions", "STR_STATUS_SUSPENDED")
    case Constants.QUARN_CERTIF_STATUS_CONNECT:
        return qsTranslate("Functions", "STR_STATUS_NETWORK_ERROR")
    case Constants.QUARN_CERTIF_STATUS_ISSUER:
        return qsTranslate("Functions", "STR_STATUS_ISSUER")
    case Constants.QUARN_CERTIF_STATUS_ERROR:
        return qsTranslate("Functions", "STR_STATUS_ERROR")
    case Constants.QUARN_CERTIF_STATUS_VALID:
        return qsTranslate("Functions", "STR_STATUS_VALID")
    case Constants.QUARN_CERTIF_STATUS_EXPIRED:
        return qsTranslate("Functions", "STR_STATUS_EXPIRED")
    default:
        return qsTranslate("Functions", "STR_STATUS_UNKNOWN")
    }
}

function showConnectingMsg(on) {
    propertyBusyIndicator.running = on
    propertyTextConnecting.visible = on
    opacityLoading = on ? Constants.OPACITY_CONNECTING : Constants.OPACITY_MAIN_FOCUS
}

// File URLs

function stripFilePrefix(url) {
    if (Qt.platform.os === "windows") {
        if (url.indexOf("file:///") === 0)
            return url.substring(8)
        if (url.indexOf("file:") === 0)
            return url.substring(5)
        return url.replace(/^(qrc|http|https):\/\/\//, "")
    }
    return url.replace(/^(file|qrc|http|https):\/\//, "")
}

function replaceFileSuffix(url, suffix) {
    var cut = Math.max(url.lastIndexOf("/"), url.lastIndexOf("\\"))
    var name = url.substring(cut + 1)
    var dot = name.lastIndexOf(".")
    if (dot > 0)
        name = name.substring(0, dot)
    return url.substring(0, url.lastIndexOf("/") + 1) + name + suffix
}
