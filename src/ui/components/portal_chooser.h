#pragma once
// The desktop's own file chooser, asked for through the desktop portal's FileChooser interface
// on the session bus. When no portal answers (no bus, no portal, a portal without a chooser, an
// error, or no reply to the call within a few seconds) the caller's own dialog opens instead.
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class QWidget;

namespace ui::components {

enum class ChooserKind { open_files, save_file, folder };

struct ChooserRequest {
    QString title;
    QString accept_label;
    bool multiple = true;  // open_files: more than one file may be chosen
    ChooserKind kind = ChooserKind::open_files;
    // save_file: the name the chooser suggests, the folder it starts in (a local path; empty:
    // the chooser's own choice) and the one kind of file it offers (a suffix without the dot).
    QString current_name{};
    QString current_folder{};
    QString suffix{};
};

// The FileChooser method `request` asks with, and the options it hands over (`token` names
// the request object the answer comes on).
QString chooser_method(const ChooserRequest& request);
QVariantMap chooser_options(const ChooserRequest& request, const QString& token);

// The local paths in the portal's answer: empty when the user cancelled or chose only places
// that are not local files; none when the answer is no answer (the portal ended the question
// some other way, or the reply is malformed), so the program's own dialog asks instead.
std::optional<QStringList> chooser_answer(uint code, const QVariantMap& results);

// A folder question's answer as folders: a portal too old to know `directory` lets the user pick
// a file instead, and the folder that holds it is the one meant. Paths that name no file (or a
// folder) stay as they are.
QStringList folders_of(const QStringList& paths);

// Asks the portal the question `request` describes over `window`. `chosen` runs once with the
// local paths picked (empty when the user cancelled); `fallback` runs instead when no portal
// answers, at once on a platform without a desktop (offscreen) or without a session bus.
void ask_desktop_chooser(QWidget* window, const ChooserRequest& request,
                         std::function<void(QStringList)> chosen, std::function<void()> fallback);
// The same for files to open.
void open_with_desktop_chooser(QWidget* window, const ChooserRequest& request,
                               std::function<void(QStringList)> chosen,
                               std::function<void()> fallback);

// Tests hand in a private bus (none: the session bus again).
void set_portal_bus_for_tests(std::optional<QDBusConnection> bus);

// One question to the portal, waiting for its Response signal.
class PortalRequest : public QObject {
    Q_OBJECT
  public:
    PortalRequest(QDBusConnection bus, std::function<void(QStringList)> chosen,
                  std::function<void()> fallback);
    void start(const QString& parent_window, const ChooserRequest& request);

  private slots:
    void response(uint code, const QVariantMap& results);

  private:
    void watch(const QString& path);
    void fail();
    QDBusConnection bus_;
    QString watched_;
    std::function<void(QStringList)> chosen_;
    std::function<void()> fallback_;
    ChooserKind kind_ = ChooserKind::open_files;
    bool done_ = false;
};

}  // namespace ui::components
