/*
 * Builds the Adjust tab as three stacked blocks: automatic corrections, the histogram and the
 * grouped adjustment chips. The constructor makes the fixed parts once, and refresh brings the
 * page in line with the mode, the language and the active tab, calling rebuild for the chips only
 * when mode or language changed. Buttons send commands through the shared dispatcher; a chip falls
 * back on adding the layer itself when nobody takes its command. The editor can go away before the
 * page, so its parts are used only after a check that it is alive.
 */
#include "corvel_app/editor/panels/qt/adjust_page.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/handlers/inspector_handlers.h"
#include "corvel_app/editor/panels/inspector_rules.h"
#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "corvel_app/editor/panels/qt/flow_layout.h"
#include "corvel_app/editor/panels/qt/histogram_view.h"
#include "corvel_app/editor/panels/qt/view_helpers.h"
#include "l10n/inspector_texts.h"
#include "l10n/menu_texts.h"
#include "shell/qt/commands.h"
#include "ui/components/button.h"
#include "ui/components/section.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"

namespace corvel_app::editor::panels::qt {
namespace {

// Drops the dispatcher's answer. The chips need that answer for their fallback and so call the
// dispatcher themselves.
void dispatch(std::string_view name, std::optional<std::uint64_t> data = std::nullopt) {
    shell::qt::CommandDispatcher::instance().dispatch({std::string(name), data});
}

// One adjustment entry: a 30 px well-coloured chip with its label.
class AdjustmentChip : public QAbstractButton {
  public:
    // `alive` expires with the editor that lends `documents`.
    AdjustmentChip(const AdjustmentButton& b, DocumentEditing& documents,
                   std::weak_ptr<const void> alive, QWidget* parent)
        : QAbstractButton(parent), choice_(b.choice) {
        setObjectName(QStringLiteral("adj-") + qs(b.name));
        setCursor(Qt::PointingHandCursor);
        // Focus comes by tabbing and not by a click, so clicking a chip does not bring up the
        // focus ring.
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        setFont(ui::ui_font(ui::type_styles::small));
        setText(qs(adjustment_display_name(choice_)));
        connect(this, &QAbstractButton::clicked, this, [this, &documents, alive] {
            // The sheet opens when one is there to take the command; otherwise the layer comes
            // with its starting values and the properties under the layer list edit it.
            const bool taken = shell::qt::CommandDispatcher::instance().dispatch(
                {std::string(commands::names::OpenAdjustment), choice_});
            // `documents` is a plain reference into the editor. The lock proves the editor is
            // still there and keeps it for the length of the call; once it has gone, the click
            // does nothing.
            if (!taken)
                if (auto keep = alive.lock()) handlers::add_adjustment_layer(documents, choice_);
        });
    }
    // The 20 px are the 10 px the text is inset on either side in paintEvent; change them
    // together, or the label is cut or sits off balance.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 20, 30}; }

  protected:
    // Painted from back to front: the fill, the hover and pressed overlays, the focus ring, then
    // the label, so no overlay tints the text. While a chip is held down under the mouse both
    // overlays apply.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPainterPath path = rounded_box(p, *this);
        p.fillPath(path, role(ui::pal::sunken_fill));
        if (underMouse()) p.fillPath(path, role(ui::pal::hover_overlay));
        if (isDown()) p.fillPath(path, role(ui::pal::pressed_overlay));
        // A 2 px pen reaches 1 px to either side of its line, so the inset of 1 keeps the ring
        // inside the chip.
        if (hasFocus()) {
            p.setPen(QPen(role(ui::pal::focus_ring), 2));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
        }
        p.setPen(role(ui::pal::primary_text));
        p.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    void changeEvent(QEvent* e) override {
        // A new language changes the text's width and with it sizeHint, so the layout has to be
        // told to ask again.
        if (e->type() == QEvent::LanguageChange) {
            setText(qs(adjustment_display_name(choice_)));
            updateGeometry();
        }
        QAbstractButton::changeEvent(e);
    }

  private:
    AdjustmentChoice choice_;
};

}  // namespace

// Labels are passed as functions and not as text, so that a later refresh can read them again in
// the current language. The call to refresh comes last because it uses the corrections, the
// histogram and the groups' column.
AdjustPage::AdjustPage(PanelParts parts, QWidget* parent)
    : PanelView(std::move(parts), QStringLiteral("adjust-tab"), parent) {
    auto* col = column_layout(this, 0, 0);

    corrections_ = new QWidget(this);
    auto* cc = column_layout(corrections_, 12, 8);
    auto* improve = new ui::components::Button(QStringLiteral("auto-improve"),
                                               ui::components::ButtonVariant::Secondary,
                                               ui::components::ButtonSize::Medium, corrections_);
    improve->set_label([] { return qs(l10n::menu().auto_improve); });
    improve->set_icon_path(QStringLiteral("icons/wand-sparkles.svg"));
    improve->set_full_width(true);
    improve->set_tip([] {
        return ui::Tip{std::string(l10n::menu().auto_improve),
                       std::string(l10n::inspector().auto_improve_tip),
                       {},
                       {}};
    });
    improve->set_on_click([] { dispatch(commands::names::AutoImprove); });
    cc->addWidget(improve);
    auto* extra = new QWidget(corrections_);
    extra->setObjectName(QStringLiteral("auto-corrections"));
    auto* flow = new FlowLayout(extra, 6);
    const std::pair<const char*, std::string_view> autos[] = {
        {"auto-tone", commands::names::AutoTone},
        {"auto-contrast", commands::names::AutoContrast},
        {"auto-color", commands::names::AutoColor}};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* b = new ui::components::Button(QString::fromLatin1(autos[i].first),
                                             ui::components::ButtonVariant::Secondary,
                                             ui::components::ButtonSize::Small, extra);
        // `i` is copied, as the function outlives the loop. The table of texts is made inside it,
        // so each call reads the current language; its order must match `autos`.
        b->set_label([i] {
            const auto& m = l10n::menu();
            const std::string_view t[] = {m.auto_tone, m.auto_contrast, m.auto_colour};
            return qs(t[i]);
        });
        // The command name is copied out of `autos`, which ends with the constructor.
        b->set_on_click([name = autos[i].second] { dispatch(name); });
        flow->addWidget(b);
    }
    cc->addWidget(extra);
    col->addWidget(corrections_);

    // The histogram block stands between the corrections and the groups.
    histogram_slot_ = new QWidget(this);
    histogram_slot_->setObjectName(QStringLiteral("histogram-block"));
    auto* hl = new QVBoxLayout(histogram_slot_);
    hl->setContentsMargins(12, 0, 12, 12);
    histogram_ = new HistogramView(parts_, histogram_slot_);
    hl->addWidget(histogram_);
    col->addWidget(histogram_slot_);

    groups_ = new QWidget(this);
    groups_column_ = column_layout(groups_, 0, 0);
    col->addWidget(groups_);
    col->addStretch(1);
    refresh();
}

// Empties the column and fills it again for the current mode. The section titles are fixed copies
// of the localised text, which holds because a change of language leads back here.
void AdjustPage::rebuild() {
    // takeAt hands the layout item to the caller but leaves the widget a child of `groups_`, so
    // both have to be released. deleteLater puts off the widget's end until control is back in the
    // event loop, in case one of its own events is still running.
    while (QLayoutItem* item = groups_column_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const bool advanced = advanced_mode();
    for (const AdjustmentGroup& g : adjustment_groups(advanced)) {
        const QString title = qs(g.title);
        auto* section = new ui::components::Section(QStringLiteral("adj-") + title, groups_);
        section->set_title([title] { return title; });
        auto* row = new QWidget(section);
        auto* flow = new FlowLayout(row, 6);
        flow->setContentsMargins(12, 0, 12, 12);
        // An entry doubles as the index into the button table, so the table has to stay in menu
        // order.
        for (AdjustmentChoice c : g.entries)
            flow->addWidget(
                new AdjustmentChip(adjustment_buttons()[c], parts_.documents, parts_.alive, row));
        section->add_child(row);
        groups_column_->addWidget(section);
    }
}

// Can be called often: chips are remade only when the pair of mode and language differs from the
// one they were built for. `built_for_` starts empty and an empty optional equals no pair, so the
// first call builds.
void AdjustPage::refresh() {
    const bool advanced = advanced_mode();
    const std::pair<bool, int> key{advanced, l10n::current_index()};
    if (built_for_ != key) {
        built_for_ = key;
        rebuild();
    }
    if (QWidget* extra = corrections_->findChild<QWidget*>(QStringLiteral("auto-corrections")))
        extra->setVisible(advanced);
    // The search goes through all levels, so it finds "auto-improve" and the three buttons inside
    // "auto-corrections" alike.
    for (auto* b : corrections_->findChildren<ui::components::Button*>()) b->refresh();
    // The histogram is told whether its tab is the one in front. The alive check must stay first,
    // since it guards the access to `parts_.panels`.
    histogram_->refresh(parts_alive() && parts_.panels.side_panel_tab() == inspector_adjust_tab);
}

// Counts as Simple once the editor has gone, as the preferences can no longer be asked.
bool AdjustPage::advanced_mode() const {
    return parts_alive() && parts_.preferences.current_preferences().shell_fields.advanced;
}

}  // namespace corvel_app::editor::panels::qt
