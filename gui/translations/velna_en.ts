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
</context>
<context>
    <name>GAPI</name>
    <message>
        <source>STR_EMPTY_FIELD</source>
        <translation>Empty field</translation>
    </message>
    <message>
        <source>STR_DOCUMENT_NUMBER_SHORT</source>
        <translation>Doc. no.</translation>
    </message>
</context>
<context>
    <name>PageHOXANAttributes</name>
    <message>
        <source>STR_LOADING_TEXT</source>
        <translation>Connecting...</translation>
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
</TS>
