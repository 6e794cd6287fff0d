#pragma once
// The shell's texts: application and window menus, the general settings pages, dates, and
// the update check. The record of a language goes with the BaseTexts of the same index.
#include "l10n/base_texts.h"
#include "l10n/l10n.h"

// clang-format off
#define L10N_SHELL_TEXTS(X) \
    X(about_app, "About {app}", "Über {app}", "À propos de {app}", "Acerca de {app}", "{app} névjegye", "O aplikácii {app}", "Despre {app}") \
    X(hide_app, "Hide {app}", "{app} ausblenden", "Masquer {app}", "Ocultar {app}", "{app} elrejtése", "Skryť {app}", "Ascunde {app}") \
    X(hide_others, "Hide Others", "Andere ausblenden", "Masquer les autres", "Ocultar otros", "Többi elrejtése", "Skryť ostatné", "Ascunde celelalte") \
    X(show_all, "Show All", "Alle einblenden", "Tout afficher", "Mostrar todo", "Az összes megjelenítése", "Zobraziť všetko", "Arată tot") \
    X(quit_app, "Quit {app}", "{app} beenden", "Quitter {app}", "Salir de {app}", "Kilépés: {app}", "Ukončiť {app}", "Ieși din {app}") \
    X(services, "Services", "Dienste", "Services", "Servicios", "Szolgáltatások", "Služby", "Servicii") \
    X(version, "Version {version}", "Version {version}", "Version {version}", "Versión {version}", "Verzió: {version}", "Verzia {version}", "Versiunea {version}") \
    X(window, "Window", "Fenster", "Fenêtre", "Ventana", "Ablak", "Okno", "Fereastră") \
    X(minimize, "Minimize", "Minimieren", "Réduire", "Minimizar", "Kis méret", "Minimalizovať", "Minimizează") \
    X(zoom, "Zoom", "Zoomen", "Zoom", "Zoom", "Nagyítás", "Zväčšiť", "Zoom") \
    X(appearance_menu, "Appearance", "Darstellung", "Apparence", "Apariencia", "Megjelenés", "Vzhľad", "Aspect") \
    X(system, "System", "System", "Système", "Sistema", "Rendszer", "Systém", "Sistem") \
    X(light, "Light", "Hell", "Clair", "Claro", "Világos", "Svetlý", "Luminos") \
    X(dark, "Dark", "Dunkel", "Sombre", "Oscuro", "Sötét", "Tmavý", "Întunecat") \
    X(clear, "Clear", "Leeren", "Effacer", "Borrar", "Törlés", "Vymazať", "Golește") \
    X(help, "Help", "Hilfe", "Aide", "Ayuda", "Súgó", "Pomocník", "Ajutor") \
    X(settings_menu, "Settings…", "Einstellungen…", "Paramètres…", "Configuración…", "Beállítások…", "Nastavenia…", "Setări…") \
    X(settings, "Settings", "Einstellungen", "Paramètres", "Configuración", "Beállítások", "Nastavenia", "Setări") \
    X(general, "General", "Allgemein", "Général", "General", "Általános", "Všeobecné", "General") \
    X(appearance_page, "Appearance", "Darstellung", "Apparence", "Apariencia", "Megjelenés", "Vzhľad", "Aspect") \
    X(about, "About", "Über", "À propos", "Acerca de", "Névjegy", "O aplikácii", "Despre") \
    X(language, "Language", "Sprache", "Langue", "Idioma", "Nyelv", "Jazyk", "Limbă") \
    X(changes_apply_at_once, "Changes apply at once.", "Änderungen gelten sofort.", "Les modifications s’appliquent immédiatement.", "Los cambios se aplican al instante.", "A változások azonnal érvényesek.", "Zmeny sa prejavia hneď.", "Modificările se aplică imediat.") \
    X(same_as_system, "Same as system ({language})", "Wie das System ({language})", "Comme le système ({language})", "Igual que el sistema ({language})", "A rendszerrel azonos ({language})", "Podľa systému ({language})", "La fel ca sistemul ({language})") \
    X(when_app_starts, "When the app starts", "Beim Start der App", "Au démarrage de l’app", "Al iniciar la app", "Az alkalmazás indításakor", "Pri spustení aplikácie", "La pornirea aplicației") \
    X(show_start_screen, "Show the start screen", "Startbildschirm zeigen", "Afficher l’écran d’accueil", "Mostrar la pantalla de inicio", "A kezdőképernyő megjelenítése", "Zobraziť úvodnú obrazovku", "Arată ecranul de start") \
    X(open_last_document, "Open the last document", "Letztes Dokument öffnen", "Ouvrir le dernier document", "Abrir el último documento", "Az utolsó dokumentum megnyitása", "Otvoriť posledný dokument", "Deschide ultimul document") \
    X(recent_documents, "Recent documents", "Zuletzt verwendete Dokumente", "Documents récents", "Documentos recientes", "Legutóbbi dokumentumok", "Nedávne dokumenty", "Documente recente") \
    X(recent_documents_hint, "How many to list on the start screen and in the File menu.", "Wie viele auf dem Startbildschirm und im Menü „Datei“ erscheinen.", "Combien en afficher sur l’écran d’accueil et dans le menu Fichier.", "Cuántos mostrar en la pantalla de inicio y en el menú Archivo.", "Hány jelenjen meg a kezdőképernyőn és a Fájl menüben.", "Koľko ich zobraziť na úvodnej obrazovke a v ponuke Súbor.", "Câte să apară pe ecranul de start și în meniul Fișier.") \
    X(dont_keep, "Don’t keep", "Nicht behalten", "Ne pas conserver", "No guardar", "Ne őrizze meg", "Neuchovávať", "Nu păstra") \
    X(colour_scheme, "Colour scheme", "Farbschema", "Jeu de couleurs", "Esquema de colores", "Színséma", "Farebná schéma", "Schemă de culori") \
    X(support, "Support", "Support", "Assistance", "Soporte", "Támogatás", "Podpora", "Asistență") \
    X(write_to_us, "Write to us", "Schreiben Sie uns", "Nous écrire", "Escríbenos", "Írjon nekünk", "Napíšte nám", "Scrie-ne") \
    X(log_files, "Log files", "Protokolldateien", "Fichiers journaux", "Archivos de registro", "Naplófájlok", "Súbory denníka", "Fișiere jurnal") \
    X(log_files_hint, "Support may ask for these. They hold no document content.", "Der Support fragt eventuell danach. Sie enthalten keine Dokumentinhalte.", "L’assistance peut vous les demander. Ils ne contiennent aucun contenu de document.", "Soporte puede pedírtelos. No contienen nada de tus documentos.", "A támogatás kérheti ezeket. Dokumentumtartalmat nem tartalmaznak.", "Podpora si ich môže vyžiadať. Neobsahujú nič z dokumentov.", "Asistența le poate cere. Nu conțin nimic din documente.") \
    X(open_folder, "Open folder", "Ordner öffnen", "Ouvrir le dossier", "Abrir carpeta", "Mappa megnyitása", "Otvoriť priečinok", "Deschide dosarul") \
    X(tools, "Tools", "Werkzeuge", "Outils", "Herramientas", "Eszközök", "Nástroje", "Instrumente") \
    X(today_at, "Today, {time}", "Heute, {time}", "Aujourd’hui, {time}", "Hoy, {time}", "Ma, {time}", "Dnes, {time}", "Azi, {time}") \
    X(yesterday_at, "Yesterday, {time}", "Gestern, {time}", "Hier, {time}", "Ayer, {time}", "Tegnap, {time}", "Včera, {time}", "Ieri, {time}") \
    X(month_names, "Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec", "Jan,Feb,Mär,Apr,Mai,Jun,Jul,Aug,Sep,Okt,Nov,Dez", "janv.,févr.,mars,avr.,mai,juin,juil.,août,sept.,oct.,nov.,déc.", "ene,feb,mar,abr,may,jun,jul,ago,sept,oct,nov,dic", "jan.,febr.,márc.,ápr.,máj.,jún.,júl.,aug.,szept.,okt.,nov.,dec.", "jan,feb,mar,apr,máj,jún,júl,aug,sep,okt,nov,dec", "ian.,feb.,mar.,apr.,mai,iun.,iul.,aug.,sept.,oct.,nov.,dec.") \
    X(day_month, "{day} {month}", "{day}. {month}", "{day} {month}", "{day} {month}", "{month} {day}.", "{day}. {month}", "{day} {month}") \
    X(day_month_year, "{day} {month} {year}", "{day}. {month} {year}", "{day} {month} {year}", "{day} {month} {year}", "{year}. {month} {day}.", "{day}. {month} {year}", "{day} {month} {year}") \
    X(check_for_updates_menu, "Check for Updates…", "Nach Updates suchen…", "Rechercher des mises à jour…", "Buscar actualizaciones…", "Frissítések keresése…", "Vyhľadať aktualizácie…", "Caută actualizări…") \
    X(contact_support, "Contact Support…", "Support kontaktieren…", "Contacter l’assistance…", "Contactar con soporte…", "Kapcsolat a támogatással…", "Kontaktovať podporu…", "Contactează asistența…") \
    X(update_available, "{app} {version} is available", "{app} {version} ist verfügbar", "{app} {version} est disponible", "{app} {version} está disponible", "Elérhető: {app} {version}", "{app} {version} je k dispozícii", "{app} {version} este disponibil") \
    X(update_downloading, "Downloading {app} {version}…", "{app} {version} wird geladen…", "Téléchargement de {app} {version}…", "Descargando {app} {version}…", "{app} {version} letöltése…", "Sťahuje sa {app} {version}…", "Se descarcă {app} {version}…") \
    X(update_ready, "{app} {version} is ready to install", "{app} {version} ist bereit zur Installation", "{app} {version} est prêt à être installé", "{app} {version} está listo para instalarse", "{app} {version} telepítésre kész", "{app} {version} je pripravené na inštaláciu", "{app} {version} este gata de instalare") \
    X(update_disk_image, "{app} quits and opens the disk image. Drag {app} into Applications to finish.", "{app} wird beendet und öffnet das Disk-Image. Ziehen Sie {app} in „Programme“, um abzuschließen.", "{app} se ferme et ouvre l’image disque. Faites glisser {app} dans Applications pour terminer.", "{app} se cierra y abre la imagen de disco. Arrastra {app} a Aplicaciones para terminar.", "{app} kilép, és megnyitja a lemezképet. A befejezéshez húzza a(z) {app} ikonját az Alkalmazások mappába.", "{app} sa ukončí a otvorí obraz disku. Na dokončenie presuňte {app} do priečinka Aplikácie.", "{app} se închide și deschide imaginea de disc. Trage {app} în Aplicații pentru a termina.") \
    X(update_restart, "{app} quits, installs the update and opens again.", "{app} wird beendet, installiert das Update und startet neu.", "{app} se ferme, installe la mise à jour et se rouvre.", "{app} se cierra, instala la actualización y se vuelve a abrir.", "{app} kilép, telepíti a frissítést, majd újra megnyílik.", "{app} sa ukončí, nainštaluje aktualizáciu a znova sa otvorí.", "{app} se închide, instalează actualizarea și se redeschide.") \
    X(update_download_failed, "The update couldn’t be downloaded", "Das Update konnte nicht geladen werden", "Impossible de télécharger la mise à jour", "No se ha podido descargar la actualización", "A frissítést nem sikerült letölteni", "Aktualizáciu sa nepodarilo stiahnuť", "Actualizarea nu a putut fi descărcată") \
    X(update_download_check_connection, "Check your internet connection and try again.", "Prüfen Sie Ihre Internetverbindung und versuchen Sie es erneut.", "Vérifiez votre connexion Internet et réessayez.", "Comprueba tu conexión a internet y vuelve a intentarlo.", "Ellenőrizze az internetkapcsolatot, és próbálja újra.", "Skontrolujte internetové pripojenie a skúste to znova.", "Verifică conexiunea la internet și încearcă din nou.") \
    X(update_security_failed, "The download failed the security check", "Der Download hat die Sicherheitsprüfung nicht bestanden", "Le téléchargement n’a pas passé le contrôle de sécurité", "La descarga no ha superado la comprobación de seguridad", "A letöltés nem felelt meg a biztonsági ellenőrzésen", "Stiahnutý súbor neprešiel bezpečnostnou kontrolou", "Descărcarea nu a trecut verificarea de securitate") \
    X(update_security_deleted, "It was deleted and nothing was installed. Try again later.", "Er wurde gelöscht, es wurde nichts installiert. Versuchen Sie es später erneut.", "Il a été supprimé et rien n’a été installé. Réessayez plus tard.", "Se ha eliminado y no se ha instalado nada. Inténtalo más tarde.", "Töröltük, és semmi sem lett telepítve. Próbálja újra később.", "Bol odstránený a nič sa nenainštalovalo. Skúste to neskôr.", "A fost șters și nu s-a instalat nimic. Încearcă mai târziu.") \
    X(later, "Later", "Später", "Plus tard", "Más tarde", "Később", "Neskôr", "Mai târziu") \
    X(download, "Download", "Herunterladen", "Télécharger", "Descargar", "Letöltés", "Stiahnuť", "Descarcă") \
    X(install_now, "Install Now", "Jetzt installieren", "Installer maintenant", "Instalar ahora", "Telepítés most", "Inštalovať teraz", "Instalează acum") \
    X(try_again, "Try Again", "Erneut versuchen", "Réessayer", "Reintentar", "Újrapróbálás", "Skúsiť znova", "Încearcă din nou") \
    X(up_to_date, "{app} is up to date", "{app} ist auf dem neuesten Stand", "{app} est à jour", "{app} está actualizado", "{app} naprakész", "{app} je aktuálna", "{app} este la zi") \
    X(newest_version, "Version {version} is the newest one.", "Version {version} ist die neueste.", "La version {version} est la plus récente.", "La versión {version} es la más reciente.", "A legújabb verzió: {version}.", "Verzia {version} je najnovšia.", "Versiunea {version} este cea mai nouă.") \
    X(update_check_failed, "Couldn’t check for updates", "Suche nach Updates fehlgeschlagen", "Impossible de rechercher des mises à jour", "No se han podido buscar actualizaciones", "Nem sikerült frissítéseket keresni", "Aktualizácie sa nepodarilo vyhľadať", "Nu s-au putut căuta actualizări") \
    X(update_check_check_connection, "Check your internet connection and try again.", "Prüfen Sie Ihre Internetverbindung und versuchen Sie es erneut.", "Vérifiez votre connexion Internet et réessayez.", "Comprueba tu conexión a internet y vuelve a intentarlo.", "Ellenőrizze az internetkapcsolatot, és próbálja újra.", "Skontrolujte internetové pripojenie a skúste to znova.", "Verifică conexiunea la internet și încearcă din nou.") \
    X(no_update_check, "This version doesn’t check for updates.", "Diese Version sucht nicht nach Updates.", "Cette version ne recherche pas de mises à jour.", "Esta versión no busca actualizaciones.", "Ez a verzió nem keres frissítéseket.", "Táto verzia nevyhľadáva aktualizácie.", "Această versiune nu caută actualizări.") \
    X(check_automatically, "Check for updates automatically", "Automatisch nach Updates suchen", "Rechercher automatiquement les mises à jour", "Buscar actualizaciones automáticamente", "Frissítések automatikus keresése", "Automaticky vyhľadávať aktualizácie", "Caută automat actualizări") \
    X(check_automatically_hint, "Once a day. A note appears when a new version is out; nothing installs without you.", "Einmal am Tag. Ein Hinweis erscheint, wenn eine neue Version da ist; ohne Sie wird nichts installiert.", "Une fois par jour. Une note apparaît quand une nouvelle version sort ; rien ne s’installe sans vous.", "Una vez al día. Aparece un aviso cuando sale una versión nueva; nada se instala sin ti.", "Naponta egyszer. Új verzió megjelenésekor értesítés jelenik meg; ön nélkül semmi sem települ.", "Raz denne. Keď vyjde nová verzia, zobrazí sa upozornenie; bez vás sa nič nenainštaluje.", "O dată pe zi. Apare o notă când iese o versiune nouă; nimic nu se instalează fără tine.") \
    X(check_now, "Check Now", "Jetzt suchen", "Rechercher maintenant", "Buscar ahora", "Keresés most", "Vyhľadať teraz", "Caută acum") \
    X(checking, "Checking…", "Suche läuft…", "Recherche…", "Buscando…", "Keresés…", "Hľadá sa…", "Se caută…") \
    X(file, "File", "Datei", "Fichier", "Archivo", "Fájl", "Súbor", "Fișier") \
    X(file_menu, "File", "Datei", "Fichier", "Archivo", "Fájl", "Súbor", "Fișier") \
    X(close, "Close", "Schließen", "Fermer", "Cerrar", "Bezárás", "Zavrieť", "Închide") \
    X(view, "View", "Ansicht", "Affichage", "Ver", "Nézet", "Zobraziť", "Vizualizare")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(ShellTexts, L10N_SHELL_TEXTS);
extern const Table<ShellTexts> shell_table;
inline const ShellTexts& shell() {
    return shell_table.current();
}
// The twelve short month names of the current language, January first.
std::vector<std::string_view> short_month_names();
}  // namespace l10n
