import QtQuick 2.6

// The bottom menu: settings and help, each an icon with its pages. windows_only marks a page
// whose feature exists on Windows alone; the signature settings page is not one here, because
// the card's certificates are registered in the user's NSS database on this system.
ListModel {
    ListElement {
        name: QT_TRANSLATE_NOOP("MainMenuBottomModel", "STR_MENU_DEFINITIONS")
        expand: false
        imageUrl: "images/definitions_icon.png"
        imageUrlSel: "images/definitions_icon_selected.png"
        subdata: [
            ListElement { subName: QT_TRANSLATE_NOOP("MainMenuBottomModel", "STR_MENU_CUSTOM_SIGN"); expand: false; url: "contentPages/definitions/PageDefinitionsSignature.qml"; windows_only: false },
            ListElement { subName: QT_TRANSLATE_NOOP("MainMenuBottomModel", "STR_MENU_APP_SETTINGS"); expand: false; url: "contentPages/definitions/PageDefinitionsApp.qml"; windows_only: false },
            ListElement { subName: QT_TRANSLATE_NOOP("MainMenuBottomModel", "STR_MENU_SIGN_SETTINGS"); expand: false; url: "contentPages/definitions/PageDefinitionsSignSettings.qml"; windows_only: false },
            ListElement { subName: QT_TRANSLATE_NOOP("MainMenuBottomModel", "STR_MENU_APP_DATA"); expand: false; url: "contentPages/definitions/PageDefinitionsData.qml"; windows_only: false }
        ]
    }
    ListElement {
        name: QT_TRANSLATE_NOOP("MainMenuBottomModel", "STR_MENU_HELP")
        expand: false
        imageUrl: "images/help_icon.png"
        imageUrlSel: "images/help_icon_selected.png"
        subdata: [
            ListElement { subName: QT_TRANSLATE_NOOP("MainMenuBottomModel", "STR_MENU_DOCUMENTATION"); expand: false; url: "contentPages/help/PageHelpDocOnline.qml"; windows_only: false },
            ListElement { subName: QT_TRANSLATE_NOOP("MainMenuBottomModel", "STR_MENU_ABOUT"); expand: false; url: "contentPages/help/PageHelpAbout.qml"; windows_only: false }
        ]
    }
}
