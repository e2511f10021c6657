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
    <message>
        <source>STR_NOTES_PAGE</source>
        <translation>Notas públicas</translation>
    </message>
    <message>
        <source>STR_NOTES_DESCRIPTION_PAGE</source>
        <translation>Notas que qualquer pessoa com o cartão pode ler. Para as gravar é pedido o PIN de autenticação.</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_SIZE</source>
        <translation>Espaço ocupado</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_SAVE</source>
        <translation>Gravar</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_WARNING</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_MAX_SIZE</source>
        <translation>As notas atingiram o tamanho máximo que o cartão suporta.</translation>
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
    <message>
        <source>STR_POPUP_CARD_REMAIN</source>
        <translation>Restam:</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_TRIES</source>
        <translation>tentativas</translation>
    </message>
</context>
<context>
    <name>GAPI</name>
    <message>
        <source>STR_POPUP_SUCESS</source>
        <translation>Sucesso</translation>
    </message>
    <message>
        <source>STR_PERSONAL_NOTES_SUCESS</source>
        <translation>As notas foram gravadas no cartão.</translation>
    </message>
    <message>
        <source>STR_POPUP_ERROR</source>
        <translation>Erro</translation>
    </message>
    <message>
        <source>STR_PERSONAL_NOTES_ERROR</source>
        <translation>Não foi possível gravar as notas no cartão.</translation>
    </message>
    <message>
        <source>STR_EMPTY_FIELD</source>
        <translation>Campo vazio</translation>
    </message>
    <message>
        <source>STR_DOCUMENT_NUMBER_SHORT</source>
        <translation>N.º doc.</translation>
    </message>
    <message>
        <source>STR_GIVEN_NAME</source>
        <translation>Nome(s)</translation>
    </message>
    <message>
        <source>STR_SURNAME</source>
        <translation>Apelido(s)</translation>
    </message>
    <message>
        <source>STR_GENDER</source>
        <translation>Sexo</translation>
    </message>
    <message>
        <source>STR_HEIGHT</source>
        <translation>Altura</translation>
    </message>
    <message>
        <source>STR_NATIONALITY</source>
        <translation>Nacionalidade</translation>
    </message>
    <message>
        <source>STR_DATE_OF_BIRTH</source>
        <translation>Data de nascimento</translation>
    </message>
    <message>
        <source>STR_DOCUMENT_NUMBER</source>
        <translation>N.º do documento</translation>
    </message>
    <message>
        <source>STR_VALIDITY_DATE</source>
        <translation>Data de validade</translation>
    </message>
    <message>
        <source>STR_COUNTRY</source>
        <translation>País</translation>
    </message>
    <message>
        <source>STR_PLACE_OF_BIRTH</source>
        <translation>Local de nascimento</translation>
    </message>
    <message>
        <source>STR_AFFILIATION</source>
        <translation>Filiação</translation>
    </message>
    <message>
        <source>STR_NOTES</source>
        <translation>Indicações eventuais</translation>
    </message>
    <message>
        <source>STR_PHOTO</source>
        <translation>Fotografia do titular</translation>
    </message>
    <message>
        <source>STR_EXPORT_PHOTO</source>
        <translation>Exportar fotografia</translation>
    </message>
    <message>
        <source>STR_EXPORT_PHOTO_CLOSE</source>
        <translation>Fechar exportação da fotografia</translation>
    </message>
    <message>
        <source>STR_EXPORT_AS</source>
        <translation>Exportar como</translation>
    </message>
    <message>
        <source>STR_SAVE_PHOTO_ERROR</source>
        <translation>Não foi possível guardar a fotografia. Verifique se a pasta existe e se tem permissão de escrita.</translation>
    </message>
    <message>
        <source>STR_TITLE_TYPE</source>
        <translation>Tipo de título</translation>
    </message>
    <message>
        <source>STR_CARD_VERSION</source>
        <translation>Versão do cartão</translation>
    </message>
    <message>
        <source>STR_DELIVERY_DATE</source>
        <translation>Data de emissão</translation>
    </message>
    <message>
        <source>STR_DELIVERY_ENTITY</source>
        <translation>Entidade emissora</translation>
    </message>
    <message>
        <source>STR_DOCUMENT_TYPE</source>
        <translation>Tipo de documento</translation>
    </message>
    <message>
        <source>STR_DELIVERY_LOCATION</source>
        <translation>Local de pedido</translation>
    </message>
    <message>
        <source>STR_CARD_NUMBER</source>
        <translation>Número do cartão</translation>
    </message>
</context>
<context>
    <name>PageHOXANAttributes</name>
    <message>
        <source>STR_LOADING_TEXT</source>
        <translation>A ligar...</translation>
    </message>
    <message>
        <source>STR_LOAD_ATTRIBUTES_TILE</source>
        <translation>Atributos do titular</translation>
    </message>
    <message>
        <source>STR_LOAD_ATTRIBUTES_DESCRIPTION</source>
        <translation>A agência de identificação guarda atributos do titular, como qualificações profissionais. A aplicação pode pedi-los à agência com o seu cartão.</translation>
    </message>
    <message>
        <source>STR_LOAD_ATTRIBUTES_DESCRIPTION2</source>
        <translation>Pedir os atributos à agência</translation>
    </message>
    <message>
        <source>STR_LOAD_ATTRIBUTES_BUTTON</source>
        <translation>Carregar atributos</translation>
    </message>
    <message>
        <source>STR_HOXAN_WEBSERVICE_ERROR</source>
        <translation>Serviço de atributos</translation>
    </message>
    <message>
        <source>STR_PLUGIN_ERROR</source>
        <translation>Não foi possível usar o módulo de serviços de identidade.</translation>
    </message>
    <message>
        <source>STR_INTERNET_ERROR</source>
        <translation>Não foi possível contactar o serviço de atributos. Verifique a ligação à Internet.</translation>
    </message>
    <message>
        <source>STR_HOXAN_WS_SERVER_ERROR</source>
        <translation>O serviço de atributos não respondeu como esperado.</translation>
    </message>
    <message>
        <source>STR_USER_CANCELED_ERROR</source>
        <translation>A operação foi cancelada.</translation>
    </message>
    <message>
        <source>STR_CARD_ACCESS_ERROR</source>
        <translation>Não foi possível ler o cartão.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_COMM_ERROR</source>
        <translation>A comunicação com o cartão falhou.</translation>
    </message>
    <message>
        <source>STR_AUTH_PIN_BLOCKED</source>
        <translation>O PIN de autenticação está bloqueado.</translation>
    </message>
    <message>
        <source>STR_HOXAN_WEBSERVICE_GENERIC_ERROR</source>
        <translation>O serviço de atributos falhou.</translation>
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
<context>
    <name>PageSecurityCertificates</name>
    <message>
        <source>STR_CERTIFICATES_SELECT</source>
        <translation>Selecione um certificado para ver os seus detalhes</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_ENTITY</source>
        <translation>Entidade</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_ENTITY_ISSUER</source>
        <translation>Entidade emissora</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_VALID_FROM</source>
        <translation>Válido desde</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_VALID_UNTIL</source>
        <translation>Válido até</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_KEY_SIZE</source>
        <translation>Tamanho da chave</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_STATE</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>STR_CERT_LABEL_AUTH</source>
        <translation>Autenticação</translation>
    </message>
    <message>
        <source>STR_CERT_LABEL_SIGN</source>
        <translation>Assinatura</translation>
    </message>
    <message>
        <source>STR_CERT_CHAIN_ERROR</source>
        <translation>Não foi possível ler a cadeia de certificados do cartão.</translation>
    </message>
</context>
<context>
    <name>Popup PIN</name>
    <message>
        <source>STR_PIN_AUTH</source>
        <translation>PIN de autenticação</translation>
    </message>
    <message>
        <source>STR_PIN_SIGN</source>
        <translation>PIN de assinatura</translation>
    </message>
    <message>
        <source>STR_PIN_AUTH_TEXT</source>
        <translation>O PIN de autenticação comprova a sua identidade perante serviços e sítios na Internet.</translation>
    </message>
    <message>
        <source>STR_PIN_SIGN_TEXT</source>
        <translation>O PIN de assinatura assina documentos com a sua assinatura eletrónica qualificada.</translation>
    </message>
    <message>
        <source>STR_PIN_TEST</source>
        <translation>Verificar PIN</translation>
    </message>
    <message>
        <source>STR_PIN_MODIFY</source>
        <translation>Alterar PIN</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_PIN_VERIFY</source>
        <translation>Verificação do PIN</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_PIN_SUCESS</source>
        <translation>O PIN está correto.</translation>
    </message>
    <message>
        <source>STR_PIN_MODIFY_SUCESS</source>
        <translation>O PIN foi alterado.</translation>
    </message>
</context>
<context>
    <name>PageAuthenticationActivation</name>
    <message>
        <source>STR_AUTHENTICATION_STATE</source>
        <translation>Estado do PIN de autenticação</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_BLOCKED</source>
        <translation>Bloqueado</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_ACTIVE</source>
        <translation>Ativo</translation>
    </message>
    <message>
        <source>STR_NEW_AUTHENTICATION_PIN</source>
        <translation>Novo PIN de autenticação</translation>
    </message>
    <message>
        <source>STR_NEW_AUTHENTICATION_CONFIRM_PIN</source>
        <translation>Confirme o novo PIN de autenticação</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_ACTIVATION_TITLE</source>
        <translation>Ativação do PIN de autenticação</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_ACTIVATION_SUCCESS</source>
        <translation>O PIN de autenticação está ativo.</translation>
    </message>
    <message>
        <source>STR_AUTHENTICATION_ACTIVATION_ERROR</source>
        <translation>O código de ativação está errado.</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_LABEL</source>
        <translation>Certificado de autenticação</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_DESCRIPTION</source>
        <translation>O certificado de autenticação está suspenso. Ative-o para o usar.</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_ACTIVATION_TITLE</source>
        <translation>Certificado de autenticação</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_ACTIVATION_SUCCESS</source>
        <translation>O certificado de autenticação foi ativado.</translation>
    </message>
    <message>
        <source>STR_AUTH_CERT_ACTIVATION_ERROR</source>
        <translation>Falha na ativação do certificado de autenticação</translation>
    </message>
    <message>
        <source>STR_ZQ_PLUGIN_ERROR</source>
        <translation>O módulo do serviço de identidade não está instalado. Os certificados são ativados em</translation>
    </message>
    <message>
        <source>STR_ZQ_PLUGIN_SUPPORT</source>
        <translation>Apoio ao cidadão:</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_TITLE_TEXT</source>
        <translation>Ativar o PIN</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_TEXT</source>
        <translation>Introduza o código de ativação da carta que recebeu com o cartão e escolha o novo PIN (4 a 8 algarismos).</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_PUK</source>
        <translation>Código de ativação</translation>
    </message>
    <message>
        <source>STR_PUK_DESC</source>
        <translation>Os 8 algarismos impressos na carta do seu cartão.</translation>
    </message>
    <message>
        <source>STR_PINS_DONT_MATCH</source>
        <translation>Os PIN não coincidem.</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_BUTTON</source>
        <translation>Ativar</translation>
    </message>
    <message>
        <source>STR_ACTIVATE</source>
        <translation>Ativar</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_DELAY</source>
        <translation>A ativação pode demorar alguns minutos.</translation>
    </message>
    <message>
        <source>STR_ZQ_PLUGIN_ATTR_ERROR</source>
        <translation>O módulo de serviços de identidade não está instalado, pelo que os atributos não podem ser pedidos. Consulte</translation>
    </message>
</context>
<context>
    <name>PageSignatureActivation</name>
    <message>
        <source>STR_SIGNATURE_STATE</source>
        <translation>Estado do PIN de assinatura</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_BLOCKED</source>
        <translation>Bloqueado</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_ACTIVE</source>
        <translation>Ativo</translation>
    </message>
    <message>
        <source>STR_NEW_SIGNATURE_PIN</source>
        <translation>Novo PIN de assinatura</translation>
    </message>
    <message>
        <source>STR_NEW_SIGNATURE_CONFIRM_PIN</source>
        <translation>Confirme o novo PIN de assinatura</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_ACTIVATION_TITLE</source>
        <translation>Ativação do PIN de assinatura</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_ACTIVATION_SUCCESS</source>
        <translation>O PIN de assinatura está ativo.</translation>
    </message>
    <message>
        <source>STR_SIGNATURE_ACTIVATION_ERROR</source>
        <translation>O código de ativação está errado.</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_LABEL</source>
        <translation>Certificado de assinatura</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_DESCRIPTION</source>
        <translation>O certificado de assinatura está suspenso. Ative-o para o usar.</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_ACTIVATION_TITLE</source>
        <translation>Certificado de assinatura</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_ACTIVATION_SUCCESS</source>
        <translation>O certificado de assinatura foi ativado.</translation>
    </message>
    <message>
        <source>STR_SIGN_CERT_ACTIVATION_ERROR</source>
        <translation>Falha na ativação do certificado de assinatura</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_TITLE_TEXT</source>
        <translation>Ativar o PIN</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_TEXT</source>
        <translation>Introduza o código de ativação da carta que recebeu com o cartão e escolha o novo PIN (4 a 8 algarismos).</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_PUK</source>
        <translation>Código de ativação</translation>
    </message>
    <message>
        <source>STR_PUK_DESC</source>
        <translation>Os 8 algarismos impressos na carta do seu cartão.</translation>
    </message>
    <message>
        <source>STR_PINS_DONT_MATCH</source>
        <translation>Os PIN não coincidem.</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_BUTTON</source>
        <translation>Ativar</translation>
    </message>
    <message>
        <source>STR_ACTIVATE</source>
        <translation>Ativar</translation>
    </message>
    <message>
        <source>STR_ACTIVATION_DELAY</source>
        <translation>A ativação pode demorar alguns minutos.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_WRONG_CERT_ERROR</source>
        <translation>O certificado escolhido não é o do cartão.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_PLUGIN_ERROR</source>
        <translation>O módulo do serviço de identidade falhou.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_INTERNET_ERROR</source>
        <translation>Sem ligação à Internet.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_SERVER_ERROR</source>
        <translation>O serviço de ativação não respondeu corretamente.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_USER_CANCELED_ERROR</source>
        <translation>A ativação foi cancelada.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_COMM_ERROR</source>
        <translation>Não foi possível comunicar com o cartão.</translation>
    </message>
    <message>
        <source>STR_AUTH_PIN_BLOCKED</source>
        <translation>O PIN de autenticação está bloqueado.</translation>
    </message>
    <message>
        <source>STR_CERT_ACTIVATION_ERROR</source>
        <translation>Não foi possível ativar o certificado.</translation>
    </message>
</context>
<context>
    <name>PageCardPrint</name>
    <message>
        <source>STR_CREATE_SUCESS</source>
        <translation>Ficheiro guardado</translation>
    </message>
    <message>
        <source>STR_CREATE_OPEN</source>
        <translation>O ficheiro foi guardado. Pretende abri-lo?</translation>
    </message>
</context>
<context>
    <name>Popup File</name>
    <message>
        <source>STR_POPUP_FILE_OUTPUT</source>
        <translation>Guardar ficheiro</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_CANCEL</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_OPEN</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>STR_NOT_FOUND_TITLE</source>
        <translation>Ficheiro não encontrado</translation>
    </message>
    <message>
        <source>STR_NOT_FOUND_TEXT</source>
        <translation>O manual não está instalado neste computador.</translation>
    </message>
</context>
<context>
    <name>PageCardAdress</name>
    <message>
        <source>STR_ADDRESS</source>
        <translation>Morada</translation>
    </message>
    <message>
        <source>STR_CHANGE_ADDRESS</source>
        <translation>Alteração de morada</translation>
    </message>
    <message>
        <source>STR_CHANGE_ADDRESS_DESCRIPTION</source>
        <translation>Pode pedir a alteração da morada do seu cartão no portal do governo. Precisa do cartão, do leitor e do PIN de autenticação.</translation>
    </message>
    <message>
        <source>STR_CHANGE_ADDRESS_ACCESS</source>
        <translation>Abrir o serviço de alteração de morada no navegador</translation>
    </message>
    <message>
        <source>STR_CHANGE_ADDRESS_BUTTON</source>
        <translation>Alterar morada</translation>
    </message>
</context>
<context>
    <name>PageCardNotesPrivate</name>
    <message>
        <source>STR_NOTES_PAGE</source>
        <translation>Notas privadas</translation>
    </message>
    <message>
        <source>STR_NOTES_DESCRIPTION_PAGE</source>
        <translation>Notas que só o titular pode ler, após o PIN de autenticação.</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_SIZE</source>
        <translation>Espaço ocupado</translation>
    </message>
    <message>
        <source>STR_NOTES_PAGE_SAVE</source>
        <translation>Gravar</translation>
    </message>
</context>
<context>
    <name>PageHelpDocOnline</name>
    <message>
        <source>STR_HELP_DOC_TITLE</source>
        <translation>Bem-vindo à aplicação do cartão de identidade</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_SUB_TITLE</source>
        <translation>Com o cartão e um leitor de cartões esta aplicação permite:</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC</source>
        <translation>Tópicos</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_1</source>
        <translation>Ver os dados e a fotografia do cartão</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_2</source>
        <translation>Ler e escrever as notas pessoais do cartão</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_4</source>
        <translation>Assinar documentos com o cartão</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_5</source>
        <translation>Gerir os códigos PIN e os certificados do cartão</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_TOPIC_6</source>
        <translation>Usar os serviços online da agência de identificação</translation>
    </message>
    <message>
        <source>STR_HELP_DOC_ONLINE</source>
        <translation>Manuais</translation>
    </message>
    <message>
        <source>STR_HELP_URL</source>
        <translation>Manual de utilização</translation>
    </message>
    <message>
        <source>STR_HELP_URL_SDK</source>
        <translation>Manual do SDK</translation>
    </message>
    <message>
        <source>STR_HOME_REMINDER</source>
        <translation>Não mostrar esta página no arranque</translation>
    </message>
</context>
</TS>
