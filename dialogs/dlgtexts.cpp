/*
 * Holds the wording of the dialogs as one constant table and looks texts up by id and language.
 * DlgText is the single way into the table and checks both indexes, so callers need no checks of
 * their own. RemainingAttempts sits on top of it and only decides between two ids. The row order
 * is tied to the DlgTextId numbers and the order inside a row to DlgLanguage, so a change in
 * either enum has to be matched here.
 */
#include "dialogs/dlgtexts.h"

namespace Velna::Dlg {
namespace {

struct TextRow {
    // The order is English, Portuguese, French. A row written with fewer than three forms still
    // compiles and leaves a null pointer, which the callers that build strings from the result
    // cannot take. A fourth language needs a larger array, a form in every row and a wider range
    // check in DlgText.
    const wchar_t* forms[3];  // indexed by DlgLanguage
};

// Row n holds text n; the wording of each form is the product's own.
const TextRow kTexts[] = {
    {{L"", L"", L""}},
    {{L"PIN", L"PIN", L"PIN"}},
    {{L"Unknown PIN", L"PIN desconhecido", L"PIN inconnu"}},
    {{L"Authentication PIN", L"PIN de autenticação", L"PIN d'authentification"}},
    {{L"Signature PIN", L"PIN de assinatura", L"PIN de signature"}},
    {{L"Please enter your PIN", L"Introduza o código PIN", L"Saisir le code PIN"}},
    {{L"in order to authenticate yourself.", L"para se autenticar.", L"pour s'identifier"}},
    {{L"Caution:", L"Atenção:", L"Attention:"}},
    {{L"You are about to make a legally binding electronic signature with your identity card.",
      L"Vai realizar uma assinatura eletrónica válida com o seu documento de identificação.",
      L"Vous effectuerez une signature électronique valide avec votre pièce d'identité."}},
    {{L"Please enter your PUK", L"Introduza o cod. PUK", L"Saisir le code PUK"}},
    {{L"to unblock", L"para desbloquear", L"pour déloquer"}},
    {{L"your", L"seu", L"votre"}},
    {{L"Enter your", L"Introduza o seu", L"Saisir le votre"}},
    {{L"To unlock your PIN code you must know the matching PUK code",
      L"Para desbloquear o PIN terá de saber qual o respectivo código de desbloqueio",
      L"Pour déverrouiller votre code PIN, vous devez connaître le code PUK correspondant"}},
    {{L"Unblock PIN code", L"Desbloquear código PIN", L""}},
    {{L"Please enter your PIN on the pinpad reader.", L"Por favor, introduza o PIN no seu leitor PINPAD.",
      L"S'il vous plait, veuillez saisir le code PIN dans votre lecteur PINPAD"}},
    {{L"Please enter your PUK on the pinpad reader.", L"Por favor, introduza o código PUK no seu leitor PINPAD.",
      L"Veuillez saisir le code PUK dans votre lecteur PINPAD."}},
    {{L"1) Enter your old PIN and press 'OK'. \n2) Enter your new PIN and press 'OK'.\n"
      L"3) Enter your new PIN again and press 'OK'.",
      L"1) Introduza o seu PIN atual e clique em 'OK'. \n2) Introduza o seu novo PIN e clique em "
      L"'OK'.\n3) Introduza novamente o seu novo PIN e clique em 'OK'.",
      L"1) Saisissez votre code PIN actuel et cliquez sur 'OK'. \n2) Saisissez votre nouveau code "
      L"PIN et cliquez sur 'OK'. \n3) Saisissez à nouveau votre nouveau code PIN et cliquez sur "
      L"'OK'."}},
    {{L"1) Enter your PUK code and press 'OK'. \n2) Enter your new PIN and press 'OK'.3) Enter "
      L"your new PIN again and press 'OK'.",
      L"1) Por favor insira o seu código PUK e pressione 'OK' \n2) Introduza o seu novo PIN e "
      L"pressione 'OK'. \n3) Introduza novamente o seu novo PIN e pressione 'OK'.",
      L"1) S'il vous plait, veuillez entrer votre code PUK et appuyez sur 'OK'\n2) Entrez votre "
      L"nouveau code PIN et appuyez sur 'OK'.\n3) Saisissez à nouveau votre nouveau code PIN et "
      L"appuyez sur 'OK'"}},
    {{L"1) Enter your new PIN and press 'OK'. \n2) Enter your new PIN again and press 'OK'.",
      L"1) Por favor introduza o seu novo PIN e pressione 'OK'\n2) Introduza novamente o seu "
      L"novo PIN e pressione 'OK'.",
      L"1)S'il vous plait, veuillez saisir votre nouveau code PIN et appuyer sur 'OK'\n2) "
      L"Saisissez à nouveau votre nouveau code PIN et appuyez sur 'OK'."}},
    {{L"The pinpad functionality can be disabled in Application Configuration. Check manual.",
      L"A funcionalidade PINPAD pode ser desativada na Configuração da Aplicação. Ver manual.",
      L"La fonctionnalité PINPAD peut être désactivée dans la configuration de l'application. "
      L"Voir manuel."}},
    {{L"&OK", L"&OK", L"&OK"}},
    {{L"&Cancel", L"&Cancelar", L"Annuler"}},
    {{L"&Retry", L"Repetir", L"Retenter"}},
    {{L"Verify PIN code.", L"Verificar código PIN.", L"Vérifier le code PIN"}},
    {{L"Renewing PIN code.", L"Renovar código PIN.", L"Restaurer le code PIN."}},
    {{L"Unblock PIN code", L"Desbloquear código PIN", L"Déverouiller le code PIN"}},
    {{L"Current PIN", L"PIN Actual", L"PIN actuel"}},
    {{L"PUK", L"PUK", L"PUK"}},
    {{L"New PIN", L"Novo PIN", L"Nouveau PIN"}},
    {{L"Confirm new PIN", L"Confirmar novo PIN", L"Confirmer le nouveau PIN"}},
    {{L"Error: The new PIN codes are not identical", L"Erro: os novos PINs não são iguais",
      L"Erreur: les nouveaux PINs ne sont pas identique"}},
    {{L"Notification", L"Atenção", L"Attention"}},
    {{L"Bad", L"Erro", L"Erreur"}},
    {{L"remaining attempts", L"tentativas restantes", L"tentatives restantes"}},
    {{L"Try again or cancel?", L"Tentar novamente ou cancelar?", L"Réessayer ou annuler?"}},
    {{L"PIN blocked", L"PIN bloqueado", L"PIN bloqué"}},
    {{L"remaining attempt", L"tentativa restante", L"tentative restante"}},
};

// Ids start at 1 and row 0 is a filler, so the last id 37 calls for 38 rows. This stops the build
// when a row is missing or extra, but it cannot notice two rows in the wrong order; a new text
// must go at the position its id names.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == kLastTextId + 1, "one row per text id");

}  // namespace

// The range test is needed because an enum parameter can carry a cast number that has no
// enumerator, and that number would index outside the table. For example, TXT_NEW_PIN with LANG_FR
// reads row 29, form 2: "Nouveau PIN". The pointer refers to a string literal, so it stays valid
// and must not be freed.
const wchar_t* DlgText(DlgTextId id, DlgLanguage language) {
    if (id < kFirstTextId || id > kLastTextId || language < LANG_EN || language > LANG_FR)
        return L"";
    return kTexts[id].forms[language];
}

// With 0 tries, English and Portuguese fail the test for exactly 1 and take the plural, "remaining
// attempts", while French passes the test for less than 2 and takes "tentative restante". The
// number itself is not part of the result; BadPinLines puts it in front.
const wchar_t* RemainingAttempts(uint32_t triesLeft, DlgLanguage language) {
    const bool singular = language == LANG_FR ? triesLeft < 2 : triesLeft == 1;
    return DlgText(singular ? TXT_REMAINING_ATTEMPT : TXT_REMAINING_ATTEMPTS, language);
}

}  // namespace Velna::Dlg
