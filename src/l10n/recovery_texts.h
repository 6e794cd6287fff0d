#pragma once
// Texts of the recovery of unsaved work after a crash.
#include "l10n/l10n.h"

#define L10N_RECOVERY_TEXTS(X)                                                                    \
    X(recovered_name, "{name} (recovered)", "{name} (wiederhergestellt)", "{name} (récupéré)",    \
      "{name} (recuperado)", "{name} (helyreállítva)", "{name} (obnovené)", "{name} (recuperat)") \
    X(opened, "Opened", "Geöffnet", "Ouvert", "Abierto", "Megnyitva", "Otvorené", "Deschis")      \
    X(recover_title, "Recover unsaved work?", "Nicht gespeicherte Arbeit wiederherstellen?",      \
      "Récupérer le travail non enregistré ?", "¿Recuperar el trabajo sin guardar?",              \
      "Helyreállítja a nem mentett munkát?", "Obnoviť neuloženú prácu?",                          \
      "Recuperați munca nesalvată?")                                                              \
    X(recover_detail, "{app} closed without saving {name}. Open the work it kept?",               \
      "{app} wurde beendet, ohne {name} zu speichern. Die aufbewahrte Arbeit öffnen?",            \
      "{app} s’est fermé sans enregistrer {name}. Ouvrir le travail conservé ?",                  \
      "{app} se cerró sin guardar {name}. ¿Abrir el trabajo que conservó?",                       \
      "A(z) {app} mentés nélkül bezárult: {name}. Megnyitja a megőrzött munkát?",                 \
      "{app} sa zavrel bez uloženia {name}. Otvoriť uchovanú prácu?",                             \
      "{app} s-a închis fără să salveze {name}. Deschideți munca păstrată?")                      \
    X(open, "Open", "Öffnen", "Ouvrir", "Abrir", "Megnyitás", "Otvoriť", "Deschide")              \
    X(discard, "Discard", "Verwerfen", "Supprimer", "Descartar", "Elvetés", "Zahodiť", "Renunță") \
    X(later, "Later", "Später", "Plus tard", "Más tarde", "Később", "Neskôr", "Mai târziu")       \
    X(kept_safe, "Kept safe", "Gesichert", "En sécurité", "A salvo", "Biztonságban", "Uchované",  \
      "Păstrat în siguranță")

namespace l10n {
L10N_DECLARE_GROUP(RecoveryTexts, L10N_RECOVERY_TEXTS);
extern const Table<RecoveryTexts> recovery_table;
inline const RecoveryTexts& recovery() {
    return recovery_table.current();
}
}  // namespace l10n
