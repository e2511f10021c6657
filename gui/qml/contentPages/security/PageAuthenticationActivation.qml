import QtQuick 2.6

// Activation of the card's authentication side: its PIN, then its certificate.
ActivationPage {
    objectName: "PageAuthenticationActivation"
    side: "AUTHENTICATION"
    pageContext: "PageAuthenticationActivation"
}
