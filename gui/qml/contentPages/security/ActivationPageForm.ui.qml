import QtQuick 2.6
import QtQuick.Controls 2.1
import "../../scripts/Constants.js" as Constants
import "../../components"
import "ActivationTexts.js" as ActivationTexts

// One side of a new card's activation (authentication or signature): the PIN's state, the form
// that unblocks it with the activation PUK and sets it anew, then the certificate's status with its
// activation through the identity service plug-in.
Item {
    id: form
    anchors.fill: parent

    // "AUTHENTICATION" or "SIGNATURE": which PIN, certificate and help picture; the texts are those
    // of the page's translation context (ActivationTexts.js).
    property string side: "AUTHENTICATION"
    property string pageContext: "PageAuthenticationActivation"

    property alias propertyBusyIndicator: busyIndicator
    property alias propertyTextConnecting: loading.propertyTextConnecting
    property alias propertyTextBoxState: textBoxState
    property alias propertyActivationForm: activationForm
    property alias propertyTextPukTries: textPukTries
    property alias propertyTextFieldPuk: textFieldPuk
    property alias propertyTextFieldPin: textFieldPin
    property alias propertyTextFieldPinConfirm: textFieldPinConfirm
    property alias propertyTextPinsDontMatch: textPinsDontMatch
    property alias propertyButtonActivate: buttonActivate
    property alias propertyRectCertStatus: rectCertStatus
    property alias propertyTextBoxCertStatus: textBoxCertStatus
    property alias propertyCertActivationBox: certActivationBox
    property alias propertyButtonActivateCert: buttonActivateCert
    property alias propertyPluginNotice: pluginNotice
    property alias propertyPukHelp: pukHelp
    property bool propertyActivationEnabled: true
    // True while an unblock waits for the card.
    property bool propertyUnblocking: false
    property real opacityLoading: Constants.OPACITY_MAIN_FOCUS

    // The identity agency's site and the citizens' support address named by the plug-in notice.
    readonly property string agencySite: "https://www.hoxan.gov.tl"
    readonly property string supportMail: "apoio.titular@hoxan.gov.tl"

    readonly property bool pinsLongEnough: textFieldPin.length >= 4 && textFieldPinConfirm.length >= 4

    // The page's Tab chain goes round its controls.
    TabChainEnd {
        id: tabChainStart
        start: true
        otherEnd: tabChainEnd
    }

    BusyIndicator {
        id: busyIndicator
        objectName: "activationBusyIndicator"
        running: false
        // Hidden once stopped and faded: the style's indicator animates for as long as it is
        // visible, also at no opacity, and the window would draw without pause.
        visible: running || contentItem.opacity > 0
        anchors.centerIn: parent
        z: 1
    }
    Loading {
        id: loading
        anchors.topMargin: 2 * busyIndicator.height
        z: 1
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            width: parent.width
            spacing: Constants.SIZE_ROW_V_SPACE
            opacity: form.opacityLoading

            LabelTextBoxForm {
                id: textBoxState
                objectName: "activationStateBox"
                // Where the page puts the focus: the first stop of its Tab chain.
                activeFocusOnTab: true
                propertyDateText.text: ActivationTexts.text(form.pageContext, "state") + controler.autoTr
                propertyDateField.objectName: "activationState"
                propertyDateField.font.capitalization: Font.MixedCase
            }

            Column {
                id: activationForm
                objectName: "activationForm"
                visible: false
                width: parent.width
                spacing: Constants.SIZE_TEXT_V_SPACE

                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: ActivationTexts.text(form.pageContext, "formTitle") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_LABEL
                    font.bold: true
                    color: Constants.COLOR_TEXT_LABEL
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: ActivationTexts.text(form.pageContext, "formText") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    color: Constants.COLOR_TEXT_BODY
                }
                Text {
                    id: textPukTries
                    objectName: "activationPukTries"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    font.bold: true
                    color: Constants.COLOR_TEXT_BODY
                }
                Row {
                    spacing: Constants.SIZE_TEXT_V_SPACE
                    Text {
                        text: ActivationTexts.text(form.pageContext, "puk") + controler.autoTr
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_LABEL
                        color: Constants.COLOR_TEXT_LABEL
                    }
                    Rectangle {
                        id: pukHelp
                        objectName: "activationPukHelp"
                        width: Constants.SIZE_IMAGE_TOOLTIP
                        height: Constants.SIZE_IMAGE_TOOLTIP
                        radius: width / 2
                        color: Constants.COLOR_MAIN_BLUE
                        Text {
                            anchors.centerIn: parent
                            text: "?"
                            color: "white"
                            font.bold: true
                            font.pixelSize: Constants.SIZE_TEXT_LABEL
                        }
                        MouseArea {
                            id: pukHelpMouse
                            anchors.fill: parent
                            hoverEnabled: true
                        }
                        ToolTip {
                            objectName: "activationPukHelpTip"
                            visible: pukHelpMouse.containsMouse
                            delay: 500
                            x: (pukHelp.width - width) / 2
                            y: -height - Constants.SIZE_TEXT_V_SPACE
                            contentItem: Image {
                                source: "qrc:/images/" + (form.side === "AUTHENTICATION" ? "authActivate.png" : "signActivate.png")
                                fillMode: Image.PreserveAspectFit
                            }
                        }
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: ActivationTexts.text(form.pageContext, "pukDescription") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_LABEL
                    color: Constants.COLOR_TEXT_BODY
                }
                TextField {
                    id: textFieldPuk
                    objectName: "activationPuk"
                    width: parent.width
                    enabled: form.propertyActivationEnabled
                    maximumLength: 8
                    validator: RegExpValidator { regExp: /[0-9]+/ }
                    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                }
                Text {
                    text: ActivationTexts.text(form.pageContext, "newPin") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_LABEL
                    color: Constants.COLOR_TEXT_LABEL
                }
                TextField {
                    id: textFieldPin
                    objectName: "activationNewPin"
                    width: parent.width
                    enabled: form.propertyActivationEnabled
                    echoMode: TextInput.Password
                    maximumLength: 8
                    validator: RegExpValidator { regExp: /[0-9]+/ }
                    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                }
                Text {
                    text: ActivationTexts.text(form.pageContext, "newPinConfirm") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_LABEL
                    color: Constants.COLOR_TEXT_LABEL
                }
                TextField {
                    id: textFieldPinConfirm
                    objectName: "activationNewPinConfirm"
                    width: parent.width
                    enabled: form.propertyActivationEnabled
                    echoMode: TextInput.Password
                    maximumLength: 8
                    validator: RegExpValidator { regExp: /[0-9]+/ }
                    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                }
                Text {
                    id: textPinsDontMatch
                    objectName: "activationPinsDontMatch"
                    visible: form.pinsLongEnough && textFieldPin.text !== textFieldPinConfirm.text
                    text: ActivationTexts.text(form.pageContext, "pinsDontMatch") + controler.autoTr
                    font.family: lato.name
                    font.pixelSize: Constants.SIZE_TEXT_FIELD
                    color: "red"
                }
                Button {
                    id: buttonActivate
                    objectName: "activationButton"
                    width: 2 * Constants.WIDTH_BUTTON
                    height: Constants.HEIGHT_BOTTOM_COMPONENT
                    // Relabelled with the blocked text while the activation PUK has no tries left.
                    text: ActivationTexts.text(form.pageContext,
                                               form.propertyActivationEnabled ? "activationButton" : "blocked")
                          + controler.autoTr
                    font.family: lato.name
                    highlighted: activeFocus
                    // No click while an unblock waits for the card: a second one would give the code again.
                    enabled: textFieldPin.length >= 4 && textFieldPuk.length === 8
                             && textFieldPin.text === textFieldPinConfirm.text && form.propertyActivationEnabled
                             && !form.propertyUnblocking
                }
            }

            Column {
                id: rectCertStatus
                objectName: "activationCertStatusArea"
                visible: false
                width: parent.width
                spacing: Constants.SIZE_ROW_V_SPACE
                LabelTextBoxForm {
                    id: textBoxCertStatus
                    propertyDateText.text: ActivationTexts.text(form.pageContext, "certLabel") + controler.autoTr
                    propertyDateField.objectName: "activationCertStatus"
                    propertyDateField.font.capitalization: Font.MixedCase
                }
                Column {
                    id: certActivationBox
                    objectName: "activationCertBox"
                    visible: false
                    width: parent.width
                    spacing: Constants.SIZE_TEXT_V_SPACE
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: ActivationTexts.text(form.pageContext, "certDescription") + controler.autoTr
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_FIELD
                        color: Constants.COLOR_TEXT_BODY
                    }
                    Button {
                        id: buttonActivateCert
                        objectName: "activationCertButton"
                        width: Constants.WIDTH_BUTTON
                        height: Constants.HEIGHT_BOTTOM_COMPONENT
                        text: ActivationTexts.text(form.pageContext, "activateCert") + controler.autoTr
                        font.family: lato.name
                        highlighted: activeFocus
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: ActivationTexts.text(form.pageContext, "activationDelay") + controler.autoTr
                        font.family: lato.name
                        font.pixelSize: Constants.SIZE_TEXT_LABEL
                        color: Constants.COLOR_TEXT_BODY
                    }
                }
            }

            Column {
                id: pluginNotice
                objectName: "activationPluginNotice"
                visible: false
                width: parent.width
                spacing: Constants.SIZE_TEXT_V_SPACE
                Link {
                    objectName: "activationPluginErrorLink"
                    width: parent.width
                    height: implicitHeight
                    propertyText.objectName: "activationPluginError"
                    propertyText.text: qsTranslate("PageAuthenticationActivation", "STR_ZQ_PLUGIN_ERROR") + controler.autoTr
                                       + " <a href=\"" + form.agencySite + "\">" + form.agencySite + "</a>"
                    propertyLinkUrl: form.agencySite
                }
                Link {
                    objectName: "activationPluginSupportLink"
                    width: parent.width
                    height: implicitHeight
                    propertyText.objectName: "activationPluginSupport"
                    propertyText.text: qsTranslate("PageAuthenticationActivation", "STR_ZQ_PLUGIN_SUPPORT") + controler.autoTr
                                       + " <a href=\"mailto:" + form.supportMail + "\">" + form.supportMail + "</a>"
                    propertyLinkUrl: "mailto:" + form.supportMail
                }
            }
        }
    }

    TabChainEnd {
        id: tabChainEnd
        otherEnd: tabChainStart
    }
}
