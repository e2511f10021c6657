import QtQuick 2.6
import eidguiV2 1.0
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "../../scripts/CardReports.js" as CardReports

// The size of the card files in the cache and their removal; the size is asked again after every
// removal, whatever its outcome.
PageDefinitionsDataForm {
    id: page
    objectName: "PageDefinitionsData"

    function removalEnded(body) {
        controler.getQuarnCacheSize()
        propertyBusyIndicator.running = false
        mainFormID.propertyPageLoader.activateGeneralPopup(
            qsTranslate("PageDataApp", "STR_CLEAR_CACHE") + controler.autoTr, body, false)
    }

    propertyButtonRemoveAppCache.onClicked: {
        if (!propertyButtonRemoveAppCache.enabled)
            return
        propertyBusyIndicator.running = true
        controler.flushCache()
    }

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)

    Connections {
        target: controler
        function onSignalAppCacheSize(cacheSize) {
            propertyCacheAppSizeTextField.text = qsTranslate("PageDataApp", "STR_SIZE_OF_CACHE") + " " + cacheSize
        }
        function onSignalRemoveQuarnCacheSuccess() {
            page.removalEnded(qsTranslate("PageDataApp", "STR_CLEAR_CACHE_SUCC"))
        }
        function onSignalRemoveQuarnCacheFail() {
            page.removalEnded(qsTranslate("PageDataApp", "STR_CLEAR_CACHE_FAIL"))
        }
        function onSignalCacheNotReadable() {
            page.removalEnded(qsTranslate("PageDataApp", "STR_CACHE_NOT_READABLE"))
        }
    }

    Connections {
        target: gapi
        function onSignalGenericError() { propertyBusyIndicator.running = false }
        function onSignalCardDataChanged() { propertyBusyIndicator.running = false }
        function onSignalCardAccessError(error_code) { CardReports.reportCardError(error_code, false) }
        function onSignalCardChanged(error_code) {
            CardReports.reportCardEvent(error_code, false)
            if (error_code === GAPI.ET_CARD_CHANGED) {
                propertyBusyIndicator.running = true
                gapi.startCardReading()
            }
        }
    }

    Component.onCompleted: {
        propertyTextTitle.forceActiveFocus()
        controler.getQuarnCacheSize()
    }
}
