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

    Component.onCompleted: {
        propertyShowHelpCheckBox.checked = controler.getNotShowHelpStartUp()
        propertyTextTitle.forceActiveFocus()
    }
}
