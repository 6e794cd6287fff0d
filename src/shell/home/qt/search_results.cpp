// The results of the search field: tasks, sizes and templates, and recent files, each kind under
// its heading.
#include "shell/home/qt/start_screen.h"

#include <QVBoxLayout>

#include "l10n/home_texts.h"
#include "l10n/shell_texts.h"
#include "shell/home/home.h"
#include "shell/home/qt/parts.h"
#include "ui/components/section.h"
#include "ui/components/text_measure.h"
#include "ui/components/tooltip.h"

namespace shell::home::qt {

using namespace parts;

// Gathers the host's lists afresh on each call, has collect_search_hits match the query against
// them, and turns the hits into clickable cards in the order they come back. A hit names its
// source only by kind and index, so the local lists must keep their order until the last card is
// wired. rebuild_body calls this with a trimmed, non-empty query, places the returned box in the
// page and deletes it at the next rebuild.
QWidget* StartScreen::build_search(QWidget* parent, const std::string& query) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("search-results"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 24, 0, 0);
    v->setSpacing(2);
    shell::qt::DocumentHost* h = host();
    std::vector<shell::qt::StartEntry> tasks =
        h ? h->task_cards() : std::vector<shell::qt::StartEntry>{};
    std::vector<shell::qt::StartEntry> sizes =
        h ? h->new_picture_presets() : std::vector<shell::qt::StartEntry>{};
    if (h) {
        // Templates go after the presets in one list, so with 3 presets the first template has
        // index 3, both here and in size_entries.
        for (auto& t : h->templates()) sizes.push_back(std::move(t));
    }
    std::vector<HomeEntry> task_entries, size_entries;
    for (auto& t : tasks) task_entries.push_back(t.entry);
    for (auto& s : sizes) size_entries.push_back(s.entry);
    std::vector<std::string> recent;
    if (h) {
        for (auto& e : h->recent_files()) recent.push_back(e.path);
    }
    const std::vector<SearchHit> hits =
        collect_search_hits(query, task_entries, size_entries, recent);
    if (hits.empty()) {
        auto* empty = new ui::components::EmptyState(QStringLiteral("search-none"),
                                                     QStringLiteral("icons/search.svg"), box);
        empty->set_texts([] { return qs(l10n::home().nothing_found); },
                         [] { return qs(l10n::home().nothing_found_text); });
        empty->refresh();
        v->addWidget(empty);
        v->addStretch(1);
        return box;
    }
    // Starts empty, so the first hit always gets a heading. After that a heading appears only
    // where the kind changes, which gives one per kind as long as hits of a kind stand together.
    std::optional<SearchHit::Kind> last;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const SearchHit& hit = hits[i];
        if (hit.kind != last) {
            last = hit.kind;
            const l10n::Text heading =
                hit.kind == SearchHit::Kind::task               ? l10n::home().start_with_task
                : hit.kind == SearchHit::Kind::size_or_template ? l10n::home().nav_templates
                                                                : l10n::home().your_files;
            auto* l =
                label(box, qs(heading), ui::type_styles::small_heading, ui::pal::secondary_text);
            l->setContentsMargins(8, 14, 8, 6);
            v->addWidget(l);
        }
        // The name counts positions across all kinds, headings excluded. rebuild_body finds the
        // focused card again by this name, so focus stays on the same position even if another
        // result now stands there.
        auto* c = new Card(Card::Kind::hit, QStringLiteral("hit%1").arg(i), box);
        c->title = qs(hit.title);
        c->description = qs(hit.second_line);
        c->fixed_height = 48;
        // Both lines are cut with "…" when the row is short of room: the tip holds them whole.
        ui::components::set_tip(c, [title = hit.title, line = hit.second_line] {
            return ui::Tip{title, line, std::nullopt, std::nullopt};
        });
        if (hit.kind == SearchHit::Kind::recent_file) {
            c->icon = QStringLiteral("icons/file-image.svg");
            // A copy for the click handler, as the list is gone once this method returns.
            const std::string path = recent[hit.index];
            connect(c, &QAbstractButton::clicked, this, [this, path] {
                if (auto* dh = host()) dh->open_paths({path}, window());
            });
        } else {
            const shell::qt::StartEntry& e =
                hit.kind == SearchHit::Kind::task ? tasks[hit.index] : sizes[hit.index];
            c->icon = qs(e.entry.icon);
            // Copied for the same reason: e refers into a local list.
            shell::qt::HostAction action = e.action;
            connect(c, &QAbstractButton::clicked, this, [this, action] {
                // An entry without an action leaves its card inert; calling an empty function
                // would throw.
                if (action) action(window());
            });
        }
        v->addWidget(c);
    }
    // Takes the spare height, so the rows stay together at the top.
    v->addStretch(1);
    return box;
}

}  // namespace shell::home::qt
