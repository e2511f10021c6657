// The texts of the two activation pages by role. Each page has its own keys in its own context,
// written out in full here so that the build's translation check sees every one of them.
.pragma library

var keys = {
    "PageAuthenticationActivation": {
        "state": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_AUTHENTICATION_STATE"),
        "active": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_AUTHENTICATION_ACTIVE"),
        "blocked": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_AUTHENTICATION_BLOCKED"),
        "formTitle": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_ACTIVATION_TITLE_TEXT"),
        "formText": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_ACTIVATION_TEXT"),
        "puk": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_ACTIVATION_PUK"),
        "pukDescription": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_PUK_DESC"),
        "newPin": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_NEW_AUTHENTICATION_PIN"),
        "newPinConfirm": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_NEW_AUTHENTICATION_CONFIRM_PIN"),
        "pinsDontMatch": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_PINS_DONT_MATCH"),
        "activationButton": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_ACTIVATION_BUTTON"),
        "pinActivationTitle": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_AUTHENTICATION_ACTIVATION_TITLE"),
        "pinActivationSuccess": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_AUTHENTICATION_ACTIVATION_SUCCESS"),
        "pinActivationError": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_AUTHENTICATION_ACTIVATION_ERROR"),
        "certLabel": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_AUTH_CERT_LABEL"),
        "certDescription": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_AUTH_CERT_DESCRIPTION"),
        "activateCert": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_ACTIVATE"),
        "activationDelay": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_ACTIVATION_DELAY"),
        "certActivationTitle": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_AUTH_CERT_ACTIVATION_TITLE"),
        "certActivationSuccess": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_AUTH_CERT_ACTIVATION_SUCCESS"),
        "certActivationError": QT_TRANSLATE_NOOP("PageAuthenticationActivation", "STR_AUTH_CERT_ACTIVATION_ERROR")
    },
    "PageSignatureActivation": {
        "state": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_SIGNATURE_STATE"),
        "active": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_SIGNATURE_ACTIVE"),
        "blocked": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_SIGNATURE_BLOCKED"),
        "formTitle": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_ACTIVATION_TITLE_TEXT"),
        "formText": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_ACTIVATION_TEXT"),
        "puk": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_ACTIVATION_PUK"),
        "pukDescription": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_PUK_DESC"),
        "newPin": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_NEW_SIGNATURE_PIN"),
        "newPinConfirm": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_NEW_SIGNATURE_CONFIRM_PIN"),
        "pinsDontMatch": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_PINS_DONT_MATCH"),
        "activationButton": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_ACTIVATION_BUTTON"),
        "pinActivationTitle": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_SIGNATURE_ACTIVATION_TITLE"),
        "pinActivationSuccess": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_SIGNATURE_ACTIVATION_SUCCESS"),
        "pinActivationError": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_SIGNATURE_ACTIVATION_ERROR"),
        "certLabel": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_SIGN_CERT_LABEL"),
        "certDescription": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_SIGN_CERT_DESCRIPTION"),
        "activateCert": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_ACTIVATE"),
        "activationDelay": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_ACTIVATION_DELAY"),
        "certActivationTitle": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_SIGN_CERT_ACTIVATION_TITLE"),
        "certActivationSuccess": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_SIGN_CERT_ACTIVATION_SUCCESS"),
        "certActivationError": QT_TRANSLATE_NOOP("PageSignatureActivation", "STR_SIGN_CERT_ACTIVATION_ERROR")
    }
}

// The translated text of a role on the page of that context.
function text(pageContext, role) {
    return qsTranslate(pageContext, keys[pageContext][role])
}
