import QtQuick 2.6

// Activation of the card's signature side: its PIN, then its certificate.
ActivationPage {
    objectName: "PageSignatureActivation"
    side: "SIGNATURE"
    pageContext: "PageSignatureActivation"
}
