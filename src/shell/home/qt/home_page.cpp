// The Home tab: the task cards, the New row of picture sizes, the recent files and the tools.
#include "shell/home/qt/start_screen.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "l10n/home_texts.h"
#include "l10n/shell_texts.h"
#include "shell/home/home.h"
#include "shell/home/qt/parts.h"
#include "ui/components/button.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace shell::home::qt {

using namespace parts;

// The guided tasks, eight at first, all after "See all".
void StartScreen::add_task_cards(QVBoxLayout* v, QWidget* box, float w) {
    // Used without a null check here and in the other two add_ methods: build_home calls them only
    // once it has found a host.
    shell::qt::DocumentHost* h = host();
    std::vector<shell::qt::StartEntry> tasks = h->task_cards();
    if (!tasks.empty()) {
        // Stays null for eight tasks or fewer, and the heading then gets no button.
        ui::components::Button* see_all = nullptr;
        if (tasks.size() > 8) {
            see_all = new ui::components::Button(QStringLiteral("see-all"),
                                                 ui::components::ButtonVariant::Ghost,
                                                 ui::components::ButtonSize::Small);
            // The label keeps the state from when the button was built; only the wording is looked
            // up on each call. A click flips the member and asks for a refresh, which is what
            // brings the new label and card count.
            const bool expanded = tasks_expanded_;
            see_all->set_label([expanded] {
                return qs(expanded ? l10n::home().show_fewer : l10n::home().see_all);
            });
            see_all->set_on_click([this] {
                tasks_expanded_ = !tasks_expanded_;
                schedule_refresh();
            });
        }
        v->addWidget(heading_row(box, qs(l10n::home().start_with_task), see_all));
        auto* cards = new QWidget(box);
        cards->setObjectName(QStringLiteral("start-tasks"));
        cards->setProperty("tour_anchor", QStringLiteral("start-tasks"));
        const int cols = recent_columns(w);
        QGridLayout* g = grid(cards, cols, 12);
        const std::size_t n =
            tasks_expanded_ ? tasks.size() : std::min<std::size_t>(tasks.size(), 8);
        const QColor tile{QRgb(h->accent_color())};
        // Every card of the grid as tall as the one with the most text, so that no card cuts
        // its description however its title wraps (a little narrower than the share, for the
        // layout's rounding).
        const int card_w = int((w - 12.0f * float(cols - 1)) / float(cols)) - 2;
        // 150 is the least height. Only the first n tasks are measured, so expanding the list can
        // make the cards taller when a longer text comes into view.
        int card_h = 150;
        for (std::size_t i = 0; i < n; ++i)
            card_h = std::max(card_h, task_card_height(qs(tasks[i].entry.title),
                                                       qs(tasks[i].entry.description), card_w));
        for (std::size_t i = 0; i < n; ++i) {
            const shell::qt::StartEntry& t = tasks[i];
            if (t.entry.icon.empty()) break;
            auto* c = new Card(Card::Kind::task, qs("task-" + t.entry.key), cards);
            c->title = qs(t.entry.title);
            c->description = qs(t.entry.description);
            c->icon = qs(t.entry.icon);
            c->tile = tile;
            c->fixed_height = card_h;
            // One text serves both the accessible description and the tooltip, so the two cannot
            // drift apart. The tip's function captures title and text by value because tasks is
            // local to this method.
            const std::string composed =
                t.entry.description + " " + std::string(l10n::home().opens_guide);
            c->setAccessibleName(c->title);
            c->setAccessibleDescription(qs(composed));
            ui::components::set_tip(c, [title = t.entry.title, composed] {
                return ui::Tip{title, composed, std::nullopt, std::nullopt};
            });
            // Copied for the same reason: the button outlives tasks. window() is resolved at the
            // click, so the action gets the window the screen is in at that moment.
            shell::qt::HostAction action = t.action;
            connect(c, &QAbstractButton::clicked, this, [this, action] {
                if (action) action(window());
            });
            g->addWidget(c, int(i) / cols, int(i) % cols);
        }
        v->addWidget(cards);
    }
}

// The new-picture presets and "Custom".
void StartScreen::add_new_pictures(QVBoxLayout* v, QWidget* box, float w) {
    shell::qt::DocumentHost* h = host();
    std::vector<shell::qt::StartEntry> presets = h->new_picture_presets();
    std::optional<shell::qt::HostAction> custom = h->new_picture_action();
    // Either source is enough for the section; with neither, not even the heading is added.
    if (!presets.empty() || custom) {
        if (custom) {
            shell::qt::StartEntry e;
            // Filled by position in the order of HomeEntry: key, title, description, keywords,
            // icon. All five are strings, so reordering that struct would still compile and put
            // texts in the wrong places. The host's own size text, when it has one, replaces the
            // general "any size" wording.
            e.entry = {"custom", std::string(l10n::home().custom),
                       h->custom_size_detail().value_or(std::string(l10n::home().any_size)), "",
                       "icons/plus.svg"};
            e.action = *custom;
            // Appended last, so "Custom" follows the presets and is measured and laid out by the
            // same loops. presets is this method's own list, so the host's is not changed.
            presets.push_back(std::move(e));
        }
        v->addWidget(heading_row(box, qs(l10n::home().new_heading)));
        auto* cards = new QWidget(box);
        cards->setObjectName(QStringLiteral("start-new"));
        cards->setProperty("tour_anchor", QStringLiteral("start-new"));
        // The row's rule sets the columns; a name or a size too long for one line beside its
        // tile wraps onto a second, and every card of the grid grows to the tallest (a little
        // narrower than the share, for the layout's rounding).
        const int cols = new_row_columns(w);
        // With three columns and w = 1000: 976 / 3 is 325 after the cut to a whole number, less 2
        // gives 323.
        const int card_w = int((w - 12.0f * float(cols - 1)) / float(cols)) - 2;
        // Never below 60. All cards are measured before the first is built, because each one is
        // given the common height when it is made.
        int card_h = 60;
        for (const shell::qt::StartEntry& p : presets)
            card_h = std::max(
                card_h, preset_card_height(qs(p.entry.title), qs(p.entry.description), card_w));
        QGridLayout* g = grid(cards, cols, 12);
        for (std::size_t i = 0; i < presets.size(); ++i) {
            const shell::qt::StartEntry& p = presets[i];
            auto* c = new Card(Card::Kind::preset, qs("preset-" + p.entry.key), cards);
            c->title = qs(p.entry.title);
            c->description = qs(p.entry.description);
            c->icon = qs(p.entry.icon);
            c->fixed_height = card_h;
            c->setAccessibleName(c->title);
            c->setAccessibleDescription(c->description);
            // A single word wider than the card is cut with "…": the tip holds it whole.
            ui::components::set_tip(c, [title = p.entry.title, size = p.entry.description] {
                return ui::Tip{title, size, std::nullopt, std::nullopt};
            });
            // The handler keeps its own copy, as presets ends with this method.
            shell::qt::HostAction action = p.action;
            connect(c, &QAbstractButton::clicked, this, [this, action] {
                if (action) action(window());
            });
            g->addWidget(c, int(i) / cols, int(i) % cols);
        }
        v->addWidget(cards);
    }
}

// Tools, when the host hands some over.
void StartScreen::add_tool_cards(QVBoxLayout* v, QWidget* box, float w) {
    shell::qt::DocumentHost* h = host();
    std::vector<shell::qt::ToolGroup> groups = h->tool_groups();
    if (!groups.empty()) {
        v->addWidget(heading_row(box, qs(l10n::shell().tools)));
        // Each group gets a small heading and a grid of its own, and i starts again at 0, so a new
        // group begins on a fresh row. The column count depends only on w, so it is the same for
        // all groups.
        for (const shell::qt::ToolGroup& group : groups) {
            v->addWidget(label(box, qs(group.heading), ui::type_styles::small_heading,
                               ui::pal::secondary_text));
            auto* cards = new QWidget(box);
            const int cols = tool_columns(w);
            QGridLayout* g = grid(cards, cols, 12);
            for (std::size_t i = 0; i < group.tools.size(); ++i) {
                const shell::qt::StartEntry& t = group.tools[i];
                if (t.entry.icon.empty()) break;
                auto* c = new Card(Card::Kind::preset, qs("tool-" + t.entry.key), cards);
                c->title = qs(t.entry.title);
                c->description = qs(t.entry.description);
                c->icon = qs(t.entry.icon);
                // Fixed, unlike the New row: the text is not measured here, so a longer
                // description does not make the card grow.
                c->fixed_height = 60;
                shell::qt::HostAction action = t.action;
                connect(c, &QAbstractButton::clicked, this, [this, action] {
                    if (action) action(window());
                });
                g->addWidget(c, int(i) / cols, int(i) % cols);
            }
            v->addWidget(cards);
        }
    }
}

// Builds the whole tab from top to bottom; the order of the calls below is the order on screen.
// The host's lists and measured_width_ are read once, so a later change to either shows only after
// the tab is built again.
QWidget* StartScreen::build_home(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("start-home"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    shell::qt::DocumentHost* h = host();
    // Without a host the tab is an empty box, and the add_ methods, which rely on one, are not
    // reached.
    if (!h) return box;
    // One width is handed to every section, so they share the same outer edge. It is at least 240,
    // which keeps the card widths worked out from it meaningful in a narrow window.
    const float w = content_width(measured_width_);

    add_task_cards(v, box, w);
    add_new_pictures(v, box, w);
    // The recent section is added on every build, while the other three add nothing when the host
    // has nothing for them.
    v->addWidget(build_recent(box, w));
    add_tool_cards(v, box, w);
    return box;
}

}  // namespace shell::home::qt
