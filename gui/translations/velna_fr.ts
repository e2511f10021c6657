<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>MainMenuModel</name>
    <message>
        <source>STR_MENU_SIGN_CARD</source>
        <translation>Carte</translation>
    </message>
    <message>
        <source>STR_MENU_IDENTITY</source>
        <translation>Identité</translation>
    </message>
    <message>
        <source>STR_MENU_OTHER_DATA</source>
        <translation>Autres données</translation>
    </message>
    <message>
        <source>STR_MENU_ADDRESS</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>STR_MENU_NOTES</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>STR_MENU_NOTES_PRIVATE</source>
        <translation>Notes privées</translation>
    </message>
    <message>
        <source>STR_MENU_ONLINE_SERVICES</source>
        <translation>Services en ligne</translation>
    </message>
    <message>
        <source>STR_MENU_ONLINE_DATA</source>
        <translation>Attributs en ligne</translation>
    </message>
    <message>
        <source>STR_MENU_CHANGE_ADDRESS</source>
        <translation>Changement d'adresse</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN</source>
        <translation>Signature</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN_HELP</source>
        <translation>Comment signer</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN_SIMPLE</source>
        <translation>Signature simple</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN_ADVANCE</source>
        <translation>Signature avancée</translation>
    </message>
    <message>
        <source>STR_MENU_SECURITY</source>
        <translation>Sécurité</translation>
    </message>
    <message>
        <source>STR_MENU_CERTIFICATES</source>
        <translation>Certificats</translation>
    </message>
    <message>
        <source>STR_MENU_PIN_CODES</source>
        <translation>Codes PIN</translation>
    </message>
    <message>
        <source>STR_MENU_ACTIVATE_AUTH</source>
        <translation>Activer l'authentification</translation>
    </message>
    <message>
        <source>STR_MENU_ACTIVATE_SIGN</source>
        <translation>Activer la signature</translation>
    </message>
</context>
<context>
    <name>MainMenuBottomModel</name>
    <message>
        <source>STR_MENU_DEFINITIONS</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>STR_MENU_CUSTOM_SIGN</source>
        <translation>Image de signature</translation>
    </message>
    <message>
        <source>STR_MENU_APP_SETTINGS</source>
        <translation>Application</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN_SETTINGS</source>
        <translation>Réglages de signature</translation>
    </message>
    <message>
        <source>STR_MENU_APP_DATA</source>
        <translation>Données de l'application</translation>
    </message>
    <message>
        <source>STR_MENU_HELP</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>STR_MENU_DOCUMENTATION</source>
        <translation>Documentation</translation>
    </message>
    <message>
        <source>STR_MENU_ABOUT</source>
        <translation>À propos</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>STR_HOXAN_EXCLUSIVE</source>
        <translation>À l'usage exclusif du titulaire de la carte</translation>
    </message>
    <message>
        <source>STR_RUN_MODE</source>
        <translation>Mode test</translation>
    </message>
    <message>
        <source>STR_RUN_DEBUG_MODE</source>
        <translation>Mode débogage</translation>
    </message>
    <message>
        <source>STR_WARNING</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>STR_MULTIPLE_CARDS_DETECTED</source>
        <translation>Des cartes se trouvent dans plusieurs lecteurs. Choisissez le lecteur à utiliser :</translation>
    </message>
    <message>
        <source>STR_CHANGE_READER_INFO</source>
        <translation>Vous pourrez changer de lecteur plus tard dans les réglages.</translation>
    </message>
</context>
<context>
    <name>PageHelpAbout</name>
    <message>
        <source>STR_HELP_APP_VERSION</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>PageCardNotes</name>
    <message>
        <source>STR_UNSAVED_NOTES_TITLE</source>
        <translation>Notes non enregistrées</translation>
    </message>
    <message>
        <source>STR_UNSAVED_NOTES_DESCRIPTION</source>
        <translation>Les notes ont changé sans être écrites sur la carte. Quitter cette page annule les modifications.</translation>
    </message>
    <message>
        <source>STR_UNSAVED_NOTES_LEAVE</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>STR_UNSAVED_NOTES_STAY</source>
        <translation>Rester</translation>
    </message>
</context>
<context>
    <name>Popup Card</name>
    <message>
        <source>STR_SHOW_WINDOWS</source>
        <translation>Fenêtre de message :</translation>
    </message>
    <message>
        <source>STR_POPUP_ERROR</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>STR_GENERIC_ERROR_MSG</source>
        <translation>L'opération a échoué sur une erreur inattendue.</translation>
    </message>
    <message>
        <source>STR_ERROR_CODE</source>
        <translation>Code d'erreur : </translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_IMPORT_ERROR_MSG</source>
        <translation>Les certificats de la carte n'ont pas pu être enregistrés sur cet ordinateur.</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_REMOVE_ERROR_MSG</source>
        <translation>Les certificats de la carte n'ont pas pu être retirés de cet ordinateur.</translation>
    </message>
    <message>
        <source>STR_POPUP_NO_CARD_READER</source>
        <translation>Aucun lecteur de cartes trouvé. Branchez un lecteur et réessayez.</translation>
    </message>
    <message>
        <source>STR_POPUP_NO_CARD</source>
        <translation>Aucune carte dans le lecteur. Insérez votre carte.</translation>
    </message>
    <message>
        <source>STR_SOD_VALIDATION_ERROR</source>
        <translation>Les données de la carte n'ont pas pu être vérifiées par son objet de sécurité.</translation>
    </message>
    <message>
        <source>STR_POPUP_PIN_CANCELED</source>
        <translation>La saisie du PIN a été annulée.</translation>
    </message>
    <message>
        <source>STR_POPUP_PIN_TIMEOUT</source>
        <translation>Le délai de saisie du PIN est dépassé.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_PIN_BLOCKED</source>
        <translation>Le PIN est bloqué.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_ACCESS_ERROR</source>
        <translation>La carte n'a pas pu être lue.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_READ</source>
        <translation>Lecture de la carte</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_REMOVED</source>
        <translation>La carte a été retirée du lecteur.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_CHANGED</source>
        <translation>La carte du lecteur a changé. Nouvelle lecture.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_READ_UNKNOWN</source>
        <translation>Un événement inconnu concerne la carte du lecteur.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_REMAIN</source>
        <translation>Restant :</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_TRIES</source>
        <translation>essais</translation>
    </message>
</context>
<context>
    <name>GAPI</name>
    <message>
        <source>STR_EMPTY_FIELD</source>
        <translation>Champ vide</translation>
    </message>
    <message>
        <source>STR_DOCUMENT_NUMBER_SHORT</source>
        <translation>N° doc.</translation>
    </message>
</context>
<context>
    <name>PageHOXANAttributes</name>
    <message>
        <source>STR_LOADING_TEXT</source>
        <translation>Connexion...</translation>
    </message>
</context>
<context>
    <name>PageDefinitionsSignature</name>
    <message>
        <source>STR_CUSTOM_SIGN_BY</source>
        <translation>Signé par</translation>
    </message>
</context>
<context>
    <name>Functions</name>
    <message>
        <source>STR_STATUS_UNKNOWN</source>
        <translation>Inconnu</translation>
    </message>
    <message>
        <source>STR_STATUS_REVOKED</source>
        <translation>Révoqué</translation>
    </message>
    <message>
        <source>STR_STATUS_SUSPENDED</source>
        <translation>Suspendu</translation>
    </message>
    <message>
        <source>STR_STATUS_NETWORK_ERROR</source>
        <translation>Erreur réseau</translation>
    </message>
    <message>
        <source>STR_STATUS_ISSUER</source>
        <translation>Émetteur inconnu</translation>
    </message>
    <message>
        <source>STR_STATUS_ERROR</source>
        <translation>Erreur de validation</translation>
    </message>
    <message>
        <source>STR_STATUS_VALID</source>
        <translation>Valide</translation>
    </message>
    <message>
        <source>STR_STATUS_EXPIRED</source>
        <translation>Expiré</translation>
    </message>
</context>
<context>
    <name>PageSecurityCertificates</name>
    <message>
        <source>STR_CERTIFICATES_SELECT</source>
        <translation>Choisissez un certificat pour voir ses détails</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_ENTITY</source>
        <translation>Entité</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_ENTITY_ISSUER</source>
        <translation>Entité émettrice</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_VALID_FROM</source>
        <translation>Valide à partir du</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_VALID_UNTIL</source>
        <translation>Valide jusqu'au</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_KEY_SIZE</source>
        <translation>Taille de la clé</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_STATE</source>
        <translation>État</translation>
    </message>
    <message>
        <source>STR_CERT_LABEL_AUTH</source>
        <translation>Authentification</translation>
    </message>
    <message>
        <source>STR_CERT_LABEL_SIGN</source>
        <translation>Signature</translation>
    </message>
    <message>
        <source>STR_CERT_CHAIN_ERROR</source>
        <translation>La chaîne de certificats de la carte n'a pas pu être lue.</translation>
    </message>
</context>
<context>
    <name>Popup PIN</name>
    <message>
        <source>STR_PIN_AUTH</source>
        <translation>PIN d'authentification</translation>
    </message>
    <message>
        <source>STR_PIN_SIGN</source>
        <translation>PIN de signature</translation>
    </message>
    <message>
        <source>STR_PIN_AUTH_TEXT</source>
        <translation>Le PIN d'authentification prouve votre identité auprès des services et sites en ligne.</translation>
    </message>
    <message>
        <source>STR_PIN_SIGN_TEXT</source>
        <translation>Le PIN de signature signe des documents avec votre signature électronique qualifiée.</translation>
    </message>
    <message>
        <source>STR_PIN_TEST</source>
        <translation>Vérifier le PIN</translation>
    </message>
    <message>
        <source>STR_PIN_MODIFY</source>
        <translation>Changer le PIN</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_PIN_VERIFY</source>
        <translation>Vérification du PIN</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_PIN_SUCESS</source>
        <translation>Le PIN est correct.</translation>
    </message>
    <message>
        <source>STR_PIN_MODIFY_SUCESS</source>
        <translation>Le PIN a été changé.</translation>
    </message>
</context>
<context>
    <name>PageAuthenticationActivation</name>
    <message>
        <source>STR_AUTHENTICATION_STATE</source>
        <translation>État du PIN d'authentification</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_BLOCKED</source>
        <translation>Bloqué</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_ACTIVE</source>
        <translation>Actif</translation>
    </message>
    <message>
        <source>STR_NEW_AUTHENTICATION_PIN</source>
        <translation>Nouveau PIN d'authentification</translation>
    </message>
    <message>
        <source>STR_NEW_AUTHENTICATION_CONFIRM_PIN</source>
        <translation>Confirmez le nouveau PIN d'authentification</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_ACTIVATION_TITLE</source>
        <translation>Activation du PIN d'authentification</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_ACTIVATION_SUCCESS</source>
        <translation>Le PIN d'authentification est actif.</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_ACTIVATION_ERROR</source>
        <translation>Le code d'activation est erroné.</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_LABEL</source>
        <translation>Certificat d'authentification</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_DESCRIPTION</source>
        <translation>Le certificat d'authentification est suspendu. Activez-le pour l'utiliser.</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_ACTIVATION_TITLE</source>
        <translation>Certificat d'authentification</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_ACTIVATION_SUCCESS</source>
        <translation>Le certificat d'authentification a été activé.</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_ACTIVATION_ERROR</source>
        <translation>Échec de l'activation du certificat d'authentification</translation>
    </message>
    <message>
        <source>STR_ZQ_PLUGIN_ERROR</source>
        <translation>Le module du service d'identité n'est pas installé. Les certificats s'activent sur</translation>
    </message>
    <message>
        <source>STR_ZQ_PLUGIN_SUPPORT</source>
        <translation>Assistance aux citoyens :</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_TITLE_TEXT</source>
        <translation>Activer le PIN</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_TEXT</source>
        <translation>Saisissez le code d'activation de la lettre reçue avec votre carte, puis choisissez le nouveau PIN (4 à 8 chiffres).</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_PUK</source>
        <translation>Code d'activation</translation>
    </message>
    <message>
        <source>STR_PUK_DESC</source>
        <translation>Les 8 chiffres imprimés sur la lettre de votre carte.</translation>
    </message>
    <message>
        <source>STR_PINS_DONT_MATCH</source>
        <translation>Les PIN ne correspondent pas.</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_BUTTON</source>
        <translation>Activer</translation>
    </message>
    <message>
        <source>STR_ACTIVATE</source>
        <translation>Activer</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_DELAY</source>
        <translation>L'activation peut prendre quelques minutes.</translation>
    </message>
</context>
<context>
    <name>PageSignatureActivation</name>
    <message>
        <source>STR_SIGNATURE_STATE</source>
        <translation>État du PIN de signature</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_BLOCKED</source>
        <translation>Bloqué</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_ACTIVE</source>
        <translation>Actif</translation>
    </message>
    <message>
        <source>STR_NEW_SIGNATURE_PIN</source>
        <translation>Nouveau PIN de signature</translation>
    </message>
    <message>
        <source>STR_NEW_SIGNATURE_CONFIRM_PIN</source>
        <translation>Confirmez le nouveau PIN de signature</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_ACTIVATION_TITLE</source>
        <translation>Activation du PIN de signature</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_ACTIVATION_SUCCESS</source>
        <translation>Le PIN de signature est actif.</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_ACTIVATION_ERROR</source>
        <translation>Le code d'activation est erroné.</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_LABEL</source>
        <translation>Certificat de signature</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_DESCRIPTION</source>
        <translation>Le certificat de signature est suspendu. Activez-le pour l'utiliser.</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_ACTIVATION_TITLE</source>
        <translation>Certificat de signature</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_ACTIVATION_SUCCESS</source>
        <translation>Le certificat de signature a été activé.</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_ACTIVATION_ERROR</source>
        <translation>Échec de l'activation du certificat de signature</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_TITLE_TEXT</source>
        <translation>Activer le PIN</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_TEXT</source>
        <translation>Saisissez le code d'activation de la lettre reçue avec votre carte, puis choisissez le nouveau PIN (4 à 8 chiffres).</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_PUK</source>
        <translation>Code d'activation</translation>
    </message>
    <message>
        <source>STR_PUK_DESC</source>
        <translation>Les 8 chiffres imprimés sur la lettre de votre carte.</translation>
    </message>
    <message>
        <source>STR_PINS_DONT_MATCH</source>
        <translation>Les PIN ne correspondent pas.</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_BUTTON</source>
        <translation>Activer</translation>
    </message>
    <message>
        <source>STR_ACTIVATE</source>
        <translation>Activer</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_DELAY</source>
        <translation>L'activation peut prendre quelques minutes.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_WRONG_CERT_ERROR</source>
        <translation>Le certificat choisi n'est pas celui de la carte.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_PLUGIN_ERROR</source>
        <translation>Le module du service d'identité a échoué.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_INTERNET_ERROR</source>
        <translation>Pas de connexion à Internet.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_SERVER_ERROR</source>
        <translation>Le service d'activation n'a pas répondu correctement.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_USER_CANCELED_ERROR</source>
        <translation>L'activation a été annulée.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_COMM_ERROR</source>
        <translation>La carte n'a pas pu être jointe.</translation>
    </message>
    <message>
        <source>STR_AUTH_PIN_BLOCKED</source>
        <translation>Le PIN d'authentification est bloqué.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_ERROR</source>
        <translation>Le certificat n'a pas pu être activé.</translation>
    </message>
</context>
</TS>
