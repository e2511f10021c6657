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
    <message>
        <source>STR_HELP_TITLE</source>
        <translation>A aplicação do cartão de identidade de Torlanda: leia o seu cartão, assine documentos, gira os PINs e certificados e use os serviços online da agência de identidade.</translation>
    </message>
    <message>
        <source>STR_HELP_APP_REVISION</source>
        <translation>Revisão</translation>
    </message>
    <message>
        <source>STR_HELP_LINK</source>
        <translation>Mais informações</translation>
    </message>
    <message>
        <source>STR_HELP_QV_SELECT</source>
        <translation>O sítio da agência de identidade</translation>
    </message>
    <message>
        <source>STR_HELP_DEV_BY</source>
        <translation>Desenvolvido para</translation>
    </message>
    <message>
        <source>STR_HELP_DEV_AGENCY</source>
        <translation>A agência de identidade de Torlanda</translation>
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
        <source>STR_POPUP_PIN_CONFIRMATION_DIFFERS</source>
        <translation>O novo PIN e a sua confirmação são diferentes.</translation>
    </message>
    <message>
        <source>STR_POPUP_PIN_WRONG_LENGTH</source>
        <translation>O PIN introduzido tem dígitos a menos ou a mais.</translation>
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
        <source>STR_POPUP_CARD_REFUSED</source>
        <translation>O cartão recusou a operação.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_CHANGED</source>
        <translation>O cartão no leitor mudou. A ler de novo.</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_READ_UNKNOWN</source>
        <translation>Ocorreu um evento desconhecido com o cartão no leitor.</translation>
    </message>
    <message numerus="yes">
        <source>STR_POPUP_CARD_REMAIN</source>
        <translation>
            <numerusform>Resta</numerusform>
            <numerusform>Restam</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_POPUP_CARD_TRIES</source>
        <translation>
            <numerusform>tentativa</numerusform>
            <numerusform>tentativas</numerusform>
        </translation>
    </message>
    <message>
        <source>STR_POPUP_RESTART_APP</source>
        <translation>A alteração terá efeito quando a aplicação for reiniciada.</translation>
    </message>
    <message>
        <source>STR_POPUP_DEBUG_MODE</source>
        <translation>Modo de depuração</translation>
    </message>
    <message>
        <source>STR_POPUP_WIN_DEBUG_FILE_ERROR</source>
        <translation>O modo de depuração foi desativado, mas não foi possível apagar o ficheiro de depuração %1. Apague-o manualmente.</translation>
    </message>
    <message>
        <source>STR_POPUP_ACCEL_GRAPHICS</source>
        <translation>Aceleração gráfica</translation>
    </message>
    <message>
        <source>STR_POPUP_REGISTER_CERTIFICATE</source>
        <translation>Registo de certificados</translation>
    </message>
    <message>
        <source>STR_POPUP_REMOVE_CERTIFICATE</source>
        <translation>Remoção de certificados</translation>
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
        <source>STR_INTERNET_ERROR_PROXY</source>
        <translation>Não foi possível contactar o serviço de atributos através do servidor proxy %1.</translation>
    </message>
    <message>
        <source>STR_INTERNET_ERROR_PAC_PROXY</source>
        <translation>Não foi possível contactar o serviço de atributos através do servidor proxy %1 indicado pelo ficheiro PAC.</translation>
    </message>
    <message>
        <source>STR_PROXY_REFUSED</source>
        <translation>O servidor proxy %1 recusou a ligação ao serviço de atributos (estado HTTP %2).</translation>
    </message>
    <message>
        <source>STR_PAC_PROXY_REFUSED</source>
        <translation>O servidor proxy %1 indicado pelo ficheiro PAC recusou a ligação ao serviço de atributos (estado HTTP %2).</translation>
    </message>
    <message>
        <source>STR_PROXY_ASKS_FOR_PASSWORD</source>
        <translation>Pede um nome de utilizador e uma palavra-passe (ver as Definições).</translation>
    </message>
    <message>
        <source>STR_PAC_PROXY_UNUSABLE</source>
        <translation>O ficheiro PAC indica um servidor proxy que não pode ser usado (o registo indica qual).</translation>
    </message>
    <message>
        <source>STR_NO_CLIENT_CREDENTIAL</source>
        <translation>O serviço de atributos não está configurado neste computador: falta a sua credencial de cliente (a definição hoxan_client_credential). Peça ao administrador que a defina.</translation>
    </message>
    <message>
        <source>STR_HOXAN_WS_SERVER_ERROR</source>
        <translation>O serviço de atributos não respondeu como esperado.</translation>
    </message>
    <message>
        <source>STR_HOXAN_WS_HTTP_ERROR</source>
        <translation>O serviço de atributos recusou o pedido (estado HTTP %1).</translation>
    </message>
    <message>
        <source>STR_HOXAN_WS_HTTP_ERROR_TEXT</source>
        <translation>O serviço de atributos recusou o pedido (estado HTTP %1): %2</translation>
    </message>
    <message>
        <source>STR_HOXAN_WS_TIMEOUT</source>
        <translation>O serviço de atributos não respondeu a tempo.</translation>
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
    <message>
        <source>STR_CUSTOM_SIGN_TITLE</source>
        <translation>Imagem da assinatura</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_DESCRIPTION</source>
        <translation>O selo das suas assinaturas mostra uma imagem: a predefinida do seu documento ou uma sua. Clique na pré-visualização à direita, use o botão adicionar ou largue nela uma imagem.</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_DEFAULT</source>
        <translation>Imagem predefinida</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_CUSTOM</source>
        <translation>Imagem própria</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_ADD</source>
        <translation>Adicionar</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_REMOVE</source>
        <translation>Remover</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_DROP</source>
        <translation>Clique ou largue aqui uma imagem</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_TOO_LARGE</source>
        <translation>Esta imagem é demasiado grande: uma imagem para o selo pode ter no máximo %1 × %2 píxeis.</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_UNUSABLE</source>
        <translation>Este ficheiro não pode ser usado como imagem do selo: não é uma imagem, ou está danificado.</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_REASON</source>
        <translation>Motivo</translation>
    </message>
    <message>
        <source>STR_CUSTOM_SIGN_LOCATION</source>
        <translation>Localização</translation>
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
        <source>STR_STATUS_PROXY_NETWORK_ERROR</source>
        <translation>Erro de rede (servidor proxy %1)</translation>
    </message>
    <message>
        <source>STR_STATUS_PROXY_WITHOUT_PORT</source>
        <translation>O servidor proxy %1 não tem porta (ver as Definições)</translation>
    </message>
    <message>
        <source>STR_STATUS_PAC_PROXY_NETWORK_ERROR</source>
        <translation>Erro de rede (servidor proxy %1, indicado pelo ficheiro PAC)</translation>
    </message>
    <message>
        <source>STR_STATUS_PAC_PROXY_WITHOUT_PORT</source>
        <translation>O servidor proxy %1 indicado pelo ficheiro PAC não tem porta</translation>
    </message>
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
    <message>
        <source>STR_PIN_OPERATION_RUNNING</source>
        <translation>Outra operação com PIN ainda está em curso. Tente de novo quando terminar.</translation>
    </message>
    <message>
        <source>STR_POPUP_ERROR</source>
        <translation>Erro</translation>
    </message>
    <message>
        <source>STR_POPUP_CARD_PIN_SIGN_BLOCKED</source>
        <translation>O PIN de assinatura está bloqueado.</translation>
    </message>
    <message>
        <source>STR_POPUP_CERT_NOT_ACTIVE</source>
        <translation>O certificado de assinatura não está ativo.</translation>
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
    <message>
        <source>STR_POPUP_FILE_INPUT</source>
        <translation>Escolher ficheiro</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_UNIQUE</source>
        <translation>Apenas um ficheiro</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_UNIQUE_MULTI</source>
        <translation>Largue apenas um ficheiro de cada vez.</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_INPUT_MULTI</source>
        <translation>Ficheiros a assinar</translation>
    </message>
    <message>
        <source>STR_POPUP_FILE_OUTPUT_FOLDER</source>
        <translation>Escolha a pasta dos ficheiros assinados</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_ALL</source>
        <translation>Todos os ficheiros</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_PDF_DOCUMENT</source>
        <translation>Documento PDF</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_ASIC</source>
        <translation>Contentor ASiC com XAdES</translation>
    </message>
    <message>
        <source>STR_FILE_FILTER_IMAGES</source>
        <translation>Ficheiros de imagem</translation>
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
    <message>
        <source>STR_NO_WEB_BROWSER</source>
        <translation>Não foi encontrado nenhum navegador de Internet neste computador. Abra este endereço num navegador:</translation>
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
<context>
    <name>PageDefinitionsApp</name>
    <message>
        <source>STR_CARD_READER_TITLE</source>
        <translation>Leitor de cartões</translation>
    </message>
    <message>
        <source>STR_CARD_READER_TEXT</source>
        <translation>O leitor que a aplicação utiliza:</translation>
    </message>
    <message>
        <source>STR_PINPAD_TITLE</source>
        <translation>Teclado PIN</translation>
    </message>
    <message>
        <source>STR_PINPAD_ENABLE</source>
        <translation>Introduzir os PINs no teclado do leitor, quando o tiver</translation>
    </message>
    <message>
        <source>STR_USE_PINPAD</source>
        <translation>Teclado PIN</translation>
    </message>
    <message>
        <source>STR_START_TITLE</source>
        <translation>Arranque</translation>
    </message>
    <message>
        <source>STR_START_AUTO</source>
        <translation>Iniciar a aplicação com a sessão do ambiente de trabalho</translation>
    </message>
    <message>
        <source>STR_LANGUAGE_TITLE</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>STR_LOOKS_TITLE</source>
        <translation>Aparência</translation>
    </message>
    <message>
        <source>STR_SHOW_ANIMATIONS</source>
        <translation>Mostrar animações</translation>
    </message>
    <message>
        <source>STR_DEBUG_MODE_TITLE</source>
        <translation>Modo de depuração</translation>
    </message>
    <message>
        <source>STR_DEBUG_MODE_DESCRIPTION</source>
        <translation>Escreve ficheiros de registo detalhados que ajudam o apoio técnico a encontrar um problema.</translation>
    </message>
    <message>
        <source>STR_DEBUG_MODE_ENABLE</source>
        <translation>Ativar o modo de depuração</translation>
    </message>
    <message>
        <source>STR_ACCEL_TITLE</source>
        <translation>Aceleração gráfica</translation>
    </message>
    <message>
        <source>STR_ACCEL_GRAPHICS</source>
        <translation>Utilizar a aceleração gráfica</translation>
    </message>
    <message>
        <source>STR_ACCEL_GRAPHICS_TEXT</source>
        <translation>Versão do OpenGL em uso</translation>
    </message>
    <message>
        <source>STR_ACCEL_GRAPHICS_TEXT_DESCRIPTION</source>
        <translation>Desative-a quando a janela não for bem apresentada neste computador.</translation>
    </message>
    <message>
        <source>STR_NETWORK_TITLE</source>
        <translation>Rede</translation>
    </message>
    <message>
        <source>STR_NETWORK_SYSTEM_PROXY</source>
        <translation>Utilizar as definições de proxy do sistema</translation>
    </message>
    <message>
        <source>STR_NETWORK_MANUAL_PROXY</source>
        <translation>Utilizar este servidor proxy</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_ADDRESS</source>
        <translation>Endereço</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_PORT</source>
        <translation>Porta</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_ADDRESS_REFUSED</source>
        <translation>Este endereço não é guardado: escreva um nome de servidor ou um endereço IPv4 ou IPv6, sem porta.</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_PORT_MISSING</source>
        <translation>O servidor proxy não é guardado sem a sua porta (%1 a %2).</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_PAC_RULE</source>
        <translation>Um ficheiro de configuração automática de proxy (PAC) escolhe o proxy de cada pedido: %1. O nome de utilizador e a palavra-passe só são enviados a um proxy que ele indique no endereço e na porta do proxy manual acima, nunca a outro proxy.</translation>
    </message>
    <message>
        <source>STR_NETWORK_PROXY_PORT_REFUSED</source>
        <translation>Esta porta não é guardada: escreva um número de %1 a %2, sem zero à esquerda.</translation>
    </message>
    <message>
        <source>STR_NETWORK_AUTH</source>
        <translation>O proxy pede um nome de utilizador e uma palavra-passe</translation>
    </message>
    <message>
        <source>STR_NETWORK_AUTH_USERNAME</source>
        <translation>Nome de utilizador</translation>
    </message>
    <message>
        <source>STR_NETWORK_AUTH_PASSWORD</source>
        <translation>Palavra-passe</translation>
    </message>
</context>
<context>
    <name>PageServicesSign</name>
    <message>
        <source>STR_SIGN_DATE</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>STR_SIGN_TITLE_SIGN</source>
        <translation>Documento a assinar</translation>
    </message>
    <message>
        <source>STR_SIGN_TITLE_FILE</source>
        <translation>Escolha um documento PDF</translation>
    </message>
    <message>
        <source>STR_SIGN_DROP</source>
        <translation>Arraste um documento PDF para aqui ou clique para o escolher</translation>
    </message>
    <message>
        <source>STR_SIGN_ADD_BUTTON</source>
        <translation>Adicionar ficheiro</translation>
    </message>
    <message>
        <source>STR_SIGN_PAGE</source>
        <translation>Página</translation>
    </message>
    <message>
        <source>STR_SIGN_LAST</source>
        <translation>Última página</translation>
    </message>
    <message>
        <source>STR_SIGN_REMOVE_BUTTON</source>
        <translation>Remover</translation>
    </message>
    <message>
        <source>STR_SIGN_SIGN_BUTTON</source>
        <translation>Assinar</translation>
    </message>
    <message>
        <source>STR_SIGN_DROP_MULTI</source>
        <translation>Arraste ficheiros ou pastas para aqui ou clique para os escolher</translation>
    </message>
    <message>
        <source>STR_SIGN_ADD_MULTI_BUTTON</source>
        <translation>Adicionar ficheiros</translation>
    </message>
    <message>
        <source>STR_SIGN_REMOVE_MULTI_BUTTON</source>
        <translation>Remover todos</translation>
    </message>
    <message>
        <source>STR_SIGN_SETTINGS</source>
        <translation>Configurações</translation>
    </message>
    <message>
        <source>STR_SIGN_PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>STR_SIGN_ANY_FILE</source>
        <translation>Qualquer ficheiro (XAdES)</translation>
    </message>
    <message>
        <source>STR_SIGN_REASON</source>
        <translation>Motivo</translation>
    </message>
    <message>
        <source>STR_SIGN_LOCAL</source>
        <translation>Localização</translation>
    </message>
    <message>
        <source>STR_SIGN_PREVIEW</source>
        <translation>Pré-visualização</translation>
    </message>
    <message>
        <source>STR_SIGN_VISIBLE</source>
        <translation>Assinatura visível</translation>
    </message>
    <message>
        <source>STR_SIGN_REDUCED</source>
        <translation>Assinatura reduzida</translation>
    </message>
    <message>
        <source>STR_SIGN_SUCESS</source>
        <translation>Ficheiro assinado</translation>
    </message>
    <message>
        <source>STR_SIGN_SUCESS_MULTI</source>
        <translation>Ficheiros assinados</translation>
    </message>
    <message>
        <source>STR_SIGN_FAIL</source>
        <translation>Falha na assinatura</translation>
    </message>
    <message>
        <source>STR_SIGN_OPEN</source>
        <translation>O ficheiro foi assinado. Quer abri-lo?</translation>
    </message>
    <message>
        <source>STR_SIGN_OPEN_MULTI</source>
        <translation>Os ficheiros foram assinados. Quer abrir a pasta onde estão?</translation>
    </message>
    <message>
        <source>STR_SIGN_FILE_PERMISSION_FAIL</source>
        <translation>Não foi possível escrever o ficheiro assinado: não tem permissão para escrever nessa pasta.</translation>
    </message>
    <message>
        <source>STR_SIGN_PDF_FILE_UNSUPPORTED</source>
        <translation>Este documento PDF não pode ser assinado: o seu formato não é suportado.</translation>
    </message>
    <message>
        <source>STR_SIGN_GENERIC_ERROR</source>
        <translation>Não foi possível assinar o documento. Código de erro:</translation>
    </message>
    <message>
        <source>STR_SIGN_OUTPUT_FOLDER_GONE</source>
        <translation>A pasta dos ficheiros assinados já não existe.</translation>
    </message>
    <message>
        <source>STR_SIGN_OUTPUT_IS_INPUT</source>
        <translation>O ficheiro assinado não pode substituir um ficheiro a assinar. Escolha outro nome.</translation>
    </message>
    <message>
        <source>STR_SIGN_BATCH_REPLACES_INPUT</source>
        <translation>A cópia assinada de outro ficheiro da lista substituiria este ficheiro da lista: %1. Escolha outra pasta.</translation>
    </message>
    <message>
        <source>STR_SIGN_REPLACE_TITLE</source>
        <translation>Substituir ficheiros?</translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_FILES_UNREADABLE</source>
        <translation>
            <numerusform>Este ficheiro já não existe ou não pode ser lido, e não foi assinado: %1</numerusform>
            <numerusform>Estes ficheiros já não existem ou não podem ser lidos, e não foram assinados: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_FILES_NOT_PDF</source>
        <translation>
            <numerusform>Este ficheiro já não é um documento PDF legível, e não foi assinado: %1</numerusform>
            <numerusform>Estes ficheiros já não são documentos PDF legíveis, e não foram assinados: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>STR_SIGN_BATCH_COPIES_SHARE_A_NAME</source>
        <translation>Dois ficheiros da lista teriam cópias assinadas com o mesmo nome nesta pasta, e uma substituiria a outra: %1. Mude o nome de um dos ficheiros, ou assine-os em dois lotes.</translation>
    </message>
    <message>
        <source>STR_SIGN_FILE_DAMAGED</source>
        <translation>Este documento PDF está danificado, e não pode ser assinado sem perder parte dele: %1</translation>
    </message>
    <message>
        <source>STR_SIGN_FILE_ENCRYPTED</source>
        <translation>Este documento PDF está cifrado, e não pode ser assinado: %1</translation>
    </message>
    <message>
        <source>STR_SIGN_COPIES_GONE</source>
        <translation>Há cópias assinadas que já não estão na pasta dos ficheiros assinados.</translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_FILES_PAGE_MISSING</source>
        <translation>
            <numerusform>Este ficheiro já não tem a página escolhida para a assinatura, e não foi assinado: %1</numerusform>
            <numerusform>Estes ficheiros já não têm a página escolhida para a assinatura, e não foram assinados: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_BATCH_WRITTEN</source>
        <translation>
            <numerusform>Cópia assinada guardada: %1</numerusform>
            <numerusform>Cópias assinadas guardadas: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_BATCH_WRITTEN_GONE</source>
        <translation>
            <numerusform>Cópia assinada guardada, mas removida com a pasta: %1</numerusform>
            <numerusform>Cópias assinadas guardadas, mas removidas com a pasta: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>STR_SIGN_BATCH_NOT_SIGNED</source>
        <translation>
            <numerusform>Não assinado: %1</numerusform>
            <numerusform>Não assinados: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>STR_SIGN_BATCH_REPLACES_FILES</source>
        <translation>Já existem na pasta ficheiros com estes nomes, que seriam substituídos: %1. Substituí-los?</translation>
    </message>
    <message>
        <source>STR_SIGN_REPLACE_BUTTON</source>
        <translation>Substituir</translation>
    </message>
    <message>
        <source>STR_SIGN_PREVIEW_ERROR</source>
        <translation>Não é possível mostrar esta página.</translation>
    </message>
    <message>
        <source>STR_SIGN_SEAL_DOES_NOT_FIT</source>
        <translation>A página é mais pequena do que o selo da assinatura, por isso o selo não pode ser colocado nela. Escolha outra página, ou assine sem assinatura visível.</translation>
    </message>
    <message>
        <source>STR_SIGN_SEAL_DOES_NOT_FIT_FILE</source>
        <translation>A página de %1 é mais pequena do que o selo da assinatura, por isso o selo não pode ser colocado nela. Escolha outra página, ou assine sem assinatura visível.</translation>
    </message>
    <message>
        <source>STR_LOAD_PDF_ERROR</source>
        <translation>Erro ao carregar o ficheiro</translation>
    </message>
    <message>
        <source>STR_LOAD_PDF_ERROR_MSG</source>
        <translation>O ficheiro não é um documento PDF ou está danificado.</translation>
    </message>
    <message>
        <source>STR_LOAD_ENCRYPTED_PDF_ERROR_MSG</source>
        <translation>Não é possível assinar documentos PDF cifrados.</translation>
    </message>
    <message>
        <source>STR_LOAD_ADVANCED_PDF_ERROR_MSG</source>
        <translation>O ficheiro não é um documento PDF legível. Para assinar qualquer tipo de ficheiro, escolha o formato XAdES.</translation>
    </message>
    <message>
        <source>STR_SIGN_NOT_PREVIEW</source>
        <translation>Sem pré-visualização neste formato</translation>
    </message>
    <message>
        <source>STR_SIGN_LOCATION</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>STR_SIGN_NAV_DESCRIPTION</source>
        <translation>Pré-visualização da assinatura. Mova a assinatura com as teclas de setas.</translation>
    </message>
    <message>
        <source>STR_TIME_STAMP_FAILED</source>
        <translation>A assinatura foi feita, mas não foi possível juntar o selo temporal.</translation>
    </message>
    <message>
        <source>STR_TIME_STAMP_MULTI_FAILED</source>
        <translation>As assinaturas foram feitas, mas não foi possível juntar o selo temporal a algumas.</translation>
    </message>
    <message>
        <source>STR_SIGN_PDF_FILES</source>
        <translation>Assina documentos PDF, cada um com a sua assinatura dentro do documento.</translation>
    </message>
    <message>
        <source>STR_SIGN_PACKAGE</source>
        <translation>Assina ficheiros de qualquer tipo em conjunto num contentor ASiC com uma assinatura XAdES.</translation>
    </message>
    <message>
        <source>STR_FILE_UPLOAD_FAIL</source>
        <translation>Ficheiro já adicionado</translation>
    </message>
    <message>
        <source>STR_FILE_ALREADY_UPLOADED</source>
        <translation>O ficheiro já estava na lista e não foi adicionado de novo.</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_TITLE</source>
        <translation>Assinar documentos</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_SUB_TITLE</source>
        <translation>O seu cartão assina documentos com uma assinatura eletrónica qualificada. Saiba mais no sítio da agência de identificação.</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_TOPIC_1</source>
        <translation>Assinatura simples: assine um documento PDF com uma assinatura visível que coloca na página que escolher.</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_TOPIC_2</source>
        <translation>Assinatura avançada: assine vários documentos PDF de uma vez, com motivo, localização e uma assinatura visível ou invisível, ou assine ficheiros de qualquer tipo num contentor ASiC.</translation>
    </message>
    <message>
        <source>STR_SIGN_HELP_LINK</source>
        <translation>Mais sobre assinar com o seu cartão</translation>
    </message>
</context>
<context>
    <name>PageDefinitionsData</name>
    <message>
        <source>STR_APP_CACHE_TITLE</source>
        <translation>Ficheiros do cartão guardados pela aplicação</translation>
    </message>
    <message>
        <source>STR_APP_CACHE_TEXT</source>
        <translation>A aplicação guarda uma cópia dos ficheiros do cartão já lidos, para que a leitura seguinte seja mais rápida. Pode removê-los: serão lidos de novo do cartão quando for preciso.</translation>
    </message>
    <message>
        <source>STR_CLEAR_CACHE_BUTTON</source>
        <translation>Remover</translation>
    </message>
</context>
<context>
    <name>PageDataApp</name>
    <message>
        <source>STR_CLEAR_CACHE_NO_INFO</source>
        <translation>A calcular o tamanho dos ficheiros…</translation>
    </message>
    <message>
        <source>STR_SIZE_OF_CACHE</source>
        <translation>Tamanho dos ficheiros:</translation>
    </message>
    <message>
        <source>STR_CLEAR_CACHE</source>
        <translation>Ficheiros do cartão</translation>
    </message>
    <message>
        <source>STR_CLEAR_CACHE_SUCC</source>
        <translation>Os ficheiros do cartão foram removidos.</translation>
    </message>
    <message>
        <source>STR_CLEAR_CACHE_FAIL</source>
        <translation>Não foi possível remover os ficheiros do cartão.</translation>
    </message>
    <message>
        <source>STR_CACHE_NOT_READABLE</source>
        <translation>Não é possível ler a pasta dos ficheiros do cartão.</translation>
    </message>
</context>
<context>
    <name>PageDefinitionsSignSettings</name>
    <message>
        <source>STR_CERTIFICATES_TITLE</source>
        <translation>Certificados do cartão</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_TEXT</source>
        <translation>Registados neste computador, os certificados do cartão podem ser usados pelos seus outros programas (navegador, correio eletrónico) enquanto o cartão estiver no leitor.</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_REGISTER</source>
        <translation>Registar os certificados quando um cartão é inserido</translation>
    </message>
    <message>
        <source>STR_CERTIFICATES_REMOVE</source>
        <translation>Remover os certificados quando o cartão é retirado</translation>
    </message>
    <message>
        <source>STR_OUTLOOK_TITLE</source>
        <translation>Outlook</translation>
    </message>
    <message>
        <source>STR_OUTLOOK_DISABLE_NAME_CHECKS</source>
        <translation>Não verificar os nomes do correio assinado</translation>
    </message>
</context>
<context>
    <name>SettingsNotice</name>
    <message>
        <source>STR_SETTINGS_DAMAGED_TITLE</source>
        <translation>Ficheiro de definições danificado</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FILE_DAMAGED</source>
        <translation>O ficheiro de definições %1 não pode ser lido: na linha %2, %3. Enquanto não for corrigido, nenhuma das suas definições é usada (o programa inicia com as predefinidas) e nenhuma alteração de uma definição é guardada nele. Corrija o ficheiro nessa linha e inicie o programa de novo.</translation>
    </message>
    <message>
        <source>STR_SETTINGS_UNREADABLE_TITLE</source>
        <translation>Ficheiro de definições ilegível</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FILE_UNREADABLE</source>
        <translation>O ficheiro de definições %1 não pode ser lido: %2. Enquanto não puder ser lido, nenhuma das suas definições é usada (o programa inicia com as predefinidas) e nenhuma alteração de uma definição é guardada nele. Torne-o um ficheiro que possa ler e escrever e inicie o programa de novo.</translation>
    </message>
    <message>
        <source>STR_SETTINGS_READ_ERROR_FOLDER</source>
        <translation>é uma pasta, não um ficheiro</translation>
    </message>
    <message>
        <source>STR_SETTINGS_READ_ERROR_PERMISSION</source>
        <translation>não tem permissão para o ler</translation>
    </message>
    <message>
        <source>STR_SETTINGS_READ_ERROR_PATH</source>
        <translation>uma parte do seu caminho é um ficheiro, não uma pasta</translation>
    </message>
    <message>
        <source>STR_SETTINGS_READ_ERROR_NOT_A_FILE</source>
        <translation>não é um ficheiro comum (é um dispositivo, um pipe ou um socket)</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_VALUE_BEFORE_SECTION</source>
        <translation>um valor aparece antes da primeira secção</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_NOT_A_LINE</source>
        <translation>a linha não é uma secção, um valor nem um comentário</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_SECTION_NOT_CLOSED</source>
        <translation>a linha de uma secção não termina com ']'</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_SECTION_NAME</source>
        <translation>o nome de uma secção não é válido</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_SECTION_TWICE</source>
        <translation>a secção aparece uma segunda vez (acrescente antes as suas linhas à secção acima)</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_VALUE_NAME</source>
        <translation>o nome de um valor não é válido</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_VALUE_TWICE</source>
        <translation>o valor aparece uma segunda vez na sua secção</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_UNKNOWN_TYPE</source>
        <translation>o tipo de um valor é desconhecido (espera-se sz: ou dword:)</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_TEXT</source>
        <translation>um texto contém um carácter de controlo ou um escape desconhecido</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FAULT_NUMBER</source>
        <translation>um valor numérico não é um número válido</translation>
    </message>
    <message>
        <source>STR_SETTING_NOT_SAVED_TITLE</source>
        <translation>Definição não guardada</translation>
    </message>
    <message>
        <source>STR_SETTING_NOT_SAVED</source>
        <translation>A alteração não pôde ser guardada: vale apenas até o programa terminar.</translation>
    </message>
    <message>
        <source>STR_SETTINGS_FILE_NOT_WRITTEN</source>
        <translation>O ficheiro de definições %1 não pôde ser escrito: %2.</translation>
    </message>
    <message>
        <source>STR_SETTINGS_WRITE_ERROR_PERMISSION</source>
        <translation>Permissão negada</translation>
    </message>
</context>
</TS>
