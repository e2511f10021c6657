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
    <message>
        <source>STR_HELP_TITLE</source>
        <translation>L'application de la carte d'identité de Torlanda : lisez votre carte, signez des documents, gérez ses codes PIN et ses certificats, et utilisez les services en ligne de l'agence d'identité.</translation>
    </message>
    <message>
        <source>STR_HELP_APP_REVISION</source>
        <translation>Révision</translation>
    </message>
    <message>
        <source>STR_HELP_LINK</source>
        <translation>Plus d'informations</translation>
    </message>
    <message>
        <source>STR_HELP_QV_SELECT</source>
        <translation>Le site de l'agence d'identité</translation>
    </message>
    <message>
        <source>STR_HELP_DEV_BY</source>
        <translation>Développé pour</translation>
    </message>
    <message>
        <source>STR_HELP_DEV_AGENCY</source>
        <translation>L'agence d'identité de Torlanda</translation>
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
    <message>
        <source>STR_NOTES_PAGE</source>
        <translation>Notes publiques</translation>
    </message>
    <message>
        <source>STR_NOTES_DESCRIPTION_PAGE</source>
        <translation>Notes lisibles par toute personne ayant la carte. Leur écriture demande le PIN d'authentification.</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_SIZE</source>
        <translation>Espace utilisé</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_SAVE</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_WARNING</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_MAX_SIZE</source>
        <translation>Les notes ont atteint la taille que la carte peut contenir.</translation>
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
        <source>STR_POPUP_PIN_CONFIRMATION_DIFFERS</source>
        <translation>Le nouveau PIN et sa confirmation sont différents.</translation>
    </message>
    <message>
        <source>STR_POPUP_PIN_WRONG_LENGTH</source>
        <translation>Le PIN saisi a trop peu ou trop de chiffres.</translation>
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
        <source>STR_POPUP_CARD_REFUSED</source>
        <translation>La carte a refusé l&apos;opération.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_CHANGED</source>
        <translation>La carte du lecteur a changé. Nouvelle lecture.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_READ_UNKNOWN</source>
        <translation>Un événement inconnu concerne la carte du lecteur.</translation>
    </message>
    <message numerus="yes">
        <source>STR_POPUP_CARD_REMAIN</source>
        <translation>
            <numerusform>Il reste</numerusform>
            <numerusform>Il reste</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_POPUP_CARD_TRIES</source>
        <translation>
            <numerusform>essai</numerusform>
            <numerusform>essais</numerusform>
        </translation>
    </message>
    <message>
        <source>STR_POPUP_RESTART_APP</source>
        <translation>La modification prendra effet au prochain démarrage de l'application.</translation>
    </message>
    <message>
        <source>STR_POPUP_DEBUG_MODE</source>
        <translation>Mode de débogage</translation>
    </message>
    <message>
        <source>STR_POPUP_WIN_DEBUG_FILE_ERROR</source>
        <translation>Le mode de débogage a été désactivé, mais le fichier de débogage %1 n'a pas pu être supprimé. Supprimez-le vous-même.</translation>
    </message>
    <message>
        <source>STR_POPUP_ACCEL_GRAPHICS</source>
        <translation>Accélération graphique</translation>
    </message>
    <message>
        <source>STR_POPUP_REGISTER_CERTIFICATE</source>
        <translation>Enregistrement des certificats</translation>
    </message>
    <message>
        <source>STR_POPUP_REMOVE_CERTIFICATE</source>
        <translation>Retrait des certificats</translation>
    </message>
</context>
<context>
    <name>GAPI</name>
    <message>
        <source>STR_POPUP_SUCESS</source>
        <translation>Succès</translation>
    </message>
    <message>
        <source>STR_PERSONAL_NOTES_SUCESS</source>
        <translation>Les notes ont été écrites sur la carte.</translation>
    </message>
    <message>
        <source>STR_POPUP_ERROR</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>STR_PERSONAL_NOTES_ERROR</source>
        <translation>Les notes n'ont pas pu être écrites sur la carte.</translation>
    </message>
    <message>
        <source>STR_EMPTY_FIELD</source>
        <translation>Champ vide</translation>
    </message>
    <message>
        <source>STR_DOCUMENT_NUMBER_SHORT</source>
        <translation>N° doc.</translation>
    </message>
    <message>
        <source>STR_GIVEN_NAME</source>
        <translation>Prénom(s)</translation>
    </message>
    <message>
        <source>STR_SURNAME</source>
        <translation>Nom(s)</translation>
    </message>
    <message>
        <source>STR_GENDER</source>
        <translation>Sexe</translation>
    </message>
    <message>
        <source>STR_HEIGHT</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>STR_NATIONALITY</source>
        <translation>Nationalité</translation>
    </message>
    <message>
        <source>STR_DATE_OF_BIRTH</source>
        <translation>Date de naissance</translation>
    </message>
    <message>
        <source>STR_DOCUMENT_NUMBER</source>
        <translation>N° du document</translation>
    </message>
    <message>
        <source>STR_VALIDITY_DATE</source>
        <translation>Date d'expiration</translation>
    </message>
    <message>
        <source>STR_COUNTRY</source>
        <translation>Pays</translation>
    </message>
    <message>
        <source>STR_PLACE_OF_BIRTH</source>
        <translation>Lieu de naissance</translation>
    </message>
    <message>
        <source>STR_AFFILIATION</source>
        <translation>Filiation</translation>
    </message>
    <message>
        <source>STR_NOTES</source>
        <translation>Mentions</translation>
    </message>
    <message>
        <source>STR_PHOTO</source>
        <translation>Photo du titulaire</translation>
    </message>
    <message>
        <source>STR_EXPORT_PHOTO</source>
        <translation>Exporter la photo</translation>
    </message>
    <message>
        <source>STR_EXPORT_PHOTO_CLOSE</source>
        <translation>Fermer l'export de la photo</translation>
    </message>
    <message>
        <source>STR_EXPORT_AS</source>
        <translation>Exporter en</translation>
    </message>
    <message>
        <source>STR_SAVE_PHOTO_ERROR</source>
        <translation>La photo n'a pas pu être enregistrée. Vérifiez que le dossier existe et qu'il est accessible en écriture.</translation>
    </message>
    <message>
        <source>STR_TITLE_TYPE</source>
        <translation>Type de titre</translation>
    </message>
    <message>
        <source>STR_CARD_VERSION</source>
        <translation>Version de la carte</translation>
    </message>
    <message>
        <source>STR_DELIVERY_DATE</source>
        <translation>Date de délivrance</translation>
    </message>
    <message>
        <source>STR_DELIVERY_ENTITY</source>
        <translation>Autorité de délivrance</translation>
    </message>
    <message>
        <source>STR_DOCUMENT_TYPE</source>
        <translation>Type de document</translation>
    </message>
    <message>
        <source>STR_DELIVERY_LOCATION</source>
        <translation>Lieu de la demande</translation>
    </message>
    <message>
        <source>STR_CARD_NUMBER</source>
        <translation>Numéro de la carte</translation>
    </message>
</context>
<context>
    <name>PageHOXANAttributes</name>
    <message>
        <source>STR_LOADING_TEXT</source>
        <translation>Connexion...</translation>
    </message>
    <message>
        <source>STR_LOAD_ATTRIBUTES_TILE</source>
        <translation>Attributs du titulaire</translation>
    </message>
    <message>
        <source>STR_LOAD_ATTRIBUTES_DESCRIPTION</source>
        <translation>L'agence d'identité détient des attributs du titulaire, comme ses qualifications professionnelles. L'application peut les lui demander avec votre carte.</translation>
    </message>
    <message>
        <source>STR_LOAD_ATTRIBUTES_DESCRIPTION2</source>
        <translation>Demander vos attributs à l'agence</translation>
    </message>
    <message>
        <source>STR_LOAD_ATTRIBUTES_BUTTON</source>
        <translation>Charger les attributs</translation>
    </message>
    <message>
        <source>STR_HOXAN_WEBSERVICE_ERROR</source>
        <translation>Service des attributs</translation>
    </message>
    <message>
        <source>STR_PLUGIN_ERROR</source>
        <translation>Le module des services d'identité n'a pas pu être utilisé.</translation>
    </message>
    <message>
        <source>STR_INTERNET_ERROR</source>
        <translation>Le service des attributs est injoignable. Vérifiez votre connexion Internet.</translation>
    </message>
    <message>
        <source>STR_INTERNET_ERROR_PROXY</source>
        <translation>Le service des attributs n'a pas pu être joint via le serveur proxy %1.</translation>
    </message>
    <message>
        <source>STR_INTERNET_ERROR_PAC_PROXY</source>
        <translation>Le service des attributs n'a pas pu être joint via le serveur proxy %1 désigné par le fichier PAC.</translation>
    </message>
    <message>
        <source>STR_PROXY_REFUSED</source>
        <translation>Le serveur proxy %1 a refusé la connexion au service des attributs (statut HTTP %2).</translation>
    </message>
    <message>
        <source>STR_PAC_PROXY_REFUSED</source>
        <translation>Le serveur proxy %1 désigné par le fichier PAC a refusé la connexion au service des attributs (statut HTTP %2).</translation>
    </message>
    <message>
        <source>STR_PROXY_ASKS_FOR_PASSWORD</source>
        <translation>Il demande un nom d&apos;utilisateur et un mot de passe (voir les Réglages).</translation>
    </message>
    <message>
        <source>STR_PAC_PROXY_UNUSABLE</source>
        <translation>Le fichier PAC désigne un serveur proxy inutilisable (le journal le nomme).</translation>
    </message>
    <message>
        <source>STR_NO_CLIENT_CREDENTIAL</source>
        <translation>Le service des attributs n'est pas configuré sur cet ordinateur : son identifiant client (le réglage hoxan_client_credential) manque. Demandez à votre administrateur de le définir.</translation>
    </message>
    <message>
        <source>STR_HOXAN_WS_SERVER_ERROR</source>
        <translation>Le service des attributs n'a pas répondu comme prévu.</translation>
    </message>
    <message>
        <source>STR_HOXAN_WS_HTTP_ERROR</source>
        <translation>Le service des attributs a refusé la demande (statut HTTP %1).</translation>
    </message>
    <message>
        <source>STR_HOXAN_WS_HTTP_ERROR_TEXT</source>
        <translation>Le service des attributs a refusé la demande (statut HTTP %1) : %2</translation>
    </message>
    <message>
        <source>STR_HOXAN_WS_TIMEOUT</source>
        <translation>Le service des attributs n'a pas répondu à temps.</translation>
    </message>
    <message>
        <source>STR_USER_CANCELED_ERROR</source>
        <translation>L'opération a été annulée.</translation>
    </message>
    <message>
        <source>STR_CARD_ACCESS_ERROR</source>
        <translation>La carte n'a pas pu être lue.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_COMM_ERROR</source>
        <translation>La communication avec la carte a échoué.</translation>
    </message>
    <message>
        <source>STR_AUTH_PIN_BLOCKED</source>
        <translation>Le PIN d'authentification est bloqué.</translation>
    </message>
    <message>
        <source>STR_HOXAN_WEBSERVICE_GENERIC_ERROR</source>
        <translation>Le service des attributs a échoué.</translation>
    </message>
</context>
<context>
    <name>PageDefinitionsSignature</name>
    <message>
        <source>STR_CUSTOM_SIGN_BY</source>
        <translation>Signé par</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_TITLE</source>
        <translation>Image de signature</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_DESCRIPTION</source>
        <translation>Le cachet de vos signatures montre une image : celle par défaut de votre document ou la vôtre. Cliquez sur l'aperçu de droite, utilisez le bouton ajouter ou déposez-y une image.</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_DEFAULT</source>
        <translation>Image par défaut</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_CUSTOM</source>
        <translation>Mon image</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_ADD</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_REMOVE</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_DROP</source>
        <translation>Cliquez ou déposez une image ici</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_TOO_LARGE</source>
        <translation>Cette image est trop grande : une image de cachet peut avoir au plus %1 × %2 pixels.</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_UNUSABLE</source>
        <translation>Ce fichier ne peut pas servir d'image de cachet : ce n'est pas une image, ou il est endommagé.</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_REASON</source>
        <translation>Motif</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_LOCATION</source>
        <translation>Lieu</translation>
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
        <source>STR_STATUS_PROXY_NETWORK_ERROR</source>
        <translation>Erreur réseau (serveur proxy %1)</translation>
    </message>
    <message>
        <source>STR_STATUS_PROXY_WITHOUT_PORT</source>
        <translation>Le serveur proxy %1 n'a pas de port (voir les Réglages)</translation>
    </message>
    <message>
        <source>STR_STATUS_PAC_PROXY_NETWORK_ERROR</source>
        <translation>Erreur réseau (serveur proxy %1, désigné par le fichier PAC)</translation>
    </message>
    <message>
        <source>STR_STATUS_PAC_PROXY_WITHOUT_PORT</source>
        <translation>Le serveur proxy %1 désigné par le fichier PAC n'a pas de port</translation>
    </message>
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
    <message>
        <source>STR_PIN_OPERATION_RUNNING</source>
        <translation>Une autre opération sur un PIN est encore en cours. Réessayez lorsqu'elle sera terminée.</translation>
    </message>
    <message>
        <source>STR_POPUP_ERROR</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_PIN_SIGN_BLOCKED</source>
        <translation>Le PIN de signature est bloqué.</translation>
    </message>
    <message>
        <source>STR_POPUP_CERT_NOT_ACTIVE</source>
        <translation>Le certificat de signature n'est pas actif.</translation>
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
    <message>
        <source>STR_ZQ_PLUGIN_ATTR_ERROR</source>
        <translation>Le module des services d'identité n'est pas installé : les attributs ne peuvent pas être demandés. Voir</translation>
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
<context>
    <name>PageCardPrint</name>
    <message>
        <source>STR_CREATE_SUCESS</source>
        <translation>Fichier enregistré</translation>
    </message>
    <message>
        <source>STR_CREATE_OPEN</source>
        <translation>Le fichier a été enregistré. Voulez-vous l'ouvrir ?</translation>
    </message>
</context>
<context>
    <name>Popup File</name>
    <message>
        <source>STR_POPUP_FILE_OUTPUT</source>
        <translation>Enregistrer le fichier</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_CANCEL</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_OPEN</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>STR_NOT_FOUND_TITLE</source>
        <translation>Fichier introuvable</translation>
    </message>
    <message>
        <source>STR_NOT_FOUND_TEXT</source>
        <translation>Le manuel n'est pas installé sur cet ordinateur.</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_INPUT</source>
        <translation>Choisir un fichier</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_UNIQUE</source>
        <translation>Un seul fichier</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_UNIQUE_MULTI</source>
        <translation>Ne déposez qu'un seul fichier à la fois.</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_INPUT_MULTI</source>
        <translation>Fichiers à signer</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_OUTPUT_FOLDER</source>
        <translation>Choisissez le dossier des fichiers signés</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_ALL</source>
        <translation>Tous les fichiers</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_PDF_DOCUMENT</source>
        <translation>Document PDF</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_ASIC</source>
        <translation>Conteneur ASiC avec XAdES</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_IMAGES</source>
        <translation>Fichiers image</translation>
    </message>
</context>
<context>
    <name>PageCardAdress</name>
    <message>
        <source>STR_ADDRESS</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>STR_CHANGE_ADDRESS</source>
        <translation>Changement d'adresse</translation>
    </message>
    <message>
        <source>STR_CHANGE_ADDRESS_DESCRIPTION</source>
        <translation>Vous pouvez demander le changement de l'adresse de votre carte sur le portail du gouvernement. Il vous faut la carte, son lecteur et le PIN d'authentification.</translation>
    </message>
    <message>
        <source>STR_CHANGE_ADDRESS_ACCESS</source>
        <translation>Ouvrir le service de changement d'adresse dans le navigateur</translation>
    </message>
    <message>
        <source>STR_CHANGE_ADDRESS_BUTTON</source>
        <translation>Changer d'adresse</translation>
    </message>
    <message>
        <source>STR_NO_WEB_BROWSER</source>
        <translation>Aucun navigateur web n'a été trouvé sur cet ordinateur. Ouvrez cette adresse dans un navigateur :</translation>
    </message>
</context>
<context>
    <name>PageCardNotesPrivate</name>
    <message>
        <source>STR_NOTES_PAGE</source>
        <translation>Notes privées</translation>
    </message>
    <message>
        <source>STR_NOTES_DESCRIPTION_PAGE</source>
        <translation>Notes que vous seul pouvez lire, après le PIN d'authentification.</translation>
    </message>
</context>
<context>
    <name>PageHelpDocOnline</name>
    <message>
        <source>STR_HELP_DOC_TITLE</source>
        <translation>Bienvenue dans l'application de la carte d'identité</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_SUB_TITLE</source>
        <translation>Avec votre carte et un lecteur de cartes, cette application vous permet de :</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC</source>
        <translation>Thèmes</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_1</source>
        <translation>Voir les données et la photo de votre carte</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_2</source>
        <translation>Lire et écrire les notes personnelles de la carte</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_4</source>
        <translation>Signer des documents avec votre carte</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_5</source>
        <translation>Gérer les codes PIN et les certificats de votre carte</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_6</source>
        <translation>Utiliser les services en ligne de l'agence d'identité</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_ONLINE</source>
        <translation>Manuels</translation>
    </message>
    <message>
        <source>STR_HELP_URL</source>
        <translation>Manuel d'utilisation</translation>
    </message>
    <message>
        <source>STR_HELP_URL_SDK</source>
        <translation>Manuel du SDK</translation>
    </message>
    <message>
        <source>STR_HOME_REMINDER</source>
        <translation>Ne plus afficher cette page au démarrage</translation>
    </message>
</context>
<context>
    <name>PageDefinitionsApp</name>
    <message>
        <source>STR_CARD_READER_TITLE</source>
        <translation>Lecteur de cartes</translation>
    </message>
    <message>
        <source>STR_CARD_READER_TEXT</source>
        <translation>Le lecteur qu'utilise l'application :</translation>
    </message>
    <message>
        <source>STR_PINPAD_TITLE</source>
        <translation>Clavier PIN</translation>
    </message>
    <message>
        <source>STR_PINPAD_ENABLE</source>
        <translation>Saisir les codes PIN sur le clavier du lecteur, s'il en a un</translation>
    </message>
    <message>
        <source>STR_USE_PINPAD</source>
        <translation>Clavier PIN</translation>
    </message>
    <message>
        <source>STR_START_TITLE</source>
        <translation>Démarrage</translation>
    </message>
    <message>
        <source>STR_START_AUTO</source>
        <translation>Lancer l'application à l'ouverture de la session</translation>
    </message>
    <message>
        <source>STR_LANGUAGE_TITLE</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>STR_LOOKS_TITLE</source>
        <translation>Apparence</translation>
    </message>
    <message>
        <source>STR_SHOW_ANIMATIONS</source>
        <translation>Afficher les animations</translation>
    </message>
    <message>
        <source>STR_DEBUG_MODE_TITLE</source>
        <translation>Mode de débogage</translation>
    </message>
    <message>
        <source>STR_DEBUG_MODE_DESCRIPTION</source>
        <translation>Écrit des journaux détaillés qui aident l'assistance à trouver un problème.</translation>
    </message>
    <message>
        <source>STR_DEBUG_MODE_ENABLE</source>
        <translation>Activer le mode de débogage</translation>
    </message>
    <message>
        <source>STR_ACCEL_TITLE</source>
        <translation>Accélération graphique</translation>
    </message>
    <message>
        <source>STR_ACCEL_GRAPHICS</source>
        <translation>Utiliser l'accélération graphique</translation>
    </message>
    <message>
        <source>STR_ACCEL_GRAPHICS_TEXT</source>
        <translation>Version d'OpenGL utilisée</translation>
    </message>
    <message>
        <source>STR_ACCEL_GRAPHICS_TEXT_DESCRIPTION</source>
        <translation>Désactivez-la si la fenêtre s'affiche mal sur cet ordinateur.</translation>
    </message>
    <message>
        <source>STR_NETWORK_TITLE</source>
        <translation>Réseau</translation>
    </message>
    <message>
        <source>STR_NETWORK_SYSTEM_PROXY</source>
        <translation>Utiliser les paramètres de proxy du système</translation>
    </message>
    <message>
        <source>STR_NETWORK_MANUAL_PROXY</source>
        <translation>Utiliser ce serveur proxy</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_ADDRESS</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_PORT</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_ADDRESS_REFUSED</source>
        <translation>Cette adresse n'est pas enregistrée : tapez un nom d'hôte ou une adresse IPv4 ou IPv6, sans port.</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_PORT_MISSING</source>
        <translation>Le serveur proxy n'est pas enregistré sans son port (%1 à %2).</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_PAC_RULE</source>
        <translation>Un fichier de configuration automatique de proxy (PAC) choisit le proxy de chaque requête : %1. Le nom d'utilisateur et le mot de passe ne sont envoyés qu'à un proxy qu'il désigne à l'adresse et au port du proxy manuel ci-dessus, jamais à un autre proxy.</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_PORT_REFUSED</source>
        <translation>Ce port n'est pas enregistré : tapez un nombre de %1 à %2, sans zéro initial.</translation>
    </message>
    <message>
        <source>STR_NETWORK_AUTH</source>
        <translation>Le proxy demande un nom d'utilisateur et un mot de passe</translation>
    </message>
    <message>
        <source>STR_NETWORK_AUTH_USERNAME</source>
        <translation>Nom d'utilisateur</translation>
    </message>
    <message>
        <source>STR_NETWORK_AUTH_PASSWORD</source>
        <translation>Mot de passe</translation>
    </message>
</context>
<context>
    <name>PageServicesSign</name>
    <message>
        <source>STR_SIGN_DATE</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>STR_SIGN_TITLE_SIGN</source>
        <translation>Document à signer</translation>
    </message>
    <message>
        <source>STR_SIGN_TITLE_FILE</source>
        <translation>Choisissez un document PDF</translation>
    </message>
    <message>
        <source>STR_SIGN_DROP</source>
        <translation>Déposez un document PDF ici ou cliquez pour en choisir un</translation>
    </message>
    <message>
        <source>STR_SIGN_ADD_BUTTON</source>
        <translation>Ajouter un fichier</translation>
    </message>
    <message>
        <source>STR_SIGN_PAGE</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>STR_SIGN_LAST</source>
        <translation>Dernière page</translation>
    </message>
    <message>
        <source>STR_SIGN_REMOVE_BUTTON</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>STR_SIGN_SIGN_BUTTON</source>
        <translation>Signer</translation>
    </message>
    <message>
        <source>STR_SIGN_DROP_MULTI</source>
        <translation>Déposez des fichiers ou des dossiers ici ou cliquez pour les choisir</translation>
    </message>
    <message>
        <source>STR_SIGN_ADD_MULTI_BUTTON</source>
        <translation>Ajouter des fichiers</translation>
    </message>
    <message>
        <source>STR_SIGN_REMOVE_MULTI_BUTTON</source>
        <translation>Tout retirer</translation>
    </message>
    <message>
        <source>STR_SIGN_SETTINGS</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>STR_SIGN_PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>STR_SIGN_ANY_FILE</source>
        <translation>Tout fichier (XAdES)</translation>
    </message>
    <message>
        <source>STR_SIGN_REASON</source>
        <translation>Motif</translation>
    </message>
    <message>
        <source>STR_SIGN_LOCAL</source>
        <translation>Lieu</translation>
    </message>
    <message>
        <source>STR_SIGN_PREVIEW</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>STR_SIGN_VISIBLE</source>
        <translation>Signature visible</translation>
    </message>
    <message>
        <source>STR_SIGN_REDUCED</source>
        <translation>Signature réduite</translation>
    </message>
    <message>
        <source>STR_SIGN_SUCESS</source>
        <translation>Fichier signé</translation>
    </message>
    <message>
        <source>STR_SIGN_SUCESS_MULTI</source>
        <translation>Fichiers signés</translation>
    </message>
    <message>
        <source>STR_SIGN_FAIL</source>
        <translation>Échec de la signature</translation>
    </message>
    <message>
        <source>STR_SIGN_OPEN</source>
        <translation>Le fichier a été signé. Voulez-vous l'ouvrir ?</translation>
    </message>
    <message>
        <source>STR_SIGN_OPEN_MULTI</source>
        <translation>Les fichiers ont été signés. Voulez-vous ouvrir leur dossier ?</translation>
    </message>
    <message>
        <source>STR_SIGN_FILE_PERMISSION_FAIL</source>
        <translation>Le fichier signé n'a pas pu être écrit : vous n'avez pas le droit d'écrire dans ce dossier.</translation>
    </message>
    <message>
        <source>STR_SIGN_PDF_FILE_UNSUPPORTED</source>
        <translation>Ce document PDF ne peut pas être signé : son format n'est pas pris en charge.</translation>
    </message>
    <message>
        <source>STR_SIGN_GENERIC_ERROR</source>
        <translation>Le document n'a pas pu être signé. Code d'erreur :</translation>
    </message>
    <message>
        <source>STR_SIGN_OUTPUT_FOLDER_GONE</source>
        <translation>Le dossier des fichiers signés n'existe plus.</translation>
    </message>
    <message>
        <source>STR_SIGN_OUTPUT_IS_INPUT</source>
        <translation>Le fichier signé ne peut pas remplacer un fichier en cours de signature. Choisissez un autre nom.</translation>
    </message>
    <message>
        <source>STR_SIGN_BATCH_REPLACES_INPUT</source>
        <translation>La copie signée d'un autre fichier de la liste remplacerait ce fichier de la liste : %1. Choisissez un autre dossier.</translation>
    </message>
    <message>
        <source>STR_SIGN_REPLACE_TITLE</source>
        <translation>Remplacer les fichiers ?</translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_FILES_UNREADABLE</source>
        <translation>
            <numerusform>Ce fichier n'existe plus ou ne peut pas être lu, et n'a pas été signé : %1</numerusform>
            <numerusform>Ces fichiers n'existent plus ou ne peuvent pas être lus, et n'ont pas été signés : %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_FILES_NOT_PDF</source>
        <translation>
            <numerusform>Ce fichier n'est plus un document PDF lisible, et n'a pas été signé : %1</numerusform>
            <numerusform>Ces fichiers ne sont plus des documents PDF lisibles, et n'ont pas été signés : %1</numerusform>
        </translation>
    </message>
    <message>
        <source>STR_SIGN_BATCH_COPIES_SHARE_A_NAME</source>
        <translation>Deux fichiers de la liste auraient des copies signées du même nom dans ce dossier, et l'une remplacerait l'autre : %1. Renommez l'un des fichiers, ou signez-les en deux lots.</translation>
    </message>
    <message>
        <source>STR_SIGN_FILE_DAMAGED</source>
        <translation>Ce document PDF est endommagé, et ne peut pas être signé sans en perdre une partie : %1</translation>
    </message>
    <message>
        <source>STR_SIGN_FILE_ENCRYPTED</source>
        <translation>Ce document PDF est chiffré, et ne peut pas être signé : %1</translation>
    </message>
    <message>
        <source>STR_SIGN_COPIES_GONE</source>
        <translation>Des copies signées ne sont plus dans le dossier des fichiers signés.</translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_FILES_PAGE_MISSING</source>
        <translation>
            <numerusform>Ce fichier n'a plus la page choisie pour la signature, et n'a pas été signé : %1</numerusform>
            <numerusform>Ces fichiers n'ont plus la page choisie pour la signature, et n'ont pas été signés : %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_BATCH_WRITTEN</source>
        <translation>
            <numerusform>Copie signée enregistrée : %1</numerusform>
            <numerusform>Copies signées enregistrées : %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_BATCH_WRITTEN_GONE</source>
        <translation>
            <numerusform>Copie signée enregistrée, mais supprimée avec le dossier : %1</numerusform>
            <numerusform>Copies signées enregistrées, mais supprimées avec le dossier : %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_BATCH_NOT_SIGNED</source>
        <translation>
            <numerusform>Non signé : %1</numerusform>
            <numerusform>Non signés : %1</numerusform>
        </translation>
    </message>
    <message>
        <source>STR_SIGN_BATCH_REPLACES_FILES</source>
        <translation>Des fichiers portant ces noms se trouvent déjà dans le dossier et seraient remplacés : %1. Les remplacer ?</translation>
    </message>
    <message>
        <source>STR_SIGN_REPLACE_BUTTON</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>STR_SIGN_PREVIEW_ERROR</source>
        <translation>Cette page ne peut pas être affichée.</translation>
    </message>
    <message>
        <source>STR_SIGN_SEAL_DOES_NOT_FIT</source>
        <translation>La page est plus petite que le cachet de la signature, qui ne peut donc pas y être placé. Choisissez une autre page, ou signez sans signature visible.</translation>
    </message>
    <message>
        <source>STR_SIGN_SEAL_DOES_NOT_FIT_FILE</source>
        <translation>La page de %1 est plus petite que le cachet de la signature, qui ne peut donc pas y être placé. Choisissez une autre page, ou signez sans signature visible.</translation>
    </message>
    <message>
        <source>STR_LOAD_PDF_ERROR</source>
        <translation>Erreur au chargement du fichier</translation>
    </message>
    <message>
        <source>STR_LOAD_PDF_ERROR_MSG</source>
        <translation>Le fichier n'est pas un document PDF ou il est endommagé.</translation>
    </message>
    <message>
        <source>STR_LOAD_ENCRYPTED_PDF_ERROR_MSG</source>
        <translation>Les documents PDF chiffrés ne peuvent pas être signés.</translation>
    </message>
    <message>
        <source>STR_LOAD_ADVANCED_PDF_ERROR_MSG</source>
        <translation>Le fichier n'est pas un document PDF lisible. Pour signer tout type de fichier, choisissez le format XAdES.</translation>
    </message>
    <message>
        <source>STR_SIGN_NOT_PREVIEW</source>
        <translation>Pas d'aperçu pour ce format</translation>
    </message>
    <message>
        <source>STR_SIGN_LOCATION</source>
        <translation>Lieu</translation>
    </message>
    <message>
        <source>STR_SIGN_NAV_DESCRIPTION</source>
        <translation>Aperçu de la signature. Déplacez la signature avec les touches fléchées.</translation>
    </message>
    <message>
        <source>STR_TIME_STAMP_FAILED</source>
        <translation>La signature a été faite, mais l'horodatage n'a pas pu être ajouté.</translation>
    </message>
    <message>
        <source>STR_TIME_STAMP_MULTI_FAILED</source>
        <translation>Les signatures ont été faites, mais l'horodatage n'a pas pu être ajouté à certaines.</translation>
    </message>
    <message>
        <source>STR_SIGN_PDF_FILES</source>
        <translation>Signe des documents PDF, chacun avec sa propre signature dans le document.</translation>
    </message>
    <message>
        <source>STR_SIGN_PACKAGE</source>
        <translation>Signe des fichiers de tout type ensemble dans un conteneur ASiC avec une signature XAdES.</translation>
    </message>
    <message>
        <source>STR_FILE_UPLOAD_FAIL</source>
        <translation>Fichier déjà ajouté</translation>
    </message>
    <message>
        <source>STR_FILE_ALREADY_UPLOADED</source>
        <translation>Le fichier était déjà dans la liste et n'a pas été ajouté à nouveau.</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_TITLE</source>
        <translation>Signer des documents</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_SUB_TITLE</source>
        <translation>Votre carte signe des documents avec une signature électronique qualifiée. Pour en savoir plus, consultez le site de l'agence d'identité.</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_TOPIC_1</source>
        <translation>Signature simple : signez un document PDF avec une signature visible que vous placez sur la page de votre choix.</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_TOPIC_2</source>
        <translation>Signature avancée : signez plusieurs documents PDF à la fois, avec un motif, un lieu et une signature visible ou invisible, ou signez des fichiers de tout type dans un conteneur ASiC.</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_LINK</source>
        <translation>En savoir plus sur la signature avec votre carte</translation>
    </message>
</context>
<context>
    <name>PageDefinitionsData</name>
    <message>
        <source>STR_APP_CACHE_TITLE</source>
        <translation>Fichiers de la carte conservés par l'application</translation>
    </message>
    <message>
        <source>STR_APP_CACHE_TEXT</source>
        <translation>L'application garde une copie des fichiers de la carte déjà lus, pour que la lecture suivante soit plus rapide. Vous pouvez les supprimer : ils seront relus sur la carte au besoin.</translation>
    </message>
    <message>
        <source>STR_CLEAR_CACHE_BUTTON</source>
        <translation>Supprimer</translation>
    </message>
</context>
<context>
    <name>PageDataApp</name>
    <message>
        <source>STR_CLEAR_CACHE_NO_INFO</source>
        <translation>Calcul de la taille des fichiers…</translation>
    </message>
    <message>
        <source>STR_SIZE_OF_CACHE</source>
        <translation>Taille des fichiers :</translation>
    </message>
    <message>
        <source>STR_CLEAR_CACHE</source>
        <translation>Fichiers de la carte</translation>
    </message>
    <message>
        <source>STR_CLEAR_CACHE_SUCC</source>
        <translation>Les fichiers de la carte ont été supprimés.</translation>
    </message>
    <message>
        <source>STR_CLEAR_CACHE_FAIL</source>
        <translation>Les fichiers de la carte n'ont pas pu être supprimés.</translation>
    </message>
    <message>
        <source>STR_CACHE_NOT_READABLE</source>
        <translation>Le dossier des fichiers de la carte ne peut pas être lu.</translation>
    </message>
</context>
<context>
    <name>PageDefinitionsSignSettings</name>
    <message>
        <source>STR_CERTIFICATES_TITLE</source>
        <translation>Certificats de la carte</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_TEXT</source>
        <translation>Enregistrés sur cet ordinateur, les certificats de la carte peuvent servir à vos autres programmes (navigateur, messagerie) tant que la carte est dans le lecteur.</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_REGISTER</source>
        <translation>Enregistrer les certificats à l'insertion d'une carte</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_REMOVE</source>
        <translation>Retirer les certificats au retrait de la carte</translation>
    </message>
    <message>
        <source>STR_OUTLOOK_TITLE</source>
        <translation>Outlook</translation>
    </message>
    <message>
        <source>STR_OUTLOOK_DISABLE_NAME_CHECKS</source>
        <translation>Ne pas vérifier les noms des courriels signés</translation>
    </message>
</context>
<context>
    <name>SettingsNotice</name>
    <message>
        <source>STR_SETTINGS_DAMAGED_TITLE</source>
        <translation>Fichier de paramètres endommagé</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FILE_DAMAGED</source>
        <translation>Le fichier de paramètres %1 ne peut pas être lu : à la ligne %2, %3. Tant qu'il n'est pas corrigé, aucun de ses paramètres n'est utilisé (le programme démarre avec ceux par défaut) et aucun changement de paramètre n'y est enregistré. Corrigez le fichier à cette ligne, puis redémarrez le programme.</translation>
    </message>
    <message>
        <source>STR_SETTINGS_UNREADABLE_TITLE</source>
        <translation>Fichier de paramètres illisible</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FILE_UNREADABLE</source>
        <translation>Le fichier de paramètres %1 ne peut pas être lu : %2. Tant qu'il ne peut pas être lu, aucun de ses paramètres n'est utilisé (le programme démarre avec ceux par défaut) et aucun changement de paramètre n'y est enregistré. Faites-en un fichier que vous pouvez lire et écrire, puis redémarrez le programme.</translation>
    </message>
    <message>
        <source>STR_SETTINGS_READ_ERROR_FOLDER</source>
        <translation>c'est un dossier, pas un fichier</translation>
    </message>
    <message>
        <source>STR_SETTINGS_READ_ERROR_PERMISSION</source>
        <translation>vous n'avez pas le droit de le lire</translation>
    </message>
    <message>
        <source>STR_SETTINGS_READ_ERROR_PATH</source>
        <translation>une partie de son chemin est un fichier, pas un dossier</translation>
    </message>
    <message>
        <source>STR_SETTINGS_READ_ERROR_NOT_A_FILE</source>
        <translation>ce n'est pas un fichier ordinaire (c'est un périphérique, un tube ou un socket)</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_VALUE_BEFORE_SECTION</source>
        <translation>une valeur précède la première section</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_NOT_A_LINE</source>
        <translation>la ligne n'est ni une section, ni une valeur, ni un commentaire</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_SECTION_NOT_CLOSED</source>
        <translation>la ligne d'une section ne se termine pas par ']'</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_SECTION_NAME</source>
        <translation>le nom d'une section n'est pas valide</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_SECTION_TWICE</source>
        <translation>la section apparaît une seconde fois (ajoutez plutôt ses lignes à la section plus haut)</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_VALUE_NAME</source>
        <translation>le nom d'une valeur n'est pas valide</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_VALUE_TWICE</source>
        <translation>la valeur apparaît une seconde fois dans sa section</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_UNKNOWN_TYPE</source>
        <translation>le type d'une valeur est inconnu (sz: ou dword: est attendu)</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_TEXT</source>
        <translation>un texte contient un caractère de contrôle ou un échappement inconnu</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_NUMBER</source>
        <translation>une valeur numérique n'est pas un nombre valide</translation>
    </message>
    <message>
        <source>STR_SETTING_NOT_SAVED_TITLE</source>
        <translation>Paramètre non enregistré</translation>
    </message>
    <message>
        <source>STR_SETTING_NOT_SAVED</source>
        <translation>Le changement n'a pas pu être enregistré : il ne vaut que jusqu'à la fin du programme.</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FILE_NOT_WRITTEN</source>
        <translation>Le fichier de paramètres %1 n'a pas pu être écrit : %2.</translation>
    </message>
    <message>
        <source>STR_SETTINGS_WRITE_ERROR_PERMISSION</source>
        <translation>Permission refusée</translation>
    </message>
</context>
</TS>
