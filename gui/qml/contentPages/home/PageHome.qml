import QtQuick 2.6
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions

PageHomeForm {
    id: page
    objectName: "PageHome"

    function openManual(sdk) {
        var path = controler.getManualPath(sdk)
        if (path !== "FILE_NOT_FOUND") {
            Qt.openUrlExternally(path)
        } else {
            mainFormID.propertyPageLoader.activateGeneralPopup(
                qsTranslate("Popup File", "STR_NOT_FOUND_TITLE") + controler.autoTr,
                qsTranslate("Popup File", "STR_NOT_FOUND_TEXT"), true)
        }
    }

    propertyButtonUserManual.onClicked: openManual(false)
    propertyButtonSdkManual.onClicked: openManual(true)
    propertyShowHelpCheckBox.onCheckedChanged: controler.setNotShowHelpStartUp(propertyShowHelpCheckBox.checked)

    // On the start help the page lies in the window's round: Shift+Tab from its first control goes
    // back the way Tab came in, from the bottom menu's last entry.
    onTitleKeyPressed: {
        var bottom = mainFormID.propertyMainMenuBottomListView
        if (event.key === Qt.Key_Backtab && mainFormID.state === Constants.MenuState.FIRST_RUN) {
            mainFormID.propertyMainMenuListView.currentIndex = -1
            bottom.currentIndex = bottom.count - 1
            bottom.forceActiveFocus()
            event.accepted = true
        }
    }

    Component.onCompleted: {
        propertyShowHelpCheckBox.checked = controler.getNotShowHelpStartUp()
        propertyTextTitle.forceActiveFocus()
    }
}
