#pragma once
// The first-run welcome over the start screen and the start screen's own four-step tour.
#include "l10n/l10n.h"

#define L10N_WELCOME_TEXTS(X)                                                                               \
    X(title, "Welcome to {app}", "Willkommen bei {app}", "Bienvenue dans {app}",                            \
      "Bienvenido a {app}", "Üdvözli a(z) {app}", "Vitajte v {app}", "Bun venit în {app}")                  \
    X(subtitle, "Two quick questions and you are ready.",                                                   \
      "Zwei kurze Fragen, und es kann losgehen.", "Deux petites questions et c’est parti.",                 \
      "Dos preguntas rápidas y listo.", "Két gyors kérdés, és kezdheti.",                                   \
      "Dve rýchle otázky a môžete začať.", "Două întrebări rapide și sunteți gata.")                        \
    X(question, "How do you want to start?", "Wie möchten Sie beginnen?",                                   \
      "Comment voulez-vous commencer ?", "¿Cómo quiere empezar?", "Hogyan szeretné kezdeni?",               \
      "Ako chcete začať?", "Cum doriți să începeți?")                                                       \
    X(simple_title, "I am new to {craft}", "Ich bin neu in der {craft}", "Je débute en {craft}",            \
      "Soy nuevo en la {craft}", "Új vagyok a(z) {craft} terén", "S {craft} začínam",                       \
      "Sunt nou în {craft}")                                                                                \
    X(simple_description,                                                                                   \
      "Simple mode with labelled tools, a short tour and step-by-step guides. Switch any time.",            \
      "Einfacher Modus mit beschrifteten Werkzeugen, einer kurzen Tour und "                                \
      "Schritt-für-Schritt-Anleitungen. Jederzeit umschaltbar.",                                            \
      "Mode simple avec outils légendés, une courte visite et des guides pas à pas. Modifiable à "      \
      "tout moment.",                                                                                       \
      "Modo sencillo con herramientas rotuladas, un recorrido breve y guías paso a paso. "                 \
      "Cámbielo cuando quiera.",                                                                            \
      "Egyszerű mód feliratozott eszközökkel, rövid bemutatóval és lépésenkénti útmutatókkal. " \
      "Bármikor válthat.",                                                                                  \
      "Jednoduchý režim s popísanými nástrojmi, krátkou prehliadkou a návodmi krok za krokom. "      \
      "Prepnúť môžete kedykoľvek.",                                                                         \
      "Mod simplu cu instrumente etichetate, un tur scurt și ghiduri pas cu pas. Puteți comuta "          \
      "oricând.")                                                                                           \
    X(advanced_title, "I have used apps like this before",                                                  \
      "Ich habe solche Programme schon benutzt", "J’ai déjà utilisé ce genre d’application",                \
      "Ya he usado aplicaciones como esta", "Használtam már hasonló programot",                             \
      "Podobné aplikácie som už používal", "Am mai folosit aplicații de acest fel")                         \
    X(advanced_description,                                                                                 \
      "Advanced mode with every tool and panel. Switch any time in the title bar.",                         \
      "Erweiterter Modus mit allen Werkzeugen und Bedienfeldern. Jederzeit in der Titelleiste "             \
      "umschaltbar.",                                                                                       \
      "Mode avancé avec tous les outils et panneaux. Modifiable à tout moment dans la barre de "          \
      "titre.",                                                                                             \
      "Modo avanzado con todas las herramientas y paneles. Cámbielo cuando quiera en la barra de "         \
      "título.",                                                                                            \
      "Haladó mód minden eszközzel és panellel. Bármikor válthat a címsorban.",                             \
      "Pokročilý režim so všetkými nástrojmi a panelmi. Prepnúť môžete kedykoľvek v záhlaví.",              \
      "Mod avansat cu toate instrumentele și panourile. Puteți comuta oricând din bara de titlu.")          \
    X(start, "Start", "Los geht’s", "Commencer", "Empezar", "Kezdés", "Začať", "Începeți")                  \
    X(skip, "Skip", "Überspringen", "Passer", "Omitir", "Kihagyás", "Preskočiť", "Omiteți")                 \
    X(tour_tasks_title, "Start with a task", "Mit einer Aufgabe beginnen",                                  \
      "Commencer par une tâche", "Empiece con una tarea", "Kezdjen egy feladattal",                         \
      "Začnite úlohou", "Începeți cu o sarcină")                                                            \
    X(tour_tasks_body,                                                                                      \
      "Each card opens a short guide that walks you through it. You can close it any time.",                \
      "Jede Karte öffnet eine kurze Anleitung, die Sie durch die Aufgabe führt. Sie können sie "         \
      "jederzeit schließen.",                                                                               \
      "Chaque carte ouvre un court guide qui vous accompagne. Vous pouvez le fermer à tout "               \
      "moment.",                                                                                            \
      "Cada tarjeta abre una guía breve que le acompaña. Puede cerrarla cuando quiera.",                    \
      "Minden kártya egy rövid útmutatót nyit meg, amely végigvezeti a feladaton. Bármikor "          \
      "bezárhatja.",                                                                                        \
      "Každá karta otvorí krátky návod, ktorý vás prevedie. Môžete ho kedykoľvek zavrieť.",                 \
      "Fiecare card deschide un ghid scurt care vă conduce pas cu pas. Îl puteți închide "              \
      "oricând.")                                                                                           \
    X(tour_new_title, "Or start from scratch", "Oder bei null anfangen", "Ou partez de zéro",               \
      "O empiece desde cero", "Vagy kezdjen elölről", "Alebo začnite od nuly",                              \
      "Sau începeți de la zero")                                                                            \
    X(tour_new_body, "Common sizes, ready to go. Custom lets you pick any size.",                           \
      "Gängige Größen, sofort bereit. Mit Eigene wählen Sie jede Größe.",                                   \
      "Des tailles courantes, prêtes à l’emploi. Personnalisée permet de choisir n’importe "         \
      "quelle taille.",                                                                                     \
      "Tamaños habituales, listos para usar. Personalizado le deja elegir cualquier tamaño.",               \
      "Gyakori méretek, azonnal használhatók. Az Egyéni bármilyen méretet enged.",                          \
      "Bežné veľkosti pripravené na použitie. Vlastná umožní vybrať akúkoľvek veľkosť.",                    \
      "Dimensiuni obișnuite, gata de folosit. Personalizat vă lasă să alegeți orice dimensiune.")           \
    X(tour_recent_title, "Your recent files", "Ihre zuletzt geöffneten Dateien",                            \
      "Vos fichiers récents", "Sus archivos recientes", "Legutóbbi fájljai",                                \
      "Vaše nedávne súbory", "Fișierele recente")                                                           \
    X(tour_recent_body, "Drop a file anywhere on this screen to open it.",                                  \
      "Ziehen Sie eine Datei irgendwo auf diesen Bildschirm, um sie zu öffnen.",                            \
      "Déposez un fichier n’importe où sur cet écran pour l’ouvrir.",                                       \
      "Suelte un archivo en cualquier lugar de esta pantalla para abrirlo.",                                \
      "Húzzon egy fájlt bárhová erre a képernyőre, és megnyílik.",                                          \
      "Pustite súbor kamkoľvek na túto obrazovku a otvorí sa.",                                             \
      "Trageți un fișier oriunde pe acest ecran ca să-l deschideți.")                                       \
    X(tour_search_title, "Find anything", "Alles finden", "Tout trouver", "Encuéntrelo todo",               \
      "Bármit megtalál", "Nájdite čokoľvek", "Găsiți orice")                                                \
    X(tour_search_body,                                                                                     \
      "Type what you want to do. Tasks, templates and your files all show up here.",                        \
      "Tippen Sie, was Sie tun möchten. Aufgaben, Vorlagen und Ihre Dateien erscheinen hier.",              \
      "Tapez ce que vous voulez faire. Tâches, modèles et fichiers s’affichent ici.",                       \
      "Escriba lo que quiere hacer. Tareas, plantillas y sus archivos aparecen aquí.",                      \
      "Írja be, mit szeretne. A feladatok, sablonok és fájlok mind itt jelennek meg.",                      \
      "Napíšte, čo chcete urobiť. Úlohy, šablóny aj vaše súbory sa zobrazia tu.",                           \
      "Scrieți ce vreți să faceți. Sarcinile, șabloanele și fișierele apar aici.")

namespace l10n {
L10N_DECLARE_GROUP(WelcomeTexts, L10N_WELCOME_TEXTS);
extern const Table<WelcomeTexts> welcome_table;
inline const WelcomeTexts& welcome() {
    return welcome_table.current();
}
}  // namespace l10n
