// The Appearance page: the colour scheme selector and, for the editor, reduced motion.
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <utility>

#include "l10n/settings_texts.h"
#include "l10n/shell_texts.h"
#include "shell/qt/hosts.h"
#include "shell/settings/qt/pages.h"
#include "shell/settings/qt/rows.h"
#include "ui/components/assets.h"
#include "ui/components/theme.h"

namespace shell::settings::qt::pages {

namespace {

// One option of the colour scheme selector.
class AppearanceOption : public QAbstractButton {
  public:
    // The value is used only for the object name, such as "appearance-2"; the click handler gets
    // its own copy in appearance_page. The option is not checkable and selected_ never changes
    // after construction, so a click alone does not move the highlight: that takes a rebuilt page.
    AppearanceOption(int value, QString icon, QString label, bool selected)
        : icon_(std::move(icon)), selected_(selected) {
        setObjectName("appearance-" + QString::number(value));
        setText(std::move(label));
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::Medium);
        setFont(f);
        setFixedHeight(26);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override {
        // Left margin 10, icon 13, gap 6, the text, right margin 10: a label 40 pixels wide gives
        // 79. paintEvent uses the same figures, so change both together.
        return {10 + 13 + 6 + QFontMetrics(font()).horizontalAdvance(text()) + 10, 26};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = ui::theme_is_dark();
        if (selected_) {
            // The shadow, one pixel lower, must be drawn before the fill that covers it. In the
            // dark theme the fill is translucent, so the shadow also tints it.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 13));
            p.drawRoundedRect(QRectF(rect()).translated(0, 1), 6, 6);
            p.setBrush(dark ? QColor(255, 255, 255, 33) : QColor(255, 255, 255));
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        const QColor fg = ui::theme_color(selected_ ? QStringLiteral("foreground")
                                                    : QStringLiteral("muted.foreground"));
        // The icon is centred in the height: at 26 pixels, (26 - 13) / 2 gives a top of 6. The
        // device pixel ratio is passed along so the pixmap can be made for the screen's scale.
        p.drawPixmap(QRect(10, (height() - 13) / 2, 13, 13),
                     ui::icon_pixmap(icon_, fg, 13, devicePixelRatioF()));
        p.setPen(fg);
        // 29 is the margin, icon and gap of sizeHint: 10 + 13 + 6.
        p.drawText(QRect(29, 0, width() - 29, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (hasFocus()) {
            // A selected option has left its fill set as the brush, which would paint over the
            // icon and text. The ring is inset by one pixel because half of its 1.5 pixel pen
            // falls outside the path.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(ui::theme_color("ring"), 1.5));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }

  private:
    QString icon_;
    bool selected_;
};

// The rounded trough behind the options. Its margin of 2 on each side makes it 30 pixels high
// around options of 26, and the trough shows in that margin and in the gaps.
class SchemeSelector : public QWidget {
  public:
    SchemeSelector() {
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(2, 2, 2, 2);
        h->setSpacing(2);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, ui::theme_is_dark() ? 71 : 15));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

}  // namespace

void appearance_page(std::vector<QWidget*>& groups, const shell::Preferences& p,
                     std::vector<QWidget*> host_cards) {
    const auto& s = l10n::shell();
    const auto& t = l10n::settings_texts();
    auto* selector = new SchemeSelector;
    selector->setObjectName("colour-scheme");
    // The stored mode is compared with the option's index, and a click casts the index back to
    // AppearanceMode. The order of the options must therefore follow the values of that enum. A
    // stored value outside 0 to 2 leaves no option selected.
    const int current = int(p.shell_fields.appearance);
    const std::pair<const char*, l10n::Text> options[] = {
        {"icons/monitor.svg", s.system}, {"icons/sun.svg", s.light}, {"icons/moon.svg", s.dark}};
    for (int i = 0; i < 3; ++i) {
        auto* o = new AppearanceOption(i, options[i].first, qs(options[i].second), i == current);
        QObject::connect(o, &QAbstractButton::clicked, o, [i] {
            write_preferences(
                [i](auto& r) { r.shell_fields.appearance = shell::AppearanceMode(i); });
        });
        selector->layout()->addWidget(o);
    }
    std::vector<QWidget*> rows{settings_card(qs(s.colour_scheme), {}, selector)};
    if (shell::qt::shell_host()->document_host())
        rows.push_back(settings_card(
            qs(t.reduce_motion), qs(t.reduce_motion_hint),
            preference_switch("reduce-motion", p.shell_fields.reduce_motion, [](bool on) {
                write_preferences([on](auto& r) { r.shell_fields.reduce_motion = on; });
            })));
    // The host's cards go last in the same list. A null card is harmless, as card_list skips it.
    for (QWidget* c : host_cards) rows.push_back(c);
    groups.push_back(card_list(rows));
}

}  // namespace shell::settings::qt::pages
