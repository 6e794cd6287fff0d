#pragma once
// The approval view that asks the user before an assistant changes the picture or writes a file.
#include "l10n/l10n.h"

// clang-format off
#define L10N_AI_APPROVAL_TEXTS(X)                                                                 \
    X(approval_title, "{client} wants to do this", "{client} möchte Folgendes tun",              \
      "{client} souhaite faire ceci", "{client} quiere hacer esto",                               \
      "{client} ezt szeretné elvégezni", "{client} chce urobiť toto", "{client} vrea să facă asta") \
    X(approval_document, "Document: {name}", "Dokument: {name}", "Document : {name}",            \
      "Documento: {name}", "Dokumentum: {name}", "Dokument: {name}", "Documentul: {name}")       \
    X(approval_undo_note, "You can undo this afterwards with Undo.",                              \
      "Sie können das danach mit Widerrufen zurücknehmen.",                                       \
      "Vous pourrez l’annuler ensuite avec Annuler.", "Podrás deshacerlo después con Deshacer.",  \
      "Utána a Visszavonás paranccsal visszaállíthatja.", "Potom to môžete vrátiť príkazom Späť.", \
      "Puteți anula după aceea cu Anulare.")                                                      \
    X(approval_more, "and {count} more", "und {count} weitere", "et {count} de plus",             \
      "y {count} más", "és még {count}", "a ďalšie ({count})", "și încă {count}")                 \
    X(approval_allow_once, "Allow Once", "Einmal erlauben", "Autoriser une fois",                 \
      "Permitir una vez", "Engedélyezés egyszer", "Povoliť raz", "Permite o dată")                \
    X(approval_allow_session, "Allow for This Session", "Für diese Sitzung erlauben",             \
      "Autoriser pour cette session", "Permitir en esta sesión",                                  \
      "Engedélyezés erre a munkamenetre", "Povoliť pre túto reláciu",                             \
      "Permite pentru această sesiune")                                                           \
    X(approval_deny, "Don’t Allow", "Nicht erlauben", "Ne pas autoriser", "No permitir",          \
      "Elutasítás", "Nepovoliť", "Nu permite")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(AiApprovalTexts, L10N_AI_APPROVAL_TEXTS);
extern const Table<AiApprovalTexts> ai_approval_table;
inline const AiApprovalTexts& ai_approval_texts() {
    return ai_approval_table.current();
}
}  // namespace l10n
