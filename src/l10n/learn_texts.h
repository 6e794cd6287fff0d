#pragma once
// The Learn panel's own texts: the guide list, its rows and the article view.
#include "l10n/l10n.h"

#define L10N_LEARN_TEXTS(X)                                                                        \
    X(search_placeholder, "Search the guides", "Anleitungen durchsuchen",                          \
      "Rechercher dans les guides", "Buscar en las guías", "Keresés az útmutatókban",              \
      "Hľadať v návodoch", "Căutați în ghiduri")                                                   \
    X(empty_title, "No guide matches that word.", "Keine Anleitung passt zu diesem Wort.",         \
      "Aucun guide ne correspond à ce mot.", "Ninguna guía coincide con esa palabra.",             \
      "Egyik útmutató sem illik erre a szóra.", "Tomuto slovu nezodpovedá žiadny návod.",          \
      "Niciun ghid nu se potrivește cu acest cuvânt.")                                             \
    X(empty_text, "Try another word, or clear the search to see every guide.",                     \
      "Versuchen Sie ein anderes Wort oder leeren Sie die Suche, um alle Anleitungen zu sehen.",   \
      "Essayez un autre mot, ou effacez la recherche pour voir tous les guides.",                  \
      "Pruebe otra palabra o borre la búsqueda para ver todas las guías.",                         \
      "Próbáljon más szót, vagy törölje a keresést, és minden útmutatót lát.",                     \
      "Skúste iné slovo alebo vymažte hľadanie a uvidíte všetky návody.",                          \
      "Încercați alt cuvânt sau ștergeți căutarea ca să vedeți toate ghidurile.")                  \
    X(start_here, "Start here", "Hier beginnen", "Commencer ici", "Empiece aquí", "Kezdje itt",    \
      "Začnite tu", "Începeți aici")                                                               \
    X(progress, "{done} of {all} read", "{done} von {all} gelesen", "{done} sur {all} lus",        \
      "{done} de {all} leídas", "{all} közül {done} elolvasva", "Prečítané: {done} z {all}",       \
      "{done} din {all} citite")                                                                   \
    X(min_read_one, "{n} min read", "{n} Min. Lesezeit", "{n} min de lecture",                     \
      "{n} min de lectura", "{n} perc olvasás", "{n} min čítania", "{n} min de citit")             \
    X(min_read_few, "{n} min read", "{n} Min. Lesezeit", "{n} min de lecture",                     \
      "{n} min de lectura", "{n} perc olvasás", "{n} min čítania", "{n} min de citit")             \
    X(min_read_other, "{n} min read", "{n} Min. Lesezeit", "{n} min de lecture",                   \
      "{n} min de lectura", "{n} perc olvasás", "{n} min čítania", "{n} de min de citit")          \
    X(steps_one, "{n} step", "{n} Schritt", "{n} étape", "{n} paso", "{n} lépés", "{n} krok",      \
      "{n} pas")                                                                                   \
    X(steps_few, "{n} steps", "{n} Schritte", "{n} étapes", "{n} pasos", "{n} lépés", "{n} kroky", \
      "{n} pași")                                                                                  \
    X(steps_other, "{n} steps", "{n} Schritte", "{n} étapes", "{n} pasos", "{n} lépés",            \
      "{n} krokov", "{n} de pași")                                                                 \
    X(read_mark, "Read", "Gelesen", "Lu", "Leída", "Elolvasva", "Prečítané", "Citit")              \
    X(all_guides, "All guides", "Alle Anleitungen", "Tous les guides", "Todas las guías",          \
      "Összes útmutató", "Všetky návody", "Toate ghidurile")                                       \
    X(place, "Guide {n} of {all}", "Anleitung {n} von {all}", "Guide {n} sur {all}",               \
      "Guía {n} de {all}", "{n}. útmutató, összesen {all}", "Návod {n} z {all}",                   \
      "Ghidul {n} din {all}")                                                                      \
    X(show_me, "Show me", "Zeig es mir", "Montrez-moi", "Muéstremelo", "Mutasd meg",               \
      "Ukážte mi to", "Arată-mi")                                                                  \
    X(previous, "Previous", "Zurück", "Précédent", "Anterior", "Előző", "Predchádzajúci",          \
      "Anteriorul")                                                                                \
    X(next, "Next", "Weiter", "Suivant", "Siguiente", "Következő", "Ďalší", "Următorul")           \
    X(good_to_know, "Good to know", "Gut zu wissen", "Bon à savoir", "Conviene saber", "Jó tudni", \
      "Dobré vedieť", "Bine de știut")                                                             \
    X(panel_title, "Learn", "Lernen", "Apprendre", "Aprender", "Tanulás", "Učenie", "Învățare")    \
    X(show_me_hint, "Opens a file to practise on and shows where to begin.",                       \
      "Öffnet eine Datei zum Üben und zeigt, wo Sie beginnen.",                                    \
      "Ouvre un fichier pour vous exercer et montre par où commencer.",                            \
      "Abre un archivo para practicar y muestra por dónde empezar.",                               \
      "Megnyit egy gyakorló fájlt, és megmutatja, hol kezdje.",                                    \
      "Otvorí súbor na precvičenie a ukáže, kde začať.",                                           \
      "Deschide un fișier pentru exercițiu și arată de unde să începeți.")

namespace l10n {
L10N_DECLARE_GROUP(LearnTexts, L10N_LEARN_TEXTS);
extern const Table<LearnTexts> learn_table;
inline const LearnTexts& learn() {
    return learn_table.current();
}
}  // namespace l10n
