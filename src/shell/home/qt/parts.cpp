/*
 * Measures and paints the start screen's cards and builds the labels, heading rows and grids
 * around them. The height functions wrap text with the same fonts and widths as the painters, so a
 * page can size a card first and paintEvent then lays the same lines into it. paintEvent picks a
 * painter by the card's kind, and the painters share CardPainter's strokes, which also tell the
 * layout report how one-line text fits. Cards look their colours up at each paint, while a label
 * keeps the one it was built with.
 */
#include "shell/home/qt/parts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <filesystem>

#include "ui/components/activation_key.h"
#include "ui/components/appearance.h"
#include "ui/components/assets.h"
#include "ui/components/layout_report.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace shell::home::qt::parts {

// Looked up afresh on each call; a colour the caller keeps does not follow a later change of
// theme.
QColor pal(int role) {
    return ui::to_qcolor(ui::current_ui_palette()[role]);
}

shell::qt::DocumentHost* host() {
    return shell::qt::shell_host()->document_host();
}

QImage to_qimage(const SharedPreview& p) {
    if (!p || p->width == 0 || p->height == 0) return {};
    // This image only borrows the preview's buffer, read as rows of width * 4 bytes (a width of
    // 200 gives 800), so the buffer must hold height such rows. The copy below is what lets the
    // result outlive the preview.
    QImage img(p->rgba.data(), int(p->width), int(p->height), int(p->width) * 4,
               QImage::Format_RGBA8888);
    return img.copy();  // owns its pixels from here on
}

// Reveals a file in the desktop's file manager, selected; else opens its folder.
void show_in_folder(const std::string& path) {
    if (path.empty()) return;
    const QUrl url = QUrl::fromLocalFile(qs(path));
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                    QStringLiteral("/org/freedesktop/FileManager1"),
                                                    QStringLiteral("org.freedesktop.FileManager1"),
                                                    QStringLiteral("ShowItems"));
    m << QStringList{url.toString()} << QString();
    // send() does not wait for an answer, so the fallback below runs only when there is no session
    // bus or the message cannot be sent.
    if (QDBusConnection::sessionBus().isConnected() && QDBusConnection::sessionBus().send(m)) {
        return;
    }
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(qs(std::filesystem::path(path).parent_path().string())));
}

// A card 200 wide leaves 200 - 4 - 28 = 168 for text, the same width paint_task_card gives its
// text boxes. If the two drift apart, lines break in other places than the measured height allows
// for.
TaskTextHeights task_text_heights(const QString& title, const QString& description,
                                  int card_width) {
    // The card's inset (2) and the text's margins (14) on each side.
    const int w = std::max(1, card_width - 4 - 28);
    const QFontMetrics tm(ui::ui_font(ui::type_styles::section));
    const QFontMetrics dm(ui::ui_font(ui::type_styles::small));
    // The height of 10000 is only a ceiling; boundingRect returns the height the wrapped lines
    // really take.
    const QRect box(0, 0, w, 10000);
    return {
        tm.boundingRect(box, Qt::TextWordWrap, title).height(),
        description.isEmpty() ? 0 : dm.boundingRect(box, Qt::TextWordWrap, description).height()};
}

// The sum is 2 + 12 + 32 + 10 + 12 + 2 = 70, so a card 200 wide leaves 130. paint_preset_card
// reaches the same width from its own coordinates.
int preset_text_width(int card_width) {
    // The card's inset (2) on each side, the tile's margin (12), the tile (32), the gap (10) and
    // the right margin (12).
    return std::max(1, card_width - 70);
}

// The floor of 18 stands for one line: paint_preset_card wraps the name only when this returns
// more than 18.
int preset_title_height(const QString& title, int card_width) {
    const QFontMetrics tm(ui::ui_font(ui::type_styles::title));
    return std::max(18, tm.boundingRect(QRect(0, 0, preset_text_width(card_width), 10000),
                                        Qt::TextWordWrap, title)
                            .height());
}

// Works like preset_title_height, with 16 as the one-line height that paint_preset_card tests for.
int preset_description_height(const QString& description, int card_width) {
    const QFontMetrics dm(ui::ui_font(ui::type_styles::small));
    return std::max(16, dm.boundingRect(QRect(0, 0, preset_text_width(card_width), 10000),
                                        Qt::TextWordWrap, description)
                            .height());
}

// With both texts on one line the sum is 2 + 10 + 18 + 16 + 10 + 2 = 58, which the floor lifts to
// 60. A name wrapped to 36 gives 76.
int preset_card_height(const QString& title, const QString& description, int card_width) {
    // The inset (2) and the margins (10) above and below, the name and the size's lines.
    return std::max(60, 2 + 10 + preset_title_height(title, card_width) +
                            preset_description_height(description, card_width) + 10 + 2);
}

// A title 20 high and a description 32 high give 2 + 14 + 48 + 12 + 20 + 2 + 32 + 14 + 2 = 146.
// The gap of 2 stays even when the description is empty and takes no height.
int task_card_height(const QString& title, const QString& description, int card_width) {
    const TaskTextHeights h = task_text_heights(title, description, card_width);
    // Inset, top margin, tile, gap; the title, a gap, the description; bottom margin, inset.
    return 2 + 14 + 48 + 12 + h.title + 2 + h.description + 14 + 2;
}

// An activation key clicks on the press itself. The base class never sees the key, and
// keyReleaseEvent ignores the release, so the button's own press-and-release handling cannot add a
// second click. Other keys are ignored so that they travel on to the parent widget.
void Card::keyPressEvent(QKeyEvent* e) {
    if (ui::components::is_activation_key(e)) {
        e->accept();
        click();
        return;
    }
    e->ignore();
}

namespace {

// The strokes every kind of card paints with, on the card's painter.
struct CardPainter {
    QPainter& p;
    // The widget that text-fit notes are made for, and whose tip is looked for when a line is cut.
    QWidget* card;
    qreal dpr;

    // An invalid colour, such as a default QColor(), means no fill or no border. The outline
    // relies on the painter having no brush, since drawPath would otherwise fill the shape again
    // over the fill colour.
    void rounded(const QRectF& box, qreal radius, const QColor& fill,
                 const QColor& border = QColor()) {
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        if (fill.isValid()) p.fillPath(path, fill);
        if (border.isValid()) {
            p.setPen(QPen(border, 1));
            p.drawPath(path);
            p.setPen(Qt::NoPen);
        }
    }
    // One-line text is cut with an ellipsis to the box and reported here. Wrapped text is drawn as
    // it is, and the painters that use it report its height themselves.
    void text(const QRectF& box, const QString& s, const ui::TypeStyle& style, int role,
              int flags) {
        p.setFont(ui::ui_font(style));
        p.setPen(pal(role));
        QString shown = s;
        if (!(flags & Qt::TextWordWrap)) {
            // The metrics come from the font set just above, so the font must be set before this.
            // The note is named after the box's top edge, which tells a card's lines apart, and
            // its last argument is true only for text that was cut on a card with a tip.
            shown = p.fontMetrics().elidedText(s, Qt::ElideRight, int(box.width()));
            // The card's tip carries the whole text.
            ui::components::note_text_fit(card, QString::number(qRound(box.top())), s,
                                          p.fontMetrics().horizontalAdvance(s), box.width(), false,
                                          shown != s && ui::components::has_tip(card));
        }
        p.drawText(box, flags, shown);
    }
    // The size is in logical pixels: a 24 icon centred on (40, 40) starts at (28, 28). An icon
    // that yields no pixmap is skipped.
    void draw_icon(const QString& path, const QColor& c, int size, QPointF centre) {
        QPixmap px = ui::icon_pixmap(path, c, size, dpr);
        if (!px.isNull())
            p.drawPixmap(QPointF(centre.x() - size / 2.0, centre.y() - size / 2.0), px);
    }
};

void paint_task_card(CardPainter& c, const Card& card, const QRectF& r, bool hover, int radius) {
    // The shadow goes first because the surface then covers all but the strip of 1 or 2 pixels
    // below it. That strip fits in the 2 pixel inset paintEvent leaves. The dark theme has no
    // shadow and relies on its light border.
    if (!ui::theme_is_dark()) {
        c.rounded(r.translated(0, hover ? 2 : 1), radius, QColor(0, 0, 0, hover ? 24 : 14));
    }
    c.rounded(r, radius, pal(ui::pal::raised_surface),
              ui::theme_is_dark() ? QColor(255, 255, 255, hover ? 20 : 15)
                                  : QColor(0, 0, 0, hover ? 15 : 13));
    const QRectF t(r.left() + 14, r.top() + 14, 48, 48);
    c.rounded(t, 12, card.tile);
    c.draw_icon(card.icon, pal(ui::pal::white), 24, t.center());
    // Takes the full widget width, not r.width(), because task_text_heights subtracts the inset
    // itself.
    const TaskTextHeights h = task_text_heights(card.title, card.description, card.width());
    const QRectF tr(r.left() + 14, t.bottom() + 12, r.width() - 28, h.title);
    c.text(tr, card.title, ui::type_styles::section, ui::pal::primary_text,
           Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop);
    // The description may use everything down to the card's lower edge, bottom margin included. In
    // the 146 high card above, the title ends at 96 and the edge is at 144, which leaves 46 for 32
    // of text.
    const QRectF dr(tr.left(), tr.bottom() + 2, tr.width(), r.bottom() - tr.bottom() - 2);
    c.text(dr, card.description, ui::type_styles::small, ui::pal::secondary_text,
           Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop);
    ui::components::note_text_fit(c.card, QStringLiteral("title"), card.title, h.title, tr.height(),
                                  true);
    ui::components::note_text_fit(c.card, QStringLiteral("description"), card.description,
                                  h.description, dr.height(), true);
}

void paint_preset_card(CardPainter& c, const Card& card, const QRectF& r, bool hover, int radius) {
    // Pressed wins over hover, and at rest the invalid colour leaves only the border.
    c.rounded(r, radius,
              card.isDown() ? pal(ui::pal::pressed_overlay)
              : hover       ? pal(ui::pal::hover_overlay)
                            : QColor(),
              pal(ui::pal::divider));
    const QRectF t(r.left() + 12, r.center().y() - 16, 32, 32);
    c.rounded(t, 8, pal(ui::pal::sunken_fill));
    c.draw_icon(card.icon, pal(ui::pal::secondary_text), 16, t.center());
    const qreal x = t.right() + 10;
    // A name or a size line too long for one line wraps onto the next, never cut; the two stand
    // centred beside the tile as one block.
    const int title_h = preset_title_height(card.title, card.width());
    const int description_h = preset_description_height(card.description, card.width());
    // In a card 60 high the centre is 30 and the block is 18 + 16 = 34, so the name starts at 13
    // and the size line at 31.
    const qreal top = r.center().y() - (title_h + description_h) / 2.0;
    const QRectF tr(x, top, r.right() - 12 - x, title_h);
    const QRectF dr(x, tr.bottom(), tr.width(), description_h);
    // Wrapped over the card's height; the layout report checks the lines against it.
    const qreal room = r.height() - 20;
    // The room is the card less its insets and margins: 76 - 4 - 20 = 52 for a name of 36. Taking
    // off the size line's 16 leaves exactly the 36 needed. The one-line branch makes no note of
    // its own because text() already does.
    if (title_h > 18) {
        c.text(tr, card.title, ui::type_styles::title, ui::pal::primary_text,
               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop);
        ui::components::note_text_fit(c.card, QStringLiteral("title"), card.title, title_h,
                                      room - description_h, true);
    } else {
        c.text(tr, card.title, ui::type_styles::title, ui::pal::primary_text,
               Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (description_h > 16) {
        c.text(dr, card.description, ui::type_styles::small, ui::pal::secondary_text,
               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop);
        ui::components::note_text_fit(c.card, QStringLiteral("description"), card.description,
                                      description_h, room - title_h, true);
    } else {
        c.text(dr, card.description, ui::type_styles::small, ui::pal::secondary_text,
               Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// A recent file's or a sample's card: the picture (or its stand-in) above its lines of text.
void paint_picture_card(CardPainter& c, const Card& card, Card::Kind kind, const QRectF& r,
                        bool hover) {
    QPainter& p = c.p;
    // What is left above the text lines: a recent card keeps 44 below its picture, a sample card
    // 67 for its three lines. The recent figure has to agree with the fixed height build_recent
    // sets.
    const qreal ph =
        kind == Card::Kind::recent ? r.height() - 8 - 18 - 18 : r.height() - 8 - 19 - 16 - 16 - 8;
    const QRectF pr(r.left(), r.top(), r.width(), ph);
    if (!ui::theme_is_dark()) c.rounded(pr.translated(0, hover ? 2 : 1), 8, QColor(0, 0, 0, 14));
    QPainterPath clip;
    clip.addRoundedRect(pr, kind == Card::Kind::recent ? 8 : 12,
                        kind == Card::Kind::recent ? 8 : 12);
    p.fillPath(clip, pal(ui::pal::sunken_fill));
    if (!card.picture.isNull()) {
        // The clip must be undone before the text is drawn, as the text lies outside the picture's
        // box and would vanish.
        p.save();
        p.setClipPath(clip);
        // Scales the picture to cover the box and cuts what sticks out evenly. A 400 x 400 picture
        // in a 160 x 100 box becomes 160 x 160 and loses 30 at the top and at the bottom.
        const QSizeF s =
            QSizeF(card.picture.size()).scaled(pr.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(pr.center().x() - s.width() / 2, pr.center().y() - s.height() / 2,
                           s.width(), s.height()),
                    card.picture);
        p.restore();
    } else if (kind == Card::Kind::sample) {
        const QRectF t(pr.center().x() - 24, pr.center().y() - 24, 48, 48);
        c.rounded(t, 12, card.tile);
        c.draw_icon(QStringLiteral("icons/package.svg"), pal(ui::pal::white), 24, t.center());
    } else {
        c.draw_icon(card.placeholder_icon, pal(ui::pal::tertiary_text), 28, pr.center());
    }
    qreal y = pr.bottom() + 8;
    const bool recent = kind == Card::Kind::recent;
    c.text(QRectF(r.left() + 2, y, r.width() - 4, recent ? 18 : 19), card.title,
           recent ? ui::type_styles::body_medium : ui::type_styles::section, ui::pal::primary_text,
           Qt::AlignLeft | Qt::AlignVCenter);
    y += recent ? 18 : 19;
    c.text(QRectF(r.left() + 2, y, r.width() - 4, 16), card.description, ui::type_styles::small,
           ui::pal::secondary_text, Qt::AlignLeft | Qt::AlignVCenter);
    if (!recent) {
        c.text(QRectF(r.left() + 2, y + 16, r.width() - 4, 16), card.third, ui::type_styles::small,
               ui::pal::secondary_text, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// The title's box ends and the description's begins at the card's centre line, so the pair stays
// together at any height.
void paint_hit_card(CardPainter& c, const Card& card, const QRectF& r, bool hover, int radius) {
    if (hover) c.rounded(r, radius, pal(ui::pal::hover_overlay));
    c.draw_icon(card.icon, pal(ui::pal::secondary_text), 16,
                QPointF(r.left() + 16, r.center().y()));
    // The icon is centred at 16 and 16 wide, so it ends at 24; a gap of 10 follows.
    const qreal x = r.left() + 34;
    c.text(QRectF(x, r.center().y() - 18, r.right() - 8 - x, 18), card.title,
           ui::type_styles::title, ui::pal::primary_text, Qt::AlignLeft | Qt::AlignVCenter);
    c.text(QRectF(x, r.center().y(), r.right() - 8 - x, 16), card.description,
           ui::type_styles::small, ui::pal::secondary_text, Qt::AlignLeft | Qt::AlignVCenter);
}

// A navigation entry or a row: its icon, its title and, with a count, the badge at its right.
void paint_row_card(CardPainter& c, const Card& card, const QRectF& r, bool hover, int radius) {
    QPainter& p = c.p;
    // Selection wins over hover, so a selected row looks the same under the mouse.
    if (card.selected) {
        c.rounded(r, radius, pal(ui::pal::raised_surface),
                  ui::theme_is_dark() ? QColor(255, 255, 255, 15) : QColor(0, 0, 0, 13));
    } else if (hover) {
        c.rounded(r, radius, pal(ui::pal::hover_overlay));
    }
    c.draw_icon(card.icon, card.selected ? pal(ui::pal::accent_text) : pal(ui::pal::secondary_text),
                16, QPointF(r.left() + 16, r.center().y()));
    qreal right = r.right() - 8;
    // A negative badge, the default, means none; a count of 0 is still shown.
    if (card.badge >= 0) {
        // The font has to be set before the number is measured. The 14 added to its width gives 7
        // on each side within the pill.
        p.setFont(ui::ui_font(ui::type_styles::small_heading));
        const QString n = QString::number(card.badge);
        const qreal bw = p.fontMetrics().horizontalAdvance(n) + 14;
        const QRectF b(right - bw, r.center().y() - 10, bw, 20);
        c.rounded(b, 10, pal(ui::pal::sunken_fill));
        c.text(b, n, ui::type_styles::small_heading, ui::pal::secondary_text, Qt::AlignCenter);
        // The title now ends 6 before the badge, so a long one is cut there and does not run under
        // the number.
        right = b.left() - 6;
    }
    c.text(QRectF(r.left() + 34, r.top(), right - r.left() - 34, r.height()), card.title,
           card.selected ? ui::type_styles::title : ui::type_styles::body_medium,
           ui::pal::primary_text, Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2 pixel inset holds the shadow and the focus ring; the height functions count it on both
    // sides.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Current at each paint because WA_Hover, set in the constructor, repaints the card when the
    // mouse enters or leaves.
    const bool hover = underMouse();
    CardPainter c{p, this, devicePixelRatioF()};
    // Also shapes the focus ring. The picture painter is not given it and picks its own corners.
    const int radius = kind_ == Kind::task     ? 16
                       : kind_ == Kind::preset ? 12
                       : kind_ == Kind::sample ? 12
                                               : 6;
    switch (kind_) {
        case Kind::task:
            paint_task_card(c, *this, r, hover, radius);
            break;
        case Kind::preset:
            paint_preset_card(c, *this, r, hover, radius);
            break;
        case Kind::recent:
        case Kind::sample:
            paint_picture_card(c, *this, kind_, r, hover);
            break;
        case Kind::hit:
            paint_hit_card(c, *this, r, hover, radius);
            break;
        case Kind::nav:
        case Kind::row:
            paint_row_card(c, *this, r, hover, radius);
            break;
    }
    if (hasFocus()) {
        QPainterPath ring;
        // Drawn last, over the card. Its radius is 2 larger because it runs outside the inset
        // shape.
        ring.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 2, radius + 2);
        p.setPen(QPen(pal(ui::pal::focus_ring), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ring);
    }
}

// The parent owns the label. The colour is fixed here, so a change of theme needs a new label.
// Without an id the object name stays empty.
QLabel* label(QWidget* parent, const QString& text, const ui::TypeStyle& style, int role,
              const char* id) {
    auto* l = new QLabel(text, parent);
    l->setFont(ui::ui_font(style));
    QPalette pl = l->palette();
    pl.setColor(QPalette::WindowText, pal(role));
    l->setPalette(pl);
    if (id) l->setObjectName(QString::fromLatin1(id));
    return l;
}

// A heading with an optional element at its right.
QWidget* heading_row(QWidget* parent, const QString& text, QWidget* trailing) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 28, 0, 12);
    h->addWidget(label(row, text, ui::type_styles::heading, ui::pal::primary_text));
    h->addStretch(1);
    // The trailing widget may arrive without a parent, as the buttons from build_recent do; the
    // row owns it from here on.
    if (trailing) {
        trailing->setParent(row);
        h->addWidget(trailing);
    }
    return row;
}

QGridLayout* grid(QWidget* box, int columns, int gap) {
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(gap);
    g->setVerticalSpacing(gap);
    // Equal stretch shares the width evenly, and the cards' least width of 40 lets the columns
    // shrink below their size hints.
    for (int c = 0; c < columns; ++c) g->setColumnStretch(c, 1);
    return g;
}

}  // namespace shell::home::qt::parts
