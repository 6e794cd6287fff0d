// The Templates and Samples tabs: template sizes as cards, the sample pictures with their
// thumbnails; a sample card opens a new copy of its picture.
#include "l10n/l10n.h"
#include "shell/home/qt/start_screen.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <filesystem>

#include "l10n/home_texts.h"
#include "l10n/shell_texts.h"
#include "shell/home/home.h"
#include "shell/home/qt/parts.h"
#include "shell/home/samples.h"
#include "shell/log.h"
#include "ui/components/section.h"
#include "ui/components/text_measure.h"
#include "ui/components/toast_view.h"
#include "ui/core/text_format.h"

namespace shell::home::qt {

using namespace parts;

// Builds the tab from the host's current templates. A missing host counts as an empty list, so
// both cases show the same notice instead of a grid.
QWidget* StartScreen::build_templates(QWidget* parent, float w) {
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 24, 0, 0);
    shell::qt::DocumentHost* h = host();
    std::vector<shell::qt::StartEntry> list =
        h ? h->templates() : std::vector<shell::qt::StartEntry>{};
    if (list.empty()) {
        auto* empty = new ui::components::EmptyState(
            QStringLiteral("templates-empty"), QStringLiteral("icons/layout-template.svg"), box);
        // The texts are passed as functions, so each call looks the string up again instead of
        // keeping one language's wording.
        empty->set_texts([] { return qs(l10n::home().nav_templates); },
                         [] { return qs(l10n::home().templates_empty_text); });
        empty->refresh();
        v->addWidget(empty);
        return box;
    }
    auto* cards = new QWidget(box);
    const int cols = recent_columns(w);
    QGridLayout* g = grid(cards, cols, 12);
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto* c = new Card(Card::Kind::preset, qs("preset-" + list[i].entry.key), cards);
        c->title = qs(list[i].entry.title);
        c->description = qs(list[i].entry.description);
        c->icon = qs(list[i].entry.icon);
        c->fixed_height = 60;
        // The click comes long after the local list is gone, so the handler holds its own copy of
        // the action. It may be empty, hence the test before the call.
        shell::qt::HostAction action = list[i].action;
        connect(c, &QAbstractButton::clicked, this, [this, action] {
            if (action) action(window());
        });
        // Cards fill the grid row by row: with three columns, card 4 goes to row 1, column 1.
        g->addWidget(c, int(i) / cols, int(i) % cols);
    }
    v->addWidget(cards);
    return box;
}

// Builds one card per sample. Thumbnails live in the screen's own map, keyed by sample, so
// building the tab again does not decode them again; without a host the tab stays blank.
QWidget* StartScreen::build_samples(QWidget* parent, float w) {
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 24, 0, 0);
    shell::qt::DocumentHost* h = host();
    if (!h) return box;
    auto* cards = new QWidget(box);
    const int cols = sample_columns(w);
    QGridLayout* g = grid(cards, cols, 20);
    // The width left after the 20-pixel gaps, shared equally: 1000 in three columns gives 320.
    const float card_w = (w - 20.0f * float(cols - 1)) / float(cols);
    std::vector<SamplePicture> samples = h->sample_pictures();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const SamplePicture& s = samples[i];
        auto it = sample_thumbnails_.find(s.key);
        if (it == sample_thumbnails_.end()) {
            // Decoded once per screen, within the preview limits; a failure is kept as none.
            it = sample_thumbnails_
                     .emplace(s.key,
                              decode_preview_bytes(s.thumbnail.empty() ? s.contents : s.thumbnail))
                     .first;
        }
        auto* c = new Card(Card::Kind::sample, qs("sample-" + s.key), cards);
        c->title = qs(s.title);
        c->description = qs(s.description);
        c->third = qs(s.size_text);
        c->picture = to_qimage(it->second);
        c->tile = QColor(QRgb(h->accent_color()));
        // The picture area is 1.6 times as wide as high, and the rest adds 67 pixels: a card 320
        // wide is 200 + 67 = 267 high.
        c->fixed_height = int(card_w / 1.6f) + 8 + 19 + 16 + 16 + 8;
        c->setAccessibleName(c->title);
        // s refers into the local vector, which is gone by the time of a click, so the handler
        // captures its own object.
        SamplePicture copy = s;
        connect(c, &QAbstractButton::clicked, this, [this, copy] {
            std::optional<std::filesystem::path> folder = samples_folder_path();
            if (!folder) return;
            // The copy has to exist before anything is opened, since its path is what the editor
            // gets. On failure the user sees a toast, the log names the sample, and nothing is
            // opened.
            auto made = copy_sample_to_samples_dir(copy, *folder);
            if (!made.ok()) {
                shell::log_warn("shell::home::view", "sample " + copy.key + ": " + made.error());
                ui::components::show_toast({l10n::fill_placeholders(l10n::home().sample_copy_failed,
                                                                    {{"error", made.error()}}),
                                            std::nullopt, false});
                return;
            }
            // The host is asked for again at the click instead of capturing h, as it may be
            // missing by then.
            if (auto* dh = host()) dh->open_paths({made->string()}, window());
        });
        g->addWidget(c, int(i) / cols, int(i) % cols);
    }
    v->addWidget(cards);
    return box;
}

}  // namespace shell::home::qt
