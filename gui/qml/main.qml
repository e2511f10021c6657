import QtQuick 2.6
import QtQuick.Controls 2.1
import QtQuick.Window 2.2
import QtQuick.Layouts 1.3
import eidguiV2 1.0
import "scripts/Constants.js" as Constants
import "scripts/Functions.js" as Functions
import "components"

// The main window: frameless, with its own title bar and resize strips; the navigation states
// and their animations; the shell's dialogs; the reactions to program-wide signals.
ApplicationWindow {
    id: mainWindow
    objectName: "mainWindow"
    flags: Qt.Window | Qt.CustomizeWindowHint | Qt.FramelessWindowHint
    width: Constants.SCREEN_MINIMUM_WIDTH
    height: Constants.SCREEN_MINIMUM_HEIGHT
    minimumWidth: Constants.SCREEN_MINIMUM_WIDTH
    minimumHeight: Constants.SCREEN_MINIMUM_HEIGHT
    title: controler.getAppTitle()
    visible: true
    font.family: lato.name

    // The program registers the typeface from its resources before the interface loads.
    FontLoader {
        id: lato
        name: "Lato"
    }

    MainMenuModel { id: mainMenuModel }
    MainMenuBottomModel { id: mainMenuBottomModel }
    SubMenuModel { id: subMenuModel }

    Component.onCompleted: {
        keepInsideScreen()
        mainFormID.propertShowAnimation = controler.isAnimationsEnabled()
        gapi.setAppAsDlgParent()
        if (controler.getStartAutoupdateValue())
            controler.autoUpdates()
    }

    // The signal of a second start: bring the window back (minimised first, so that a hidden
    // window shows again).
    function restoreWindow() {
        mainWindow.showMinimized()
        mainWindow.raise()
        mainWindow.show()
        mainWindow.requestActivate()
        keepInsideScreen()
    }

    // A window dragged off the screen, or larger than it, would come back out of reach: it is
    // made to fit the desktop's available space (never below the minimum size) and moved into it.
    function keepInsideScreen() {
        if (mainWindow.visibility === Window.Maximized || mainWindow.visibility === Window.FullScreen)
            return
        var available = Qt.size(Screen.desktopAvailableWidth, Screen.desktopAvailableHeight)
        if (available.width <= 0 || available.height <= 0)
            return
        mainWindow.width = Math.max(Constants.SCREEN_MINIMUM_WIDTH, Math.min(mainWindow.width, available.width))
        mainWindow.height = Math.max(Constants.SCREEN_MINIMUM_HEIGHT, Math.min(mainWindow.height, available.height))
        mainWindow.x = Math.max(0, Math.min(mainWindow.x, available.width - mainWindow.width))
        mainWindow.y = Math.max(0, Math.min(mainWindow.y, available.height - mainWindow.height))
    }

    function showPopup(title, body) {
        var loader = mainFormID.propertyPageLoader
        loader.propertyGeneralTitleText.text = title
        loader.propertyGeneralPopUpLabelText.text = body
        loader.propertyGeneralPopUp.visible = true
        loader.propertyRectPopUp.forceActiveFocus()
    }

    Connections {
        target: controler
        function onSignalRestoreWindows() { mainWindow.restoreWindow() }
        function onSignalLanguageChangedError() { mainWindow.showLanguageError() }
        // After what the change's own page shows (such as a notice that it needs a restart): that
        // it was not saved is the last word.
        function onSignalSettingsNotice(title, text) { Qt.callLater(mainWindow.showPopup, title, text) }
    }
    function showLanguageError() {
        showPopup("Erro / Error",
                  "Erro na leitura dos idiomas. Por favor, reinstale a aplicação <br/>"
                  + "<br/>Load language error. Please reinstall the application")
    }

    Connections {
        target: gapi
        function onSignalGenericError(error_code) {
            // A signature's error is its page's to tell, with what the signature wrote.
            if (gapi.reportingSignature() !== 0)
                return
            mainWindow.showPopup(qsTranslate("Popup Card", "STR_POPUP_ERROR") + controler.autoTr,
                                 qsTranslate("Popup Card", "STR_GENERIC_ERROR_MSG") + "<br/><br/>"
                                 + qsTranslate("Popup Card", "STR_ERROR_CODE") + error_code)
        }
        function onSignalPluginNotLoadedError() {
            mainWindow.showPopup("Erro / Error", "Failed to load JURN Plugin")
        }
        function onSignalImportCertificatesFail() {
            mainWindow.showPopup(qsTranslate("Popup Card", "STR_POPUP_ERROR"),
                                 qsTranslate("Popup Card", "STR_CERTIFICATES_IMPORT_ERROR_MSG"))
        }
        function onSignalRemoveCertificatesFail() {
            mainWindow.showPopup(qsTranslate("Popup Card", "STR_POPUP_ERROR"),
                                 qsTranslate("Popup Card", "STR_CERTIFICATES_REMOVE_ERROR_MSG"))
        }
        function onSignalLanguageChangedError() { mainWindow.showLanguageError() }
        function onSignalReaderContext() { readerDialog.openChoice() }
        function onSignalCardChanged(error_code) {
            mainFormID.propertyPageLoader.clearActivatedCertificates()
        }
    }

    MainForm {
        id: mainFormID
        objectName: "mainForm"
        anchors.fill: parent

        propertyTitleBarContainer.propertyTitle: mainWindow.title
        propertyTitleBarContainer.propertyTitleWidth: propertyMainMenuView.width
        propertyTitleBarContainer.propertyTestMode: controler.getTestMode()

        propertyMainMenuListView.model: mainMenuModel
        propertyMainMenuListView.delegate: MainMenuDelegate {}
        propertyMainMenuBottomListView.model: mainMenuBottomModel
        propertyMainMenuBottomListView.delegate: MainMenuBottomDelegate {}
        propertySubMenuListView.model: subMenuModel
        propertySubMenuListView.delegate: SubMenuDelegate {}

        propertyTextExclusive.visible: controler.isAppActivate()
        propertyTextExclusive.text: qsTranslate("main", "STR_HOXAN_EXCLUSIVE") + controler.autoTr
        propertyVersionLabel.text: qsTranslate("PageHelpAbout", "STR_HELP_APP_VERSION") + controler.autoTr
                                   + " " + controler.getAppVersion().split("-")[0].trim()
        onVersionClicked: {
            Functions.mainMenuBottomPressed(1)
            Functions.subMenuPressed(1, subMenuModel.get(1).url)
        }
        propertyMainMenuView.color: state === Constants.MenuState.HOME ? Constants.COLOR_MAIN_WHITE
                                                                         : Constants.COLOR_BACKGROUND_MAIN_MENU
        onLogoClicked: Functions.goHomeFromLogo()
        // From the logo Tab goes to the menus and Shift+Tab back to their end; Space, Return and
        // Enter press it, and a modifier alone (the Shift of Shift+Tab) does nothing.
        onLogoKeyPressed: {
            var startHelp = state === Constants.MenuState.FIRST_RUN && propertyPageLoader.item
                    && propertyPageLoader.item.propertyShowHelpCheckBox !== undefined
            if (event.key === Qt.Key_Backtab && startHelp) {
                // The start help's page lies in the window's round, Tab's way from it to the logo.
                propertyMainMenuListView.currentIndex = -1
                propertyPageLoader.item.propertyShowHelpCheckBox.forceActiveFocus(Qt.BacktabFocusReason)
            } else if (event.key === Qt.Key_Backtab) {
                propertyMainMenuListView.currentIndex = -1
                propertyMainMenuBottomListView.currentIndex = 1
                propertyMainMenuBottomListView.forceActiveFocus()
            } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Down) {
                propertyMainMenuBottomListView.currentIndex = -1
                propertyMainMenuListView.currentIndex = 0
                propertyMainMenuListView.forceActiveFocus()
            } else {
                return
            }
            event.accepted = true
        }
        onReducedStripClicked: {
            if (propertySubMenuViewReduced.opacity === 1)
                Functions.goToSubMenu()
        }

        // A key that leaves the sub-menu while the notes page holds unsaved text asks first.
        Keys.onPressed: {
            if (propertySubMenuListView.activeFocus && propertySubMenuListView.currentIndex >= 0) {
                var index = propertySubMenuListView.currentIndex
                Functions.handleUnsavedNotes(index, subMenuModel.get(index).url,
                                             Constants.KEY_NAVIGATION_EXIT_NOTES)
            }
        }

        Component.onCompleted: {
            state = controler.getNotShowHelpStartUp() ? Constants.MenuState.HOME
                                                      : Constants.MenuState.FIRST_RUN
            if (gapi.getShortcutFlag() > 0) {
                propertyMainMenuListView.currentIndex = 2
                Functions.reloadSubMenu(2)
                propertySubMenuListView.currentIndex = 2
                state = Constants.MenuState.EXPAND
                // No transition leads into the expanded state here: its layout stands at once, and
                // the advanced page takes its files (the one given at start among them) as it
                // does at the end of a transition.
                propertyPageLoader.propertyAnimationExtendedFinished = true
                propertyPageLoader.source = "contentPages/services/PageServicesSignAdvanced.qml"
                mainWindow.width = Constants.SCREEN_MINIMUM_WIDTH + 1
                return
            }
            if (state === Constants.MenuState.FIRST_RUN)
                propertyPageLoader.source = "contentPages/home/PageHome.qml"
            propertyLogoButton.forceActiveFocus()
            propertyMainMenuListView.currentIndex = -1
            propertyMainMenuBottomListView.currentIndex = -1
            if (controler.getDebugModeValue())
                propertyTitleBarContainer.propertyDebugMode = true
        }

        states: [
            State {
                name: Constants.MenuState.FIRST_RUN
                PropertyChanges { target: mainFormID.propertyMainMenuView; width: mainFormID.propertyMainView.width * 2 * Constants.MAIN_MENU_VIEW_RELATIVE_SIZE }
                PropertyChanges { target: mainFormID.propertySubMenuView; width: 0; opacity: 0 }
                PropertyChanges { target: mainFormID.propertyContentPagesView; width: mainFormID.propertyMainView.width * Constants.CONTENT_PAGES_VIEW_RELATIVE_SIZE; opacity: 1 }
            },
            State {
                name: Constants.MenuState.HOME
                PropertyChanges { target: mainFormID.propertyMainMenuView; width: mainFormID.propertyMainView.width }
                PropertyChanges { target: mainFormID.propertySubMenuView; width: 0; opacity: 0 }
                PropertyChanges { target: mainFormID.propertyContentPagesView; width: 0; opacity: 0 }
            },
            State {
                name: Constants.MenuState.NORMAL
                PropertyChanges { target: mainFormID.propertyMainMenuView; width: mainFormID.propertyMainView.width * Constants.MAIN_MENU_VIEW_RELATIVE_SIZE }
                PropertyChanges { target: mainFormID.propertySubMenuView; width: mainFormID.propertyMainView.width * Constants.SUB_MENU_VIEW_RELATIVE_SIZE; opacity: 1 }
                PropertyChanges { target: mainFormID.propertyContentPagesView; width: mainFormID.propertyMainView.width * Constants.CONTENT_PAGES_VIEW_RELATIVE_SIZE; opacity: 1 }
            },
            State {
                name: Constants.MenuState.EXPAND
                PropertyChanges { target: mainFormID.propertyMainMenuView; width: mainFormID.propertyMainView.width * Constants.MAIN_MENU_VIEW_RELATIVE_SIZE }
                PropertyChanges { target: mainFormID.propertySubMenuView; width: mainFormID.propertyMainView.width * Constants.SUB_MENU_EXPAND_VIEW_RELATIVE_SIZE; opacity: 1; color: Constants.COLOR_MAIN_YELLOW }
                PropertyChanges { target: mainFormID.propertySubMenuListView; opacity: 0 }
                PropertyChanges { target: mainFormID.propertyContentPagesView; width: mainFormID.propertyMainView.width * (Constants.CONTENT_PAGES_VIEW_RELATIVE_SIZE + Constants.SUB_MENU_VIEW_RELATIVE_SIZE - Constants.SUB_MENU_EXPAND_VIEW_RELATIVE_SIZE); opacity: 1 }
            }
        ]

        transitions: [
            Transition {
                from: Constants.MenuState.FIRST_RUN; to: Constants.MenuState.NORMAL
                ParallelAnimation {
                    NumberAnimation { target: mainFormID.propertySubMenuView; property: "opacity"; duration: mainFormID.opacityDuration }
                    NumberAnimation { targets: [mainFormID.propertyMainMenuView, mainFormID.propertySubMenuView]; property: "width"; easing.type: Easing.OutQuad; duration: mainFormID.moveDuration }
                }
            },
            Transition {
                from: Constants.MenuState.HOME; to: Constants.MenuState.NORMAL
                ParallelAnimation {
                    NumberAnimation { targets: [mainFormID.propertySubMenuView, mainFormID.propertyContentPagesView]; property: "opacity"; duration: mainFormID.opacityDuration }
                    NumberAnimation { targets: [mainFormID.propertyMainMenuView, mainFormID.propertySubMenuView, mainFormID.propertyContentPagesView]; property: "width"; easing.type: Easing.OutQuad; duration: mainFormID.moveDuration }
                }
            },
            Transition {
                from: Constants.MenuState.NORMAL; to: Constants.MenuState.HOME
                ParallelAnimation {
                    NumberAnimation { targets: [mainFormID.propertySubMenuView, mainFormID.propertyContentPagesView]; property: "opacity"; duration: mainFormID.opacityDuration }
                    NumberAnimation { targets: [mainFormID.propertyMainMenuView, mainFormID.propertySubMenuView]; property: "width"; easing.type: Easing.OutQuad; duration: mainFormID.moveDuration }
                }
            },
            Transition {
                from: Constants.MenuState.FIRST_RUN; to: Constants.MenuState.HOME
                ParallelAnimation {
                    NumberAnimation { targets: [mainFormID.propertySubMenuView, mainFormID.propertyContentPagesView]; property: "opacity"; duration: mainFormID.opacityDuration }
                    NumberAnimation { targets: [mainFormID.propertyMainMenuView, mainFormID.propertySubMenuView, mainFormID.propertyContentPagesView]; property: "width"; easing.type: Easing.OutQuad; duration: mainFormID.moveDuration }
                }
            },
            Transition {
                from: Constants.MenuState.EXPAND; to: Constants.MenuState.HOME
                SequentialAnimation {
                    ParallelAnimation {
                        NumberAnimation { targets: [mainFormID.propertySubMenuListView]; property: "opacity"; duration: mainFormID.opacityDuration }
                        ColorAnimation { target: mainFormID.propertySubMenuView; property: "color"; duration: mainFormID.opacityDuration }
                        NumberAnimation { target: mainFormID.propertyContentPagesView; property: "opacity"; duration: mainFormID.opacityDuration }
                        NumberAnimation { targets: [mainFormID.propertyMainMenuView, mainFormID.propertySubMenuView, mainFormID.propertyContentPagesView]; property: "width"; easing.type: Easing.OutQuad; duration: mainFormID.moveDuration }
                    }
                    ScriptAction { script: mainFormID.expandAnimationEnded() }
                }
            },
            Transition {
                from: Constants.MenuState.NORMAL; to: Constants.MenuState.EXPAND
                SequentialAnimation {
                    ParallelAnimation {
                        NumberAnimation { target: mainFormID.propertySubMenuListView; property: "opacity"; duration: mainFormID.opacityDuration }
                        ColorAnimation { target: mainFormID.propertySubMenuView; property: "color"; duration: mainFormID.opacityDuration }
                        NumberAnimation { targets: [mainFormID.propertyContentPagesView, mainFormID.propertySubMenuView]; property: "width"; easing.type: Easing.OutQuad; duration: mainFormID.moveDuration }
                    }
                    ScriptAction { script: mainFormID.expandAnimationEnded() }
                }
            },
            Transition {
                from: Constants.MenuState.EXPAND; to: Constants.MenuState.NORMAL
                SequentialAnimation {
                    ParallelAnimation {
                        NumberAnimation { target: mainFormID.propertySubMenuListView; property: "opacity"; duration: mainFormID.opacityDuration }
                        ColorAnimation { target: mainFormID.propertySubMenuView; property: "color"; duration: mainFormID.opacityDuration }
                        NumberAnimation { targets: [mainFormID.propertyContentPagesView, mainFormID.propertySubMenuView]; property: "width"; easing.type: Easing.OutQuad; duration: mainFormID.moveDuration }
                    }
                    ScriptAction { script: mainFormID.expandAnimationEnded() }
                }
            }
        ]

        property int opacityDuration: propertShowAnimation ? Constants.ANIMATION_CHANGE_OPACITY : 0
        property int moveDuration: propertShowAnimation ? Constants.ANIMATION_MOVE_VIEW : 0

        // The end of a transition that leaves or enters the expanded state.
        function expandAnimationEnded() {
            propertyPageLoader.propertyAnimationExtendedFinished = state === Constants.MenuState.EXPAND
        }
    }

    // Several readers hold a card: the user chooses one of them; Esc opens the choice again.
    Dialog {
        id: readerDialog
        objectName: "readerDialog"
        property bool chosen: false
        width: 400
        height: 250
        focus: true
        x: (mainWindow.width - width) / 2
        y: (mainWindow.height - height) / 2
        modal: true
        closePolicy: Popup.CloseOnEscape
        header: Label {
            objectName: "readerDialogTitle"
            text: qsTranslate("main", "STR_WARNING") + controler.autoTr
            padding: 24
            bottomPadding: 0
            font.pixelSize: Constants.SIZE_TEXT_MAIN_MENU
            font.family: lato.name
            color: Constants.COLOR_MAIN_BLUE
        }
        contentItem: ColumnLayout {
            spacing: Constants.SIZE_TEXT_V_SPACE
            Accessible.role: Accessible.AlertMessage
            Accessible.name: qsTranslate("main", "STR_WARNING") + controler.autoTr
            Label {
                objectName: "readerDialogText"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: qsTranslate("main", "STR_MULTIPLE_CARDS_DETECTED") + controler.autoTr
                font.pixelSize: Constants.SIZE_TEXT_LABEL
                font.family: lato.name
            }
            ComboBox {
                id: readerCombo
                objectName: "readerCombo"
                // The readers that hold a card: their names, and their indexes in the reader list.
                textRole: "name"
                Layout.fillWidth: true
                font.pixelSize: Constants.SIZE_TEXT_LABEL
                font.family: lato.name
                // The keyboard's place: the style marks it by a shade too faint to see.
                Rectangle {
                    anchors.fill: parent
                    visible: readerCombo.activeFocus
                    color: "transparent"
                    border.width: 2
                    border.color: Constants.COLOR_MAIN_BLUE
                }
            }
            Label {
                objectName: "readerDialogInfo"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: qsTranslate("main", "STR_CHANGE_READER_INFO") + controler.autoTr
                font.pixelSize: Constants.SIZE_TEXT_LABEL
                font.family: lato.name
            }
        }
        footer: Item {
            height: Constants.HEIGHT_BOTTOM_COMPONENT + 16
            Button {
                id: readerDialogOk
                objectName: "readerDialogOk"
                width: Constants.WIDTH_BUTTON
                height: Constants.HEIGHT_BOTTOM_COMPONENT
                anchors.horizontalCenter: parent.horizontalCenter
                text: "OK"
                font.family: lato.name
                highlighted: activeFocus
                onClicked: readerDialog.choose()
                Keys.onReturnPressed: readerDialog.choose()
                Keys.onEnterPressed: readerDialog.choose()
            }
        }
        function openChoice() {
            // Asked again while it shows (two pages' card work found the cards): the person's
            // choice in progress stays.
            if (visible)
                return
            readerCombo.model = gapi.getReadersWithCard()
            mainFormID.opacity = Constants.OPACITY_POPUP_FOCUS
            chosen = false
            open()
        }
        function choose() {
            var readers = readerCombo.model
            if (readerCombo.currentIndex >= 0 && readerCombo.currentIndex < readers.length)
                gapi.setReaderByUser(readers[readerCombo.currentIndex].index)
            chosen = true
            close()
            mainFormID.opacity = Constants.OPACITY_MAIN_FOCUS
            var url = mainFormID.propertyPageLoader.source
            mainFormID.propertyPageLoader.source = ""
            mainFormID.propertyPageLoader.source = url
        }
        onOpened: readerDialogOk.forceActiveFocus()
        onClosed: {
            if (!chosen)
                Qt.callLater(readerDialog.open)
        }
    }

    // The notes page holds text that was not saved: stay on it, or leave and lose the text.
    Dialog {
        id: dialogUnsavedNotes
        objectName: "dialogUnsavedNotes"
        property int propertyIndex: -1
        property string propertyUrl: ""
        property int propertyMenuPressed: -1
        width: 400
        height: 200
        focus: true
        x: (mainWindow.width - width) / 2
        y: (mainWindow.height - height) / 2
        modal: true
        closePolicy: Popup.CloseOnEscape
        header: Label {
            objectName: "dialogUnsavedNotesTitle"
            text: qsTranslate("PageCardNotes", "STR_UNSAVED_NOTES_TITLE") + controler.autoTr
            padding: 24
            bottomPadding: 0
            font.pixelSize: Constants.SIZE_TEXT_MAIN_MENU
            font.family: lato.name
            color: Constants.COLOR_MAIN_BLUE
        }
        contentItem: Label {
            id: unsavedNotesText
            objectName: "dialogUnsavedNotesText"
            wrapMode: Text.WordWrap
            text: qsTranslate("PageCardNotes", "STR_UNSAVED_NOTES_DESCRIPTION") + controler.autoTr
            font.pixelSize: Constants.SIZE_TEXT_LABEL
            font.family: lato.name
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        footer: Item {
            height: Constants.HEIGHT_BOTTOM_COMPONENT + 16
            Button {
                objectName: "dialogUnsavedNotesLeave"
                width: Constants.WIDTH_BUTTON
                height: Constants.HEIGHT_BOTTOM_COMPONENT
                anchors.left: parent.left
                anchors.leftMargin: 24
                text: qsTranslate("PageCardNotes", "STR_UNSAVED_NOTES_LEAVE") + controler.autoTr
                font.family: lato.name
                highlighted: activeFocus
                onClicked: dialogUnsavedNotes.accept()
                Keys.onReturnPressed: dialogUnsavedNotes.accept()
                Keys.onEnterPressed: dialogUnsavedNotes.accept()
            }
            Button {
                objectName: "dialogUnsavedNotesStay"
                width: Constants.WIDTH_BUTTON
                height: Constants.HEIGHT_BOTTOM_COMPONENT
                anchors.right: parent.right
                anchors.rightMargin: 24
                text: qsTranslate("PageCardNotes", "STR_UNSAVED_NOTES_STAY") + controler.autoTr
                font.family: lato.name
                highlighted: activeFocus
                onClicked: dialogUnsavedNotes.reject()
                Keys.onReturnPressed: dialogUnsavedNotes.reject()
                Keys.onEnterPressed: dialogUnsavedNotes.reject()
            }
        }
        onOpened: unsavedNotesText.forceActiveFocus()
        onClosed: mainFormID.opacity = Constants.OPACITY_MAIN_FOCUS
        // Staying is the dialog's cancel, which Escape gives too: the notes and their text stay.
        onRejected: {
            mainFormID.opacity = Constants.OPACITY_MAIN_FOCUS
            mainFormID.propertyPageLoader.forceActiveFocus()
        }
        // Leaving drops the text and goes on where the person was going.
        onAccepted: {
            var loader = mainFormID.propertyPageLoader
            loader.propertyBackupText = ""
            loader.propertyUnsavedNotes = false
            mainFormID.opacity = Constants.OPACITY_MAIN_FOCUS
            switch (propertyMenuPressed) {
            case Constants.MAIN_MENU_PRESSED:
                Functions.mainMenuPressed(propertyIndex)
                break
            case Constants.SUB_MENU_PRESSED:
                Functions.subMenuPressed(propertyIndex, propertyUrl)
                break
            case Constants.MAIN_BOTTOM_MENU_PRESSED:
                Functions.mainMenuBottomPressed(propertyIndex)
                break
            case Constants.HOME_ICON_PRESSED:
                Functions.goToHome()
                break
            case Constants.KEY_NAVIGATION_EXIT_NOTES:
                loader.propertyForceFocus = false
                loader.source = ""
                loader.source = propertyUrl
                mainFormID.propertySubMenuListView.forceActiveFocus()
                break
            }
        }
    }
}
