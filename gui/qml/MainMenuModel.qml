import QtQuick 2.6

// The main menu: the card, online services, signature and security areas with their pages.
ListModel {
    ListElement {
        name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_SIGN_CARD")
        expand: false
        subdata: [
            ListElement { name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_IDENTITY"); expand: false; activate_only: false; KAL_only: false; url: "contentPages/card/PageCardIdentify.qml" },
            ListElement { name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_OTHER_DATA"); expand: false; activate_only: false; KAL_only: false; url: "contentPages/card/PageCardOtherData.qml" },
            ListElement { name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_ADDRESS"); expand: false; activate_only: false; KAL_only: true; url: "contentPages/card/PageCardAdress.qml" },
            ListElement { name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_NOTES"); expand: false; activate_only: false; KAL_only: false; url: "contentPages/card/PageCardNotes.qml" },
            ListElement { name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_NOTES_PRIVATE"); expand: false; activate_only: false; KAL_only: false; url: "contentPages/card/PageCardNotesPrivate.qml" }
        ]
    }
    ListElement {
        name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_ONLINE_SERVICES")
        expand: false
        subdata: [
            ListElement { name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_ONLINE_DATA"); expand: false; activate_only: false; KAL_only: false; url: "contentPages/online/PageHOXANAttributes.qml" },
            ListElement { name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_CHANGE_ADDRESS"); expand: false; activate_only: false; KAL_only: false; url: "contentPages/online/PageChangeAddress.qml" }
        ]
    }
    ListElement {
        name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_SIGN")
        expand: true
        subdata: [
            ListElement { name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_SIGN_HELP"); expand: false; activate_only: false; KAL_only: false; url: "contentPages/services/PageServicesSignHelp.qml" },
            ListElement { name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_SIGN_SIMPLE"); expand: true; activate_only: false; KAL_only: false; url: "contentPages/services/PageServicesSignSimple.qml" },
            ListElement { name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_SIGN_ADVANCE"); expand: true; activate_only: false; KAL_only: false; url: "contentPages/services/PageServicesSignAdvanced.qml" }
        ]
    }
    ListElement {
        name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_SECURITY")
        expand: false
        subdata: [
            ListElement { name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_CERTIFICATES"); expand: false; activate_only: false; KAL_only: false; url: "contentPages/security/PageSecurityCertificates.qml" },
            ListElement { name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_PIN_CODES"); expand: false; activate_only: false; KAL_only: false; url: "contentPages/security/PageSecurityPinCodes.qml" },
            ListElement { name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_ACTIVATE_AUTH"); expand: false; activate_only: false; KAL_only: false; url: "contentPages/security/PageAuthenticationActivation.qml" },
            ListElement { name: QT_TRANSLATE_NOOP("MainMenuModel", "STR_MENU_ACTIVATE_SIGN"); expand: false; activate_only: false; KAL_only: false; url: "contentPages/security/PageSignatureActivation.qml" }
        ]
    }
}
