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
</TS>
