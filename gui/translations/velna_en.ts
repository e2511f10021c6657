<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>MainMenuModel</name>
    <message>
        <source>STR_MENU_SIGN_CARD</source>
        <translation>Card</translation>
    </message>
    <message>
        <source>STR_MENU_IDENTITY</source>
        <translation>Identity</translation>
    </message>
    <message>
        <source>STR_MENU_OTHER_DATA</source>
        <translation>Other data</translation>
    </message>
    <message>
        <source>STR_MENU_ADDRESS</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>STR_MENU_NOTES</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>STR_MENU_NOTES_PRIVATE</source>
        <translation>Private notes</translation>
    </message>
    <message>
        <source>STR_MENU_ONLINE_SERVICES</source>
        <translation>Online services</translation>
    </message>
    <message>
        <source>STR_MENU_ONLINE_DATA</source>
        <translation>Attributes online</translation>
    </message>
    <message>
        <source>STR_MENU_CHANGE_ADDRESS</source>
        <translation>Change of address</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN</source>
        <translation>Signature</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN_HELP</source>
        <translation>How to sign</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN_SIMPLE</source>
        <translation>Simple signature</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN_ADVANCE</source>
        <translation>Advanced signature</translation>
    </message>
    <message>
        <source>STR_MENU_SECURITY</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>STR_MENU_CERTIFICATES</source>
        <translation>Certificates</translation>
    </message>
    <message>
        <source>STR_MENU_PIN_CODES</source>
        <translation>PIN codes</translation>
    </message>
    <message>
        <source>STR_MENU_ACTIVATE_AUTH</source>
        <translation>Activate authentication</translation>
    </message>
    <message>
        <source>STR_MENU_ACTIVATE_SIGN</source>
        <translation>Activate signature</translation>
    </message>
</context>
<context>
    <name>MainMenuBottomModel</name>
    <message>
        <source>STR_MENU_DEFINITIONS</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>STR_MENU_CUSTOM_SIGN</source>
        <translation>Signature picture</translation>
    </message>
    <message>
        <source>STR_MENU_APP_SETTINGS</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN_SETTINGS</source>
        <translation>Signature settings</translation>
    </message>
    <message>
        <source>STR_MENU_APP_DATA</source>
        <translation>Program data</translation>
    </message>
    <message>
        <source>STR_MENU_HELP</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>STR_MENU_DOCUMENTATION</source>
        <translation>Documentation</translation>
    </message>
    <message>
        <source>STR_MENU_ABOUT</source>
        <translation>About</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>STR_HOXAN_EXCLUSIVE</source>
        <translation>For exclusive use of the card holder</translation>
    </message>
    <message>
        <source>STR_RUN_MODE</source>
        <translation>Test mode</translation>
    </message>
    <message>
        <source>STR_RUN_DEBUG_MODE</source>
        <translation>Debug mode</translation>
    </message>
    <message>
        <source>STR_WARNING</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>STR_MULTIPLE_CARDS_DETECTED</source>
        <translation>Cards were found in more than one reader. Choose the reader to use:</translation>
    </message>
    <message>
        <source>STR_CHANGE_READER_INFO</source>
        <translation>You can change the reader later in the program settings.</translation>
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
        <translation>The program of the Torlanda identity card: read your card, sign documents, manage its PINs and certificates, and use the identity agency's online services.</translation>
    </message>
    <message>
        <source>STR_HELP_APP_REVISION</source>
        <translation>Revision</translation>
    </message>
    <message>
        <source>STR_HELP_LINK</source>
        <translation>More information</translation>
    </message>
    <message>
        <source>STR_HELP_QV_SELECT</source>
        <translation>The identity agency's web site</translation>
    </message>
    <message>
        <source>STR_HELP_DEV_BY</source>
        <translation>Developed for</translation>
    </message>
    <message>
        <source>STR_HELP_DEV_AGENCY</source>
        <translation>The Torlanda identity agency</translation>
    </message>
</context>
<context>
    <name>PageCardNotes</name>
    <message>
        <source>STR_UNSAVED_NOTES_TITLE</source>
        <translation>Notes not saved</translation>
    </message>
    <message>
        <source>STR_UNSAVED_NOTES_DESCRIPTION</source>
        <translation>The notes were changed and not written to the card. Leaving this page discards the changes.</translation>
    </message>
    <message>
        <source>STR_UNSAVED_NOTES_LEAVE</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>STR_UNSAVED_NOTES_STAY</source>
        <translation>Stay</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE</source>
        <translation>Public notes</translation>
    </message>
    <message>
        <source>STR_NOTES_DESCRIPTION_PAGE</source>
        <translation>Notes that anyone with the card can read. Writing them asks for the authentication PIN.</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_SIZE</source>
        <translation>Space used</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_SAVE</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_WARNING</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_MAX_SIZE</source>
        <translation>The notes have reached the size that the card can hold.</translation>
    </message>
</context>
<context>
    <name>Popup Card</name>
    <message>
        <source>STR_SHOW_WINDOWS</source>
        <translation>Message window:</translation>
    </message>
    <message>
        <source>STR_POPUP_ERROR</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>STR_GENERIC_ERROR_MSG</source>
        <translation>The operation failed with an unexpected error.</translation>
    </message>
    <message>
        <source>STR_ERROR_CODE</source>
        <translation>Error code: </translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_IMPORT_ERROR_MSG</source>
        <translation>The card's certificates could not be registered on this computer.</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_REMOVE_ERROR_MSG</source>
        <translation>The card's certificates could not be removed from this computer.</translation>
    </message>
    <message>
        <source>STR_POPUP_NO_CARD_READER</source>
        <translation>No card reader was found. Connect a reader and try again.</translation>
    </message>
    <message>
        <source>STR_POPUP_NO_CARD</source>
        <translation>No card was found in the reader. Insert your card.</translation>
    </message>
    <message>
        <source>STR_SOD_VALIDATION_ERROR</source>
        <translation>The card's data could not be verified against its security object.</translation>
    </message>
    <message>
        <source>STR_POPUP_PIN_CANCELED</source>
        <translation>The PIN entry was cancelled.</translation>
    </message>
    <message>
        <source>STR_POPUP_PIN_TIMEOUT</source>
        <translation>The time to enter the PIN ran out.</translation>
    </message>
    <message>
        <source>STR_POPUP_PIN_CONFIRMATION_DIFFERS</source>
        <translation>The new PIN and its confirmation differ.</translation>
    </message>
    <message>
        <source>STR_POPUP_PIN_WRONG_LENGTH</source>
        <translation>The PIN entered has too few or too many digits.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_PIN_BLOCKED</source>
        <translation>The PIN is blocked.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_ACCESS_ERROR</source>
        <translation>The card could not be read.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_READ</source>
        <translation>Card reading</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_REMOVED</source>
        <translation>The card was removed from the reader.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_REFUSED</source>
        <translation>The card refused the operation.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_CHANGED</source>
        <translation>The card in the reader changed. Reading it again.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_READ_UNKNOWN</source>
        <translation>Something happened to the card in the reader.</translation>
    </message>
    <message numerus="yes">
        <source>STR_POPUP_CARD_REMAIN</source>
        <translation>
            <numerusform>Remaining:</numerusform>
            <numerusform>Remaining:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_POPUP_CARD_TRIES</source>
        <translation>
            <numerusform>try</numerusform>
            <numerusform>tries</numerusform>
        </translation>
    </message>
    <message>
        <source>STR_POPUP_RESTART_APP</source>
        <translation>The change takes effect when the program is started again.</translation>
    </message>
    <message>
        <source>STR_POPUP_DEBUG_MODE</source>
        <translation>Debug mode</translation>
    </message>
    <message>
        <source>STR_POPUP_WIN_DEBUG_FILE_ERROR</source>
        <translation>Debug mode was switched off, but the debug file %1 could not be removed. Remove it yourself.</translation>
    </message>
    <message>
        <source>STR_POPUP_ACCEL_GRAPHICS</source>
        <translation>Graphics acceleration</translation>
    </message>
    <message>
        <source>STR_POPUP_REGISTER_CERTIFICATE</source>
        <translation>Register certificates</translation>
    </message>
    <message>
        <source>STR_POPUP_REMOVE_CERTIFICATE</source>
        <translation>Remove certificates</translation>
    </message>
</context>
<context>
    <name>GAPI</name>
    <message>
        <source>STR_POPUP_SUCESS</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>STR_PERSONAL_NOTES_SUCESS</source>
        <translation>The notes were written to the card.</translation>
    </message>
    <message>
        <source>STR_POPUP_ERROR</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>STR_PERSONAL_NOTES_ERROR</source>
        <translation>The notes could not be written to the card.</translation>
    </message>
    <message>
        <source>STR_EMPTY_FIELD</source>
        <translation>Empty field</translation>
    </message>
    <message>
        <source>STR_DOCUMENT_NUMBER_SHORT</source>
        <translation>Doc. no.</translation>
    </message>
    <message>
        <source>STR_GIVEN_NAME</source>
        <translation>Given name(s)</translation>
    </message>
    <message>
        <source>STR_SURNAME</source>
        <translation>Surname(s)</translation>
    </message>
    <message>
        <source>STR_GENDER</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>STR_HEIGHT</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>STR_NATIONALITY</source>
        <translation>Nationality</translation>
    </message>
    <message>
        <source>STR_DATE_OF_BIRTH</source>
        <translation>Date of birth</translation>
    </message>
    <message>
        <source>STR_DOCUMENT_NUMBER</source>
        <translation>Document number</translation>
    </message>
    <message>
        <source>STR_VALIDITY_DATE</source>
        <translation>Expiry date</translation>
    </message>
    <message>
        <source>STR_COUNTRY</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>STR_PLACE_OF_BIRTH</source>
        <translation>Place of birth</translation>
    </message>
    <message>
        <source>STR_AFFILIATION</source>
        <translation>Parents</translation>
    </message>
    <message>
        <source>STR_NOTES</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>STR_PHOTO</source>
        <translation>Photo of the card holder</translation>
    </message>
    <message>
        <source>STR_EXPORT_PHOTO</source>
        <translation>Export photo</translation>
    </message>
    <message>
        <source>STR_EXPORT_PHOTO_CLOSE</source>
        <translation>Close photo export</translation>
    </message>
    <message>
        <source>STR_EXPORT_AS</source>
        <translation>Export as</translation>
    </message>
    <message>
        <source>STR_SAVE_PHOTO_ERROR</source>
        <translation>The photo could not be saved. Check that the folder exists and that you may write to it.</translation>
    </message>
    <message>
        <source>STR_TITLE_TYPE</source>
        <translation>Type of title</translation>
    </message>
    <message>
        <source>STR_CARD_VERSION</source>
        <translation>Card version</translation>
    </message>
    <message>
        <source>STR_DELIVERY_DATE</source>
        <translation>Date of issue</translation>
    </message>
    <message>
        <source>STR_DELIVERY_ENTITY</source>
        <translation>Issuing entity</translation>
    </message>
    <message>
        <source>STR_DOCUMENT_TYPE</source>
        <translation>Document type</translation>
    </message>
    <message>
        <source>STR_DELIVERY_LOCATION</source>
        <translation>Place of request</translation>
    </message>
    <message>
        <source>STR_CARD_NUMBER</source>
        <translation>Card number</translation>
    </message>
</context>
<context>
    <name>PageHOXANAttributes</name>
    <message>
        <source>STR_LOADING_TEXT</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>STR_LOAD_ATTRIBUTES_TILE</source>
        <translation>Card holder attributes</translation>
    </message>
    <message>
        <source>STR_LOAD_ATTRIBUTES_DESCRIPTION</source>
        <translation>The identity agency holds attributes about the card holder, such as professional qualifications. The application can ask the agency for them with your card.</translation>
    </message>
    <message>
        <source>STR_LOAD_ATTRIBUTES_DESCRIPTION2</source>
        <translation>Ask the agency for your attributes</translation>
    </message>
    <message>
        <source>STR_LOAD_ATTRIBUTES_BUTTON</source>
        <translation>Load attributes</translation>
    </message>
    <message>
        <source>STR_HOXAN_WEBSERVICE_ERROR</source>
        <translation>Attribute service</translation>
    </message>
    <message>
        <source>STR_PLUGIN_ERROR</source>
        <translation>The identity service plug-in could not be used.</translation>
    </message>
    <message>
        <source>STR_INTERNET_ERROR</source>
        <translation>The attribute service could not be reached. Check your Internet connection.</translation>
    </message>
    <message>
        <source>STR_INTERNET_ERROR_PROXY</source>
        <translation>The attribute service could not be reached through the proxy server %1.</translation>
    </message>
    <message>
        <source>STR_INTERNET_ERROR_PAC_PROXY</source>
        <translation>The attribute service could not be reached through the proxy server %1 that the PAC file names.</translation>
    </message>
    <message>
        <source>STR_PROXY_REFUSED</source>
        <translation>The proxy server %1 refused to connect to the attribute service (HTTP status %2).</translation>
    </message>
    <message>
        <source>STR_PAC_PROXY_REFUSED</source>
        <translation>The proxy server %1 that the PAC file names refused to connect to the attribute service (HTTP status %2).</translation>
    </message>
    <message>
        <source>STR_PROXY_ASKS_FOR_PASSWORD</source>
        <translation>It asks for a user name and password (see the Settings).</translation>
    </message>
    <message>
        <source>STR_PAC_PROXY_UNUSABLE</source>
        <translation>The PAC file names a proxy server that cannot be used (the log names it).</translation>
    </message>
    <message>
        <source>STR_NO_CLIENT_CREDENTIAL</source>
        <translation>The attribute service is not set up on this computer: its client credential (the setting hoxan_client_credential) is missing. Ask your administrator to set it.</translation>
    </message>
    <message>
        <source>STR_HOXAN_WS_SERVER_ERROR</source>
        <translation>The attribute service did not answer as expected.</translation>
    </message>
    <message>
        <source>STR_HOXAN_WS_HTTP_ERROR</source>
        <translation>The attribute service refused the request (HTTP status %1).</translation>
    </message>
    <message>
        <source>STR_HOXAN_WS_HTTP_ERROR_TEXT</source>
        <translation>The attribute service refused the request (HTTP status %1): %2</translation>
    </message>
    <message>
        <source>STR_HOXAN_WS_TIMEOUT</source>
        <translation>The attribute service did not answer in time.</translation>
    </message>
    <message>
        <source>STR_USER_CANCELED_ERROR</source>
        <translation>The operation was cancelled.</translation>
    </message>
    <message>
        <source>STR_CARD_ACCESS_ERROR</source>
        <translation>The card could not be read.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_COMM_ERROR</source>
        <translation>The communication with the card failed.</translation>
    </message>
    <message>
        <source>STR_AUTH_PIN_BLOCKED</source>
        <translation>The authentication PIN is blocked.</translation>
    </message>
    <message>
        <source>STR_HOXAN_WEBSERVICE_GENERIC_ERROR</source>
        <translation>The attribute service failed.</translation>
    </message>
</context>
<context>
    <name>PageDefinitionsSignature</name>
    <message>
        <source>STR_CUSTOM_SIGN_BY</source>
        <translation>Signed by</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_TITLE</source>
        <translation>Signature picture</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_DESCRIPTION</source>
        <translation>The seal of your signatures shows a picture: the default one of your document, or one of your own. Click the preview on the right, use the add button or drop a picture on it.</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_DEFAULT</source>
        <translation>Default picture</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_CUSTOM</source>
        <translation>My own picture</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_ADD</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_REMOVE</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_DROP</source>
        <translation>Click or drop a picture here</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_TOO_LARGE</source>
        <translation>This picture is too large: a seal picture may have at most %1 × %2 pixels.</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_UNUSABLE</source>
        <translation>This file cannot be used as the seal picture: it is not a picture, or it is damaged.</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_REASON</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_LOCATION</source>
        <translation>Location</translation>
    </message>
</context>
<context>
    <name>Functions</name>
    <message>
        <source>STR_STATUS_UNKNOWN</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>STR_STATUS_REVOKED</source>
        <translation>Revoked</translation>
    </message>
    <message>
        <source>STR_STATUS_SUSPENDED</source>
        <translation>Suspended</translation>
    </message>
    <message>
        <source>STR_STATUS_NETWORK_ERROR</source>
        <translation>Network error</translation>
    </message>
    <message>
        <source>STR_STATUS_ISSUER</source>
        <translation>Issuer unknown</translation>
    </message>
    <message>
        <source>STR_STATUS_ERROR</source>
        <translation>Validation error</translation>
    </message>
    <message>
        <source>STR_STATUS_VALID</source>
        <translation>Valid</translation>
    </message>
    <message>
        <source>STR_STATUS_EXPIRED</source>
        <translation>Expired</translation>
    </message>
</context>
<context>
    <name>PageSecurityCertificates</name>
    <message>
        <source>STR_STATUS_PROXY_NETWORK_ERROR</source>
        <translation>Network error (proxy server %1)</translation>
    </message>
    <message>
        <source>STR_STATUS_PROXY_WITHOUT_PORT</source>
        <translation>The proxy server %1 has no port (see the Settings)</translation>
    </message>
    <message>
        <source>STR_STATUS_PAC_PROXY_NETWORK_ERROR</source>
        <translation>Network error (proxy server %1, named by the PAC file)</translation>
    </message>
    <message>
        <source>STR_STATUS_PAC_PROXY_WITHOUT_PORT</source>
        <translation>The proxy server %1 that the PAC file names has no port</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_SELECT</source>
        <translation>Select a certificate to see its details</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_ENTITY</source>
        <translation>Entity</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_ENTITY_ISSUER</source>
        <translation>Issuing entity</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_VALID_FROM</source>
        <translation>Valid from</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_VALID_UNTIL</source>
        <translation>Valid until</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_KEY_SIZE</source>
        <translation>Key size</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_STATE</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>STR_CERT_LABEL_AUTH</source>
        <translation>Authentication</translation>
    </message>
    <message>
        <source>STR_CERT_LABEL_SIGN</source>
        <translation>Signature</translation>
    </message>
    <message>
        <source>STR_CERT_CHAIN_ERROR</source>
        <translation>The certificate chain of the card could not be read.</translation>
    </message>
</context>
<context>
    <name>Popup PIN</name>
    <message>
        <source>STR_PIN_AUTH</source>
        <translation>Authentication PIN</translation>
    </message>
    <message>
        <source>STR_PIN_SIGN</source>
        <translation>Signature PIN</translation>
    </message>
    <message>
        <source>STR_PIN_AUTH_TEXT</source>
        <translation>The authentication PIN proves your identity to online services and sites.</translation>
    </message>
    <message>
        <source>STR_PIN_SIGN_TEXT</source>
        <translation>The signature PIN signs documents with your qualified electronic signature.</translation>
    </message>
    <message>
        <source>STR_PIN_TEST</source>
        <translation>Verify PIN</translation>
    </message>
    <message>
        <source>STR_PIN_MODIFY</source>
        <translation>Change PIN</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_PIN_VERIFY</source>
        <translation>PIN verification</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_PIN_SUCESS</source>
        <translation>The PIN is correct.</translation>
    </message>
    <message>
        <source>STR_PIN_MODIFY_SUCESS</source>
        <translation>The PIN was changed.</translation>
    </message>
    <message>
        <source>STR_PIN_OPERATION_RUNNING</source>
        <translation>Another PIN operation is still running. Try again once it has ended.</translation>
    </message>
    <message>
        <source>STR_POPUP_ERROR</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_PIN_SIGN_BLOCKED</source>
        <translation>The signature PIN is blocked.</translation>
    </message>
    <message>
        <source>STR_POPUP_CERT_NOT_ACTIVE</source>
        <translation>The signature certificate is not active.</translation>
    </message>
</context>
<context>
    <name>PageAuthenticationActivation</name>
    <message>
        <source>STR_AUTHENTICATION_STATE</source>
        <translation>Authentication PIN state</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_BLOCKED</source>
        <translation>Blocked</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_ACTIVE</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>STR_NEW_AUTHENTICATION_PIN</source>
        <translation>New authentication PIN</translation>
    </message>
    <message>
        <source>STR_NEW_AUTHENTICATION_CONFIRM_PIN</source>
        <translation>Confirm the new authentication PIN</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_ACTIVATION_TITLE</source>
        <translation>Authentication PIN activation</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_ACTIVATION_SUCCESS</source>
        <translation>The authentication PIN is active.</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_ACTIVATION_ERROR</source>
        <translation>The activation code is wrong.</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_LABEL</source>
        <translation>Authentication certificate</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_DESCRIPTION</source>
        <translation>The authentication certificate is suspended. Activate it to use it.</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_ACTIVATION_TITLE</source>
        <translation>Authentication certificate</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_ACTIVATION_SUCCESS</source>
        <translation>The authentication certificate was activated.</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_ACTIVATION_ERROR</source>
        <translation>Authentication certificate activation failed</translation>
    </message>
    <message>
        <source>STR_ZQ_PLUGIN_ERROR</source>
        <translation>The identity service plug-in is not installed. Certificates are activated at</translation>
    </message>
    <message>
        <source>STR_ZQ_PLUGIN_SUPPORT</source>
        <translation>Citizens' support:</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_TITLE_TEXT</source>
        <translation>Activate the PIN</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_TEXT</source>
        <translation>Type the activation code from the letter you received with your card, then choose the new PIN (4 to 8 digits).</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_PUK</source>
        <translation>Activation code</translation>
    </message>
    <message>
        <source>STR_PUK_DESC</source>
        <translation>The 8 digits printed in your card's letter.</translation>
    </message>
    <message>
        <source>STR_PINS_DONT_MATCH</source>
        <translation>The PINs do not match.</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_BUTTON</source>
        <translation>Activate</translation>
    </message>
    <message>
        <source>STR_ACTIVATE</source>
        <translation>Activate</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_DELAY</source>
        <translation>The activation may take a few minutes.</translation>
    </message>
    <message>
        <source>STR_ZQ_PLUGIN_ATTR_ERROR</source>
        <translation>The identity service plug-in is not installed, so the attributes cannot be asked for. See</translation>
    </message>
</context>
<context>
    <name>PageSignatureActivation</name>
    <message>
        <source>STR_SIGNATURE_STATE</source>
        <translation>Signature PIN state</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_BLOCKED</source>
        <translation>Blocked</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_ACTIVE</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>STR_NEW_SIGNATURE_PIN</source>
        <translation>New signature PIN</translation>
    </message>
    <message>
        <source>STR_NEW_SIGNATURE_CONFIRM_PIN</source>
        <translation>Confirm the new signature PIN</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_ACTIVATION_TITLE</source>
        <translation>Signature PIN activation</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_ACTIVATION_SUCCESS</source>
        <translation>The signature PIN is active.</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_ACTIVATION_ERROR</source>
        <translation>The activation code is wrong.</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_LABEL</source>
        <translation>Signature certificate</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_DESCRIPTION</source>
        <translation>The signature certificate is suspended. Activate it to use it.</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_ACTIVATION_TITLE</source>
        <translation>Signature certificate</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_ACTIVATION_SUCCESS</source>
        <translation>The signature certificate was activated.</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_ACTIVATION_ERROR</source>
        <translation>Signature certificate activation failed</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_TITLE_TEXT</source>
        <translation>Activate the PIN</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_TEXT</source>
        <translation>Type the activation code from the letter you received with your card, then choose the new PIN (4 to 8 digits).</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_PUK</source>
        <translation>Activation code</translation>
    </message>
    <message>
        <source>STR_PUK_DESC</source>
        <translation>The 8 digits printed in your card's letter.</translation>
    </message>
    <message>
        <source>STR_PINS_DONT_MATCH</source>
        <translation>The PINs do not match.</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_BUTTON</source>
        <translation>Activate</translation>
    </message>
    <message>
        <source>STR_ACTIVATE</source>
        <translation>Activate</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_DELAY</source>
        <translation>The activation may take a few minutes.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_WRONG_CERT_ERROR</source>
        <translation>The certificate chosen is not the card's.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_PLUGIN_ERROR</source>
        <translation>The identity service plug-in failed.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_INTERNET_ERROR</source>
        <translation>No connection to the Internet.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_SERVER_ERROR</source>
        <translation>The activation service did not answer correctly.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_USER_CANCELED_ERROR</source>
        <translation>The activation was cancelled.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_COMM_ERROR</source>
        <translation>The card could not be reached.</translation>
    </message>
    <message>
        <source>STR_AUTH_PIN_BLOCKED</source>
        <translation>The authentication PIN is blocked.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_ERROR</source>
        <translation>The certificate could not be activated.</translation>
    </message>
</context>
<context>
    <name>PageCardPrint</name>
    <message>
        <source>STR_CREATE_SUCESS</source>
        <translation>File saved</translation>
    </message>
    <message>
        <source>STR_CREATE_OPEN</source>
        <translation>The file was saved. Do you want to open it?</translation>
    </message>
</context>
<context>
    <name>Popup File</name>
    <message>
        <source>STR_POPUP_FILE_OUTPUT</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_OPEN</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>STR_NOT_FOUND_TITLE</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>STR_NOT_FOUND_TEXT</source>
        <translation>The manual is not installed on this computer.</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_INPUT</source>
        <translation>Choose a file</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_UNIQUE</source>
        <translation>Only one file</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_UNIQUE_MULTI</source>
        <translation>Drop only one file at a time.</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_INPUT_MULTI</source>
        <translation>Files to sign</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_OUTPUT_FOLDER</source>
        <translation>Choose the folder for the signed files</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_ALL</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_PDF_DOCUMENT</source>
        <translation>PDF document</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_ASIC</source>
        <translation>ASiC container with XAdES</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_IMAGES</source>
        <translation>Image files</translation>
    </message>
</context>
<context>
    <name>PageCardAdress</name>
    <message>
        <source>STR_ADDRESS</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>STR_CHANGE_ADDRESS</source>
        <translation>Change of address</translation>
    </message>
    <message>
        <source>STR_CHANGE_ADDRESS_DESCRIPTION</source>
        <translation>You can ask for the change of the address on your card on the government portal. You will need your card, its reader and the authentication PIN.</translation>
    </message>
    <message>
        <source>STR_CHANGE_ADDRESS_ACCESS</source>
        <translation>Open the address-change service in your browser</translation>
    </message>
    <message>
        <source>STR_CHANGE_ADDRESS_BUTTON</source>
        <translation>Change address</translation>
    </message>
    <message>
        <source>STR_NO_WEB_BROWSER</source>
        <translation>No web browser was found on this computer. Open this address in a web browser:</translation>
    </message>
</context>
<context>
    <name>PageCardNotesPrivate</name>
    <message>
        <source>STR_NOTES_PAGE</source>
        <translation>Private notes</translation>
    </message>
    <message>
        <source>STR_NOTES_DESCRIPTION_PAGE</source>
        <translation>Notes that only you can read, after the authentication PIN.</translation>
    </message>
</context>
<context>
    <name>PageHelpDocOnline</name>
    <message>
        <source>STR_HELP_DOC_TITLE</source>
        <translation>Welcome to the identity card application</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_SUB_TITLE</source>
        <translation>With your card and a card reader this application lets you:</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC</source>
        <translation>Topics</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_1</source>
        <translation>See the data and the photo of your card</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_2</source>
        <translation>Read and write the personal notes of the card</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_4</source>
        <translation>Sign documents with your card</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_5</source>
        <translation>Manage the PIN codes and certificates of your card</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_6</source>
        <translation>Use the online services of the identity agency</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_ONLINE</source>
        <translation>Manuals</translation>
    </message>
    <message>
        <source>STR_HELP_URL</source>
        <translation>User manual</translation>
    </message>
    <message>
        <source>STR_HELP_URL_SDK</source>
        <translation>SDK manual</translation>
    </message>
    <message>
        <source>STR_HOME_REMINDER</source>
        <translation>Do not show this page at start</translation>
    </message>
</context>
<context>
    <name>PageDefinitionsApp</name>
    <message>
        <source>STR_CARD_READER_TITLE</source>
        <translation>Card reader</translation>
    </message>
    <message>
        <source>STR_CARD_READER_TEXT</source>
        <translation>The reader the program uses:</translation>
    </message>
    <message>
        <source>STR_PINPAD_TITLE</source>
        <translation>PIN pad</translation>
    </message>
    <message>
        <source>STR_PINPAD_ENABLE</source>
        <translation>Enter the PINs on the reader's keypad when it has one</translation>
    </message>
    <message>
        <source>STR_USE_PINPAD</source>
        <translation>PIN pad</translation>
    </message>
    <message>
        <source>STR_START_TITLE</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>STR_START_AUTO</source>
        <translation>Start the program with the desktop session</translation>
    </message>
    <message>
        <source>STR_LANGUAGE_TITLE</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>STR_LOOKS_TITLE</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>STR_SHOW_ANIMATIONS</source>
        <translation>Show animations</translation>
    </message>
    <message>
        <source>STR_DEBUG_MODE_TITLE</source>
        <translation>Debug mode</translation>
    </message>
    <message>
        <source>STR_DEBUG_MODE_DESCRIPTION</source>
        <translation>Writes detailed log files that help the support team find a problem.</translation>
    </message>
    <message>
        <source>STR_DEBUG_MODE_ENABLE</source>
        <translation>Switch debug mode on</translation>
    </message>
    <message>
        <source>STR_ACCEL_TITLE</source>
        <translation>Graphics acceleration</translation>
    </message>
    <message>
        <source>STR_ACCEL_GRAPHICS</source>
        <translation>Use graphics acceleration</translation>
    </message>
    <message>
        <source>STR_ACCEL_GRAPHICS_TEXT</source>
        <translation>OpenGL version in use</translation>
    </message>
    <message>
        <source>STR_ACCEL_GRAPHICS_TEXT_DESCRIPTION</source>
        <translation>Switch it off when the window shows wrongly on this computer.</translation>
    </message>
    <message>
        <source>STR_NETWORK_TITLE</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>STR_NETWORK_SYSTEM_PROXY</source>
        <translation>Use the system's proxy settings</translation>
    </message>
    <message>
        <source>STR_NETWORK_MANUAL_PROXY</source>
        <translation>Use this proxy server</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_ADDRESS</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_PORT</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_ADDRESS_REFUSED</source>
        <translation>This address is not saved: type a host name or an IPv4 or IPv6 address, without a port.</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_PORT_MISSING</source>
        <translation>The proxy server is not saved without its port (%1 to %2).</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_PAC_RULE</source>
        <translation>A proxy auto-configuration (PAC) file chooses the proxy of each request: %1. The user name and password are sent only to a proxy that it names at the address and port of the manual proxy above, never to another proxy.</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_PORT_REFUSED</source>
        <translation>This port is not saved: type a number from %1 to %2, without a leading zero.</translation>
    </message>
    <message>
        <source>STR_NETWORK_AUTH</source>
        <translation>The proxy asks for a user name and password</translation>
    </message>
    <message>
        <source>STR_NETWORK_AUTH_USERNAME</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>STR_NETWORK_AUTH_PASSWORD</source>
        <translation>Password</translation>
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
        <translation>Document to sign</translation>
    </message>
    <message>
        <source>STR_SIGN_TITLE_FILE</source>
        <translation>Choose a PDF document</translation>
    </message>
    <message>
        <source>STR_SIGN_DROP</source>
        <translation>Drop a PDF document here or click to choose one</translation>
    </message>
    <message>
        <source>STR_SIGN_ADD_BUTTON</source>
        <translation>Add file</translation>
    </message>
    <message>
        <source>STR_SIGN_PAGE</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>STR_SIGN_LAST</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>STR_SIGN_REMOVE_BUTTON</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>STR_SIGN_SIGN_BUTTON</source>
        <translation>Sign</translation>
    </message>
    <message>
        <source>STR_SIGN_DROP_MULTI</source>
        <translation>Drop files or folders here or click to choose them</translation>
    </message>
    <message>
        <source>STR_SIGN_ADD_MULTI_BUTTON</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>STR_SIGN_REMOVE_MULTI_BUTTON</source>
        <translation>Remove all</translation>
    </message>
    <message>
        <source>STR_SIGN_SETTINGS</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>STR_SIGN_PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>STR_SIGN_ANY_FILE</source>
        <translation>Any file (XAdES)</translation>
    </message>
    <message>
        <source>STR_SIGN_REASON</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>STR_SIGN_LOCAL</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>STR_SIGN_PREVIEW</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>STR_SIGN_VISIBLE</source>
        <translation>Visible signature</translation>
    </message>
    <message>
        <source>STR_SIGN_REDUCED</source>
        <translation>Small signature</translation>
    </message>
    <message>
        <source>STR_SIGN_SUCESS</source>
        <translation>File signed</translation>
    </message>
    <message>
        <source>STR_SIGN_SUCESS_MULTI</source>
        <translation>Files signed</translation>
    </message>
    <message>
        <source>STR_SIGN_FAIL</source>
        <translation>Signature failed</translation>
    </message>
    <message>
        <source>STR_SIGN_OPEN</source>
        <translation>The file was signed. Do you want to open it?</translation>
    </message>
    <message>
        <source>STR_SIGN_OPEN_MULTI</source>
        <translation>The files were signed. Do you want to open their folder?</translation>
    </message>
    <message>
        <source>STR_SIGN_FILE_PERMISSION_FAIL</source>
        <translation>The signed file could not be written: you may not write in that folder.</translation>
    </message>
    <message>
        <source>STR_SIGN_PDF_FILE_UNSUPPORTED</source>
        <translation>This PDF document cannot be signed: its format is not supported.</translation>
    </message>
    <message>
        <source>STR_SIGN_GENERIC_ERROR</source>
        <translation>The document could not be signed. Error code:</translation>
    </message>
    <message>
        <source>STR_SIGN_OUTPUT_FOLDER_GONE</source>
        <translation>The folder for the signed files no longer exists.</translation>
    </message>
    <message>
        <source>STR_SIGN_OUTPUT_IS_INPUT</source>
        <translation>The signed file cannot replace a file being signed. Choose another name.</translation>
    </message>
    <message>
        <source>STR_SIGN_BATCH_REPLACES_INPUT</source>
        <translation>The signed copy of another file of the list would replace this file of the list: %1. Choose another folder.</translation>
    </message>
    <message>
        <source>STR_SIGN_REPLACE_TITLE</source>
        <translation>Replace files?</translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_FILES_UNREADABLE</source>
        <translation>
            <numerusform>This file no longer exists or cannot be read, and was not signed: %1</numerusform>
            <numerusform>These files no longer exist or cannot be read, and were not signed: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_FILES_NOT_PDF</source>
        <translation>
            <numerusform>This file is no longer a readable PDF document, and was not signed: %1</numerusform>
            <numerusform>These files are no longer readable PDF documents, and were not signed: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>STR_SIGN_BATCH_COPIES_SHARE_A_NAME</source>
        <translation>Two files of the list would have signed copies of the same name in this folder, and one would replace the other: %1. Rename one of the files, or sign them in two batches.</translation>
    </message>
    <message>
        <source>STR_SIGN_FILE_DAMAGED</source>
        <translation>This PDF document is damaged, and cannot be signed without losing part of it: %1</translation>
    </message>
    <message>
        <source>STR_SIGN_FILE_ENCRYPTED</source>
        <translation>This PDF document is encrypted, and cannot be signed: %1</translation>
    </message>
    <message>
        <source>STR_SIGN_COPIES_GONE</source>
        <translation>Signed copies are no longer in the folder for the signed files.</translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_FILES_PAGE_MISSING</source>
        <translation>
            <numerusform>This file no longer has the page chosen for the signature, and was not signed: %1</numerusform>
            <numerusform>These files no longer have the page chosen for the signature, and were not signed: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_BATCH_WRITTEN</source>
        <translation>
            <numerusform>Signed copy saved: %1</numerusform>
            <numerusform>Signed copies saved: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_BATCH_WRITTEN_GONE</source>
        <translation>
            <numerusform>Signed copy written, but removed with the folder: %1</numerusform>
            <numerusform>Signed copies written, but removed with the folder: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_BATCH_NOT_SIGNED</source>
        <translation>
            <numerusform>Not signed: %1</numerusform>
            <numerusform>Not signed: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>STR_SIGN_BATCH_REPLACES_FILES</source>
        <translation>Files of these names are already in the folder and would be replaced: %1. Replace them?</translation>
    </message>
    <message>
        <source>STR_SIGN_REPLACE_BUTTON</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>STR_SIGN_PREVIEW_ERROR</source>
        <translation>This page cannot be shown.</translation>
    </message>
    <message>
        <source>STR_SIGN_SEAL_DOES_NOT_FIT</source>
        <translation>The page is smaller than the signature seal, so the seal cannot be placed on it. Choose another page, or sign without a visible signature.</translation>
    </message>
    <message>
        <source>STR_SIGN_SEAL_DOES_NOT_FIT_FILE</source>
        <translation>The page of %1 is smaller than the signature seal, so the seal cannot be placed on it. Choose another page, or sign without a visible signature.</translation>
    </message>
    <message>
        <source>STR_LOAD_PDF_ERROR</source>
        <translation>Error loading the file</translation>
    </message>
    <message>
        <source>STR_LOAD_PDF_ERROR_MSG</source>
        <translation>The file is not a PDF document or is damaged.</translation>
    </message>
    <message>
        <source>STR_LOAD_ENCRYPTED_PDF_ERROR_MSG</source>
        <translation>Encrypted PDF documents cannot be signed.</translation>
    </message>
    <message>
        <source>STR_LOAD_ADVANCED_PDF_ERROR_MSG</source>
        <translation>The file is not a readable PDF document. To sign any kind of file, choose the XAdES format.</translation>
    </message>
    <message>
        <source>STR_SIGN_NOT_PREVIEW</source>
        <translation>No preview for this format</translation>
    </message>
    <message>
        <source>STR_SIGN_LOCATION</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>STR_SIGN_NAV_DESCRIPTION</source>
        <translation>Signature preview. Move the signature with the arrow keys.</translation>
    </message>
    <message>
        <source>STR_TIME_STAMP_FAILED</source>
        <translation>The signature was made, but the time-stamp could not be added.</translation>
    </message>
    <message>
        <source>STR_TIME_STAMP_MULTI_FAILED</source>
        <translation>The signatures were made, but the time-stamp could not be added to some of them.</translation>
    </message>
    <message>
        <source>STR_SIGN_PDF_FILES</source>
        <translation>Signs PDF documents, each with its own signature inside the document.</translation>
    </message>
    <message>
        <source>STR_SIGN_PACKAGE</source>
        <translation>Signs files of any kind together in one ASiC container with a XAdES signature.</translation>
    </message>
    <message>
        <source>STR_FILE_UPLOAD_FAIL</source>
        <translation>File already added</translation>
    </message>
    <message>
        <source>STR_FILE_ALREADY_UPLOADED</source>
        <translation>The file was already in the list and was not added again.</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_TITLE</source>
        <translation>Signing documents</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_SUB_TITLE</source>
        <translation>Your card signs documents with a qualified electronic signature. Learn more on the identity agency's site.</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_TOPIC_1</source>
        <translation>Simple signature: sign one PDF document with a visible signature that you place on the page of your choice.</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_TOPIC_2</source>
        <translation>Advanced signature: sign several PDF documents at once, with a reason, a location and a visible or invisible signature, or sign files of any kind in an ASiC container.</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_LINK</source>
        <translation>More about signing with your card</translation>
    </message>
</context>
<context>
    <name>PageDefinitionsData</name>
    <message>
        <source>STR_APP_CACHE_TITLE</source>
        <translation>Card files kept by the program</translation>
    </message>
    <message>
        <source>STR_APP_CACHE_TEXT</source>
        <translation>The program keeps a copy of the card's files it has read, so that the next reading is faster. You can remove them: they are read from the card again when needed.</translation>
    </message>
    <message>
        <source>STR_CLEAR_CACHE_BUTTON</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>PageDataApp</name>
    <message>
        <source>STR_CLEAR_CACHE_NO_INFO</source>
        <translation>Measuring the files…</translation>
    </message>
    <message>
        <source>STR_SIZE_OF_CACHE</source>
        <translation>Size of the files:</translation>
    </message>
    <message>
        <source>STR_CLEAR_CACHE</source>
        <translation>Card files</translation>
    </message>
    <message>
        <source>STR_CLEAR_CACHE_SUCC</source>
        <translation>The card files were removed.</translation>
    </message>
    <message>
        <source>STR_CLEAR_CACHE_FAIL</source>
        <translation>The card files could not be removed.</translation>
    </message>
    <message>
        <source>STR_CACHE_NOT_READABLE</source>
        <translation>The folder of the card files cannot be read.</translation>
    </message>
</context>
<context>
    <name>PageDefinitionsSignSettings</name>
    <message>
        <source>STR_CERTIFICATES_TITLE</source>
        <translation>The card's certificates</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_TEXT</source>
        <translation>Registered on this computer, the card's certificates can be used by your other programs (web browser, e-mail) while the card is in the reader.</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_REGISTER</source>
        <translation>Register the certificates when a card is inserted</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_REMOVE</source>
        <translation>Remove the certificates when the card is removed</translation>
    </message>
    <message>
        <source>STR_OUTLOOK_TITLE</source>
        <translation>Outlook</translation>
    </message>
    <message>
        <source>STR_OUTLOOK_DISABLE_NAME_CHECKS</source>
        <translation>Do not check the names of signed e-mail</translation>
    </message>
</context>
<context>
    <name>SettingsNotice</name>
    <message>
        <source>STR_SETTINGS_DAMAGED_TITLE</source>
        <translation>Settings file damaged</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FILE_DAMAGED</source>
        <translation>The settings file %1 cannot be read: at line %2, %3. Until it is corrected, none of its settings is used (the program starts with the default ones) and no change of a setting is saved in it. Correct the file at that line, then start the program again.</translation>
    </message>
    <message>
        <source>STR_SETTINGS_UNREADABLE_TITLE</source>
        <translation>Settings file unreadable</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FILE_UNREADABLE</source>
        <translation>The settings file %1 cannot be read: %2. Until it can be read, none of its settings is used (the program starts with the default ones) and no change of a setting is saved in it. Make it a file that you may read and write, then start the program again.</translation>
    </message>
    <message>
        <source>STR_SETTINGS_READ_ERROR_FOLDER</source>
        <translation>it is a folder, not a file</translation>
    </message>
    <message>
        <source>STR_SETTINGS_READ_ERROR_PERMISSION</source>
        <translation>you are not allowed to read it</translation>
    </message>
    <message>
        <source>STR_SETTINGS_READ_ERROR_PATH</source>
        <translation>a part of its path is a file, not a folder</translation>
    </message>
    <message>
        <source>STR_SETTINGS_READ_ERROR_NOT_A_FILE</source>
        <translation>it is not an ordinary file (a device, a pipe or a socket)</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_VALUE_BEFORE_SECTION</source>
        <translation>a value comes before the first section</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_NOT_A_LINE</source>
        <translation>the line is neither a section, a value nor a comment</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_SECTION_NOT_CLOSED</source>
        <translation>a section's line does not end with ']'</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_SECTION_NAME</source>
        <translation>a section's name is not valid</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_SECTION_TWICE</source>
        <translation>the section appears a second time (add its lines to the section above instead)</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_VALUE_NAME</source>
        <translation>a value's name is not valid</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_VALUE_TWICE</source>
        <translation>the value appears a second time in its section</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_UNKNOWN_TYPE</source>
        <translation>a value's type is unknown (sz: or dword: is expected)</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_TEXT</source>
        <translation>a text value holds a control character or an unknown escape</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_NUMBER</source>
        <translation>a number value is not a valid number</translation>
    </message>
    <message>
        <source>STR_SETTING_NOT_SAVED_TITLE</source>
        <translation>Setting not saved</translation>
    </message>
    <message>
        <source>STR_SETTING_NOT_SAVED</source>
        <translation>The change could not be saved: it holds only until the program ends.</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FILE_NOT_WRITTEN</source>
        <translation>The settings file %1 could not be written: %2.</translation>
    </message>
    <message>
        <source>STR_SETTINGS_WRITE_ERROR_PERMISSION</source>
        <translation>Permission denied</translation>
    </message>
</context>
</TS>
