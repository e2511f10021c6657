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
        <source>STR_POPUP_CARD_CHANGED</source>
        <translation>The card in the reader changed. Reading it again.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_READ_UNKNOWN</source>
        <translation>Something happened to the card in the reader.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_REMAIN</source>
        <translation>Remaining:</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_TRIES</source>
        <translation>tries</translation>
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
        <source>STR_HOXAN_WS_SERVER_ERROR</source>
        <translation>The attribute service did not answer as expected.</translation>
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
    <message>
        <source>STR_NOTES_PAGE_SIZE</source>
        <translation>Space used</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_SAVE</source>
        <translation>Save</translation>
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
</TS>
