<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
<context>
    <name>MainMenuModel</name>
    <message>
        <source>STR_MENU_SIGN_CARD</source>
        <translation>Cartão</translation>
    </message>
    <message>
        <source>STR_MENU_IDENTITY</source>
        <translation>Identidade</translation>
    </message>
    <message>
        <source>STR_MENU_OTHER_DATA</source>
        <translation>Outros dados</translation>
    </message>
    <message>
        <source>STR_MENU_ADDRESS</source>
        <translation>Morada</translation>
    </message>
    <message>
        <source>STR_MENU_NOTES</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>STR_MENU_NOTES_PRIVATE</source>
        <translation>Notas privadas</translation>
    </message>
    <message>
        <source>STR_MENU_ONLINE_SERVICES</source>
        <translation>Serviços online</translation>
    </message>
    <message>
        <source>STR_MENU_ONLINE_DATA</source>
        <translation>Atributos online</translation>
    </message>
    <message>
        <source>STR_MENU_CHANGE_ADDRESS</source>
        <translation>Alteração de morada</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN</source>
        <translation>Assinatura</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN_HELP</source>
        <translation>Como assinar</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN_SIMPLE</source>
        <translation>Assinatura simples</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN_ADVANCE</source>
        <translation>Assinatura avançada</translation>
    </message>
    <message>
        <source>STR_MENU_SECURITY</source>
        <translation>Segurança</translation>
    </message>
    <message>
        <source>STR_MENU_CERTIFICATES</source>
        <translation>Certificados</translation>
    </message>
    <message>
        <source>STR_MENU_PIN_CODES</source>
        <translation>Códigos PIN</translation>
    </message>
    <message>
        <source>STR_MENU_ACTIVATE_AUTH</source>
        <translation>Ativar autenticação</translation>
    </message>
    <message>
        <source>STR_MENU_ACTIVATE_SIGN</source>
        <translation>Ativar assinatura</translation>
    </message>
</context>
<context>
    <name>MainMenuBottomModel</name>
    <message>
        <source>STR_MENU_DEFINITIONS</source>
        <translation>Definições</translation>
    </message>
    <message>
        <source>STR_MENU_CUSTOM_SIGN</source>
        <translation>Imagem da assinatura</translation>
    </message>
    <message>
        <source>STR_MENU_APP_SETTINGS</source>
        <translation>Aplicação</translation>
    </message>
    <message>
        <source>STR_MENU_SIGN_SETTINGS</source>
        <translation>Definições de assinatura</translation>
    </message>
    <message>
        <source>STR_MENU_APP_DATA</source>
        <translation>Dados da aplicação</translation>
    </message>
    <message>
        <source>STR_MENU_HELP</source>
        <translation>Ajuda</translation>
    </message>
    <message>
        <source>STR_MENU_DOCUMENTATION</source>
        <translation>Documentação</translation>
    </message>
    <message>
        <source>STR_MENU_ABOUT</source>
        <translation>Acerca</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>STR_HOXAN_EXCLUSIVE</source>
        <translation>Para uso exclusivo do titular do cartão</translation>
    </message>
    <message>
        <source>STR_RUN_MODE</source>
        <translation>Modo de teste</translation>
    </message>
    <message>
        <source>STR_RUN_DEBUG_MODE</source>
        <translation>Modo de depuração</translation>
    </message>
    <message>
        <source>STR_WARNING</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>STR_MULTIPLE_CARDS_DETECTED</source>
        <translation>Foram encontrados cartões em mais do que um leitor. Escolha o leitor a usar:</translation>
    </message>
    <message>
        <source>STR_CHANGE_READER_INFO</source>
        <translation>Pode mudar de leitor mais tarde nas definições da aplicação.</translation>
    </message>
</context>
<context>
    <name>PageHelpAbout</name>
    <message>
        <source>STR_HELP_APP_VERSION</source>
        <translation>Versão</translation>
    </message>
</context>
<context>
    <name>PageCardNotes</name>
    <message>
        <source>STR_UNSAVED_NOTES_TITLE</source>
        <translation>Notas por guardar</translation>
    </message>
    <message>
        <source>STR_UNSAVED_NOTES_DESCRIPTION</source>
        <translation>As notas foram alteradas e não foram gravadas no cartão. Sair desta página descarta as alterações.</translation>
    </message>
    <message>
        <source>STR_UNSAVED_NOTES_LEAVE</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>STR_UNSAVED_NOTES_STAY</source>
        <translation>Ficar</translation>
    </message>
</context>
<context>
    <name>Popup Card</name>
    <message>
        <source>STR_SHOW_WINDOWS</source>
        <translation>Janela de mensagem:</translation>
    </message>
    <message>
        <source>STR_POPUP_ERROR</source>
        <translation>Erro</translation>
    </message>
    <message>
        <source>STR_GENERIC_ERROR_MSG</source>
        <translation>A operação falhou com um erro inesperado.</translation>
    </message>
    <message>
        <source>STR_ERROR_CODE</source>
        <translation>Código de erro: </translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_IMPORT_ERROR_MSG</source>
        <translation>Não foi possível registar os certificados do cartão neste computador.</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_REMOVE_ERROR_MSG</source>
        <translation>Não foi possível remover os certificados do cartão deste computador.</translation>
    </message>
    <message>
        <source>STR_POPUP_NO_CARD_READER</source>
        <translation>Não foi encontrado nenhum leitor de cartões. Ligue um leitor e tente de novo.</translation>
    </message>
    <message>
        <source>STR_POPUP_NO_CARD</source>
        <translation>Não foi encontrado nenhum cartão no leitor. Insira o seu cartão.</translation>
    </message>
    <message>
        <source>STR_SOD_VALIDATION_ERROR</source>
        <translation>Não foi possível verificar os dados do cartão com o seu objeto de segurança.</translation>
    </message>
    <message>
        <source>STR_POPUP_PIN_CANCELED</source>
        <translation>A introdução do PIN foi cancelada.</translation>
    </message>
    <message>
        <source>STR_POPUP_PIN_TIMEOUT</source>
        <translation>O tempo para introduzir o PIN esgotou-se.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_PIN_BLOCKED</source>
        <translation>O PIN está bloqueado.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_ACCESS_ERROR</source>
        <translation>Não foi possível ler o cartão.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_READ</source>
        <translation>Leitura do cartão</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_REMOVED</source>
        <translation>O cartão foi retirado do leitor.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_CHANGED</source>
        <translation>O cartão no leitor mudou. A ler de novo.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_READ_UNKNOWN</source>
        <translation>Ocorreu um evento desconhecido com o cartão no leitor.</translation>
    </message>
</context>
<context>
    <name>GAPI</name>
    <message>
        <source>STR_EMPTY_FIELD</source>
        <translation>Campo vazio</translation>
    </message>
    <message>
        <source>STR_DOCUMENT_NUMBER_SHORT</source>
        <translation>N.º doc.</translation>
    </message>
</context>
<context>
    <name>PageHOXANAttributes</name>
    <message>
        <source>STR_LOADING_TEXT</source>
        <translation>A ligar...</translation>
    </message>
</context>
<context>
    <name>PageDefinitionsSignature</name>
    <message>
        <source>STR_CUSTOM_SIGN_BY</source>
        <translation>Assinado por</translation>
    </message>
</context>
<context>
    <name>Functions</name>
    <message>
        <source>STR_STATUS_UNKNOWN</source>
        <translation>Desconhecido</translation>
    </message>
    <message>
        <source>STR_STATUS_REVOKED</source>
        <translation>Revogado</translation>
    </message>
    <message>
        <source>STR_STATUS_SUSPENDED</source>
        <translation>Suspenso</translation>
    </message>
    <message>
        <source>STR_STATUS_NETWORK_ERROR</source>
        <translation>Erro de rede</translation>
    </message>
    <message>
        <source>STR_STATUS_ISSUER</source>
        <translation>Emissor desconhecido</translation>
    </message>
    <message>
        <source>STR_STATUS_ERROR</source>
        <translation>Erro de validação</translation>
    </message>
    <message>
        <source>STR_STATUS_VALID</source>
        <translation>Válido</translation>
    </message>
    <message>
        <source>STR_STATUS_EXPIRED</source>
        <translation>Expirado</translation>
    </message>
</context>
</TS>
