/*
 * Shows the guides as Qt widgets, either as a list or as one open article. The state lives in the
 * panel object: the open guide, the search text, the scroll position and the decoded pictures. A
 * click or a typed query changes the panel, its observer callback runs refresh(), and refresh()
 * builds a whole new body and retires the old one. The guide data a body is built from lasts only
 * as long as that refresh, so click handlers keep a copy of the guide's id. Hosted on the start
 * screen, the view has no search field or scroll area of its own.
 */
#include "shell/learn/qt/learn_view.h"

#include <QApplication>
#include <QBuffer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "common/pool.h"
#include "l10n/l10n.h"
#include "l10n/learn_texts.h"
#include "shell/learn/guide_search.h"
#include "shell/learn/list_layout.h"
#include "shell/learn/qt/learn_parts.h"
#include "shell/learn/qt/rich_text.h"
#include "ui/components/activation_key.h"
#include "ui/components/assets.h"
#include "ui/components/button.h"
#include "ui/components/focus_ring.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/core/text_format.h"

namespace shell::learn::qt {

using namespace parts;

// The id becomes the object name, which refresh() uses to find the same link in a rebuilt body and
// give it the focus back.
GuideLink::GuideLink(const QString& id, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(id);
    // A button keeps at least its size hint; a guide's card narrows with its column, its texts
    // wrap.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // With this attribute Qt repaints the button when the pointer enters or leaves; paintEvent()
    // relies on that, since it picks its colours by underMouse().
    setAttribute(Qt::WA_Hover);
}

// Paints only the background, border and focus ring; the texts and pictures are child widgets laid
// out on top.
void GuideLink::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2 px inset leaves room for the focus ring. The ring's path runs 1 px outside r, so 1 px
    // inside the widget's edge, and its 2 px pen covers pixels 0 to 2 without being clipped. Its
    // radius grows by the same 1 px (12 becomes 13) to stay parallel to the border.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    const qreal radius = look == Look::card ? 12 : 6;
    if (hasFocus()) {
        p.setPen(QPen(pal(ui::pal::focus_ring), 2));
        p.drawRoundedRect(r.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
    if (look == Look::line) {
        // An idle line has no background at all. This comes after the focus ring, so a focused
        // line still shows its ring.
        if (!current && !underMouse()) return;
        // The current line is tested first, so hovering it changes nothing: it keeps its border
        // and raised surface, while other lines get a borderless overlay.
        p.setPen(current ? QPen(pal(ui::pal::divider), 1) : Qt::NoPen);
        p.setBrush(current ? pal(ui::pal::raised_surface) : pal(ui::pal::hover_overlay));
        p.drawRoundedRect(r, radius, radius);
        return;
    }
    p.setPen(QPen(underMouse() ? pal(ui::pal::strong_border) : pal(ui::pal::divider), 1));
    p.setBrush(underMouse() ? pal(ui::pal::raised_surface).lighter(103)
                            : pal(ui::pal::raised_surface));
    p.drawRoundedRect(r, 12, 12);
}

// Activates on key press. click() can lead to refresh(), which retires this very widget; the
// handler may still return through it because the deletion is deferred. Other keys are ignored so
// that they travel on to the parent, instead of reaching QAbstractButton, which would use the
// arrow keys to move between buttons.
void GuideLink::keyPressEvent(QKeyEvent* e) {
    if (ui::components::is_activation_key(e)) {
        e->accept();
        click();
        return;
    }
    e->ignore();
}

// The press has already clicked. Keeping the release from QAbstractButton leaves its own click on
// releasing Space out of play.
void GuideLink::keyReleaseEvent(QKeyEvent* e) {
    e->ignore();
}

// The layout, and the search field and scroll area where there are any, must exist before the
// refresh() at the end, which fills them. That call is needed because the observer reports only
// later changes.
LearnView::LearnView(LearnPanel& panel, bool hosted, QWidget* parent)
    : QWidget(parent), panel_(panel), hosted_(hosted) {
    setObjectName(QStringLiteral("learn-panel"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, hosted_ ? 16 : 0, 0, 0);
    outer_->setSpacing(16);
    if (!hosted_) {
        search_ = new QLineEdit(this);
        search_->setObjectName(QStringLiteral("learn-search"));
        search_->setClearButtonEnabled(true);
        search_->setFixedHeight(32);
        outer_->addWidget(search_);
        // Typing does not filter anything here: it stores the text in the panel, and build_list()
        // reads it from there at the next refresh.
        connect(search_, &QLineEdit::textChanged, this,
                [this](const QString& t) { panel_.set_search_text(t.toStdString()); });
        scroll_ = new QScrollArea(this);
        // The body follows the width of the viewport, so texts wrap to it; this goes with the
        // horizontal scroll bar being off, as nothing should need to scroll sideways.
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A guide's text is a Tab stop the arrow keys scroll.
        ui::components::show_focus_ring(scroll_);
        outer_->addWidget(scroll_, 1);
        // Keeps the position in the panel, outside the widgets, so that refresh() can apply it to
        // the body it has just built.
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this](int v) { panel_.scroll_y = v; });
    }
    // The callback is stored in the panel, not owned by this widget, so it checks a QPointer,
    // which turns null once the view is destroyed. The destructor also takes the callback out by
    // its handle.
    QPointer<LearnView> weak(this);
    observer_ = panel_.add_observer([weak] {
        if (weak) weak->refresh();
    });
    refresh();
}

LearnView::~LearnView() {
    panel_.remove_observer(observer_);
}

namespace {

// The cover picture's bytes decoded at `scaled` (the JPEG decoder scales as it reads, a
// fraction of the work), or whole when `scaled` is empty; null when they do not decode.
QImage decode_cover(const LearnGuide& g, QSize scaled) {
    // fromRawData() does not copy: the array points straight into g.picture. The guide must stay
    // alive and unchanged until read() returns, and the bytes must not be used after this
    // function. The returned image owns its own pixels.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(g.picture.data()),
                                               qsizetype(g.picture.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    if (!scaled.isEmpty()) reader.setScaledSize(scaled);
    return reader.read();
}

}  // namespace

// For a guide with id "a" the keys are "a#full" for the article, "a#320" for the start screen's
// list and "a" for the list beside the editor. cover() and decode_covers() must agree on the size
// behind each key, since a picture found under a key is used without checking its size.
std::string LearnView::cover_key(const LearnGuide& g, bool full) const {
    // Beside the editor rows draw 72 x 45; the start screen's cards and wide rows up to about
    // 270 x 170; the article's picture is decoded whole. Each under its own key, once.
    return g.id + (full ? "#full" : hosted_ ? "#320" : "");
}

// Gives the picture from the panel's cache, decoding it on the first request. The cache belongs to
// the panel, so pictures survive every rebuild of the body. Returns a null image when the guide
// has no picture or it could not be decoded.
QImage LearnView::cover(const LearnGuide& g, bool full) {
    if (g.picture.empty()) return {};
    const std::string key = cover_key(g, full);
    auto it = panel_.pictures.find(key);
    if (it == panel_.pictures.end()) {
        QImage image = decode_cover(g, full      ? QSize()
                                       : hosted_ ? QSize(320, 200)
                                                 : QSize(160, 100));
        // A picture that does not decode is remembered as none and not tried again.
        std::shared_ptr<const void> cached;
        if (!image.isNull()) cached = std::make_shared<const QImage>(std::move(image));
        it = panel_.pictures.emplace(key, std::move(cached)).first;
    }
    // Returning by value is cheap, because QImage shares its pixel data between copies until one
    // is modified.
    return it->second ? *static_cast<const QImage*>(it->second.get()) : QImage();
}

// Fills the cache for the whole list before the rows are built, so that cover() finds its pictures
// there and does not decode them one after another. It uses the list keys, never the "#full" one.
void LearnView::decode_covers(const std::vector<LearnGuide>& guides) {
    std::vector<const LearnGuide*> missing;
    for (const LearnGuide& g : guides)
        if (!g.picture.empty() && !panel_.pictures.contains(cover_key(g, false)))
            missing.push_back(&g);
    if (missing.size() < 2) return;  // one is decoded where it is drawn
    const QSize size = hosted_ ? QSize(320, 200) : QSize(160, 100);
    std::vector<QImage> images(missing.size());
    // Each call writes only its own slot of images, and the vector is sized beforehand, so the
    // calls need no lock. The panel's map is not touched until the loop below, after the decoding.
    // QImage may be used outside the GUI thread, which QPixmap generally may not.
    common::parallel_for(missing.size(),
                         [&](std::size_t i) { images[i] = decode_cover(*missing[i], size); });
    for (std::size_t i = 0; i < missing.size(); ++i) {
        std::shared_ptr<const void> cached;
        // A failed decode is stored as a null pointer, the same mark cover() leaves, so it is not
        // repeated at the next refresh.
        if (!images[i].isNull()) cached = std::make_shared<const QImage>(std::move(images[i]));
        panel_.pictures.emplace(cover_key(*missing[i], false), std::move(cached));
    }
}

// Rebuilds the body from the panel's state. The order matters: the focused widget's name is read
// while the old body is still in place, the new body is built and put in, and only then is the
// focus given back.
void LearnView::refresh() {
    // This local vector owns the guides for the whole function; open points into it, and the
    // builders receive references to it. Nothing that outlives the call may keep those pointers.
    const std::vector<LearnGuide> guides = guides_in_group_order(guide_catalogue());
    const LearnGuide* open =
        panel_.open_guide_id() ? find_guide(guides, *panel_.open_guide_id()) : nullptr;
    if (search_) {
        search_->setPlaceholderText(qs(l10n::learn().search_placeholder));
        search_->setVisible(!open);
        // While the user types, the field and the panel already agree and the field is left alone.
        // Calling setText() regardless would move the cursor to the end and clear the undo history
        // at each key.
        if (search_->text().toStdString() != panel_.search_text())
            search_->setText(qs(panel_.search_text()));
    }
    // Only focus inside the old body is remembered. The search field lies outside it and survives
    // the rebuild, so it keeps its focus by itself.
    const bool had_focus = body_ && body_->isAncestorOf(QApplication::focusWidget());
    QString focused = had_focus ? QApplication::focusWidget()->objectName() : QString();
    if (!open) decode_covers(guides);
    // The article gets the catalogue in its own order, not in the list's group order. Its place
    // number and its previous and next links follow that order.
    QWidget* next = open ? build_article(*open, guide_catalogue()) : build_list(guides);
    // The old body may hold the row whose click brought us here: it goes once that returns.
    auto retire = [](QWidget* old) {
        if (!old) return;
        old->hide();
        // Without a parent the old body leaves its layout at once, and neither the view nor the
        // scroll area owns it any more; deleteLater() then frees it from the event loop.
        old->setParent(nullptr);
        old->deleteLater();
    };
    if (scroll_) {
        // takeWidget() must come before setWidget(), which deletes the widget the area still
        // holds, perhaps the one whose click is being handled.
        retire(scroll_->takeWidget());
        scroll_->setWidget(next);
        scroll_->setObjectName(open ? QStringLiteral("learn-article")
                                    : QStringLiteral("learn-list"));
        scroll_->verticalScrollBar()->setValue(int(panel_.scroll_y));
    } else {
        retire(body_);
        outer_->addWidget(next);
        next->setObjectName(open ? QStringLiteral("learn-article") : QStringLiteral("learn-list"));
    }
    body_ = next;
    // Works by name: after a click on "learn-next" the new article's "learn-next" takes the focus,
    // so the user can step on with the keyboard. If the new body has no widget of that name, no
    // focus is set.
    if (!focused.isEmpty())
        if (auto* again = next->findChild<QWidget*>(focused)) again->setFocus(Qt::OtherFocusReason);
}

// Builds one of three pages: an empty notice, a flat grid of search results, or the start-here
// section followed by one section per group. The caller takes ownership of the returned widget,
// which has no parent yet.
QWidget* LearnView::build_list(const std::vector<LearnGuide>& guides) {
    const l10n::LearnTexts& t = l10n::learn();
    auto* root = new QWidget;
    auto* col = new QVBoxLayout(root);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Trimmed, so a query of spaces alone counts as none and shows the full list.
    const std::string query(trim_query(panel_.search_text()));
    std::vector<const LearnGuide*> shown;
    std::vector<GuideSearchResult> results;
    if (!query.empty()) {
        results = search_guides(query, guides);
        for (const GuideSearchResult& r : results) shown.push_back(r.guide);
    } else {
        for (const LearnGuide& g : guides) shown.push_back(&g);
    }
    // Reached when a search finds nothing and also when there are no guides at all.
    if (shown.empty()) {
        auto* empty = new QWidget(root);
        empty->setObjectName(QStringLiteral("learn-empty"));
        auto* v = new QVBoxLayout(empty);
        v->setContentsMargins(24, 40, 24, 40);
        v->setSpacing(8);
        v->addWidget(icon_label(empty, "icons/book-open.svg", ui::pal::tertiary_text, 28), 0,
                     Qt::AlignHCenter);
        auto* title = text_label(empty, qs(t.empty_title), ui::type_styles::title,
                                 ui::pal::primary_text, true);
        title->setAlignment(Qt::AlignHCenter);
        v->addWidget(title);
        auto* text = text_label(empty, qs(t.empty_text), ui::type_styles::small,
                                ui::pal::secondary_text, true);
        text->setAlignment(Qt::AlignHCenter);
        v->addWidget(text);
        col->addWidget(empty);
        col->addStretch(1);
        return root;
    }
    // A grid of `columns` equal columns, filled row by row.
    struct Grid {
        QWidget* box;
        QGridLayout* cells;
        int columns;
        int count = 0;
        void add(QWidget* w) {
            cells->addWidget(w, count / columns, count % columns);
            ++count;
        }
    };
    // Each call also appends its box to the page, so the order of the calls is the order on
    // screen; a section's header has to be added before its grid is made.
    auto grid = [&](int gap, int columns) {
        auto* box = new QWidget(root);
        auto* cells = new QGridLayout(box);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(gap);
        // Equal stretch divides the width evenly whatever the cells contain, and a column left
        // empty in a short grid still keeps its share.
        for (int c = 0; c < columns; ++c) cells->setColumnStretch(c, 1);
        col->addWidget(box);
        return Grid{box, cells, columns};
    };
    const GuideGrid layout = guide_grid(hosted_, panel_.width);
    if (!query.empty()) {
        Grid g = grid(12, layout.columns);
        g.box->setObjectName(QStringLiteral("learn-results"));
        for (const LearnGuide* guide : shown) g.add(guide_row(*guide, g.box, layout.narrow));
        col->addStretch(1);
        return root;
    }
    bool first = true;
    std::vector<const LearnGuide*> start;
    // Guides without a group form the start-here section. They keep their order, which gives the
    // cards their numbers and counts towards the progress text.
    for (const LearnGuide* g : shown)
        if (!g->group) start.push_back(g);
    if (!start.empty()) {
        const auto done = std::count_if(start.begin(), start.end(),
                                        [&](const LearnGuide* g) { return panel_.is_read(g->id); });
        auto* progress = text_label(
            nullptr,
            qs(l10n::fill_placeholders(t.progress, {{"done", std::to_string(done)},
                                                    {"all", std::to_string(start.size())}})),
            ui::type_styles::small, ui::pal::secondary_text);
        progress->setObjectName(QStringLiteral("learn-progress"));
        col->addWidget(group_header(root, qs(t.start_here), progress, true));
        first = false;
        // A card's row of read time and steps stays on one line: its column is at least as
        // wide as the longest such row and the card's margins (14 on each side).
        float least = 0;
        for (const LearnGuide* guide : start) {
            // This row is built only to be measured and is deleted at the end of each turn. A row
            // wanting 150 px asks for a column of 178. The margin of 14 is the 3 px outer plus the
            // 11 px inner margin in numbered_card(), so this sum has to change along with them.
            const std::unique_ptr<QWidget> row(meta_line(*guide, false, nullptr));
            least = std::max(least, float(row->sizeHint().width() + 28));
        }
        const StartHereGrid here = start_here_grid(hosted_, panel_.width, start.size(), least);
        Grid g = grid(16, here.columns);
        g.box->setObjectName(QStringLiteral("learn-start-here"));
        for (std::size_t i = 0; i < start.size(); ++i)
            g.add(here.cards ? numbered_card(*start[i], int(i + 1), g.box)
                             : guide_row(*start[i], g.box, true));
    }
    // Collects each group name once, in order of first appearance, which becomes the order of the
    // sections. The linear search is enough for a handful of names.
    std::vector<std::string> groups;
    for (const LearnGuide* g : shown)
        if (g->group && !g->group->empty() &&
            std::find(groups.begin(), groups.end(), *g->group) == groups.end())
            groups.push_back(*g->group);
    for (const std::string& name : groups) {
        // first is still true here only if there was no start-here section; it tells
        // group_header() whether this header opens the page.
        col->addWidget(group_header(root, qs(name), nullptr, first));
        first = false;
        Grid g = grid(12, layout.columns);
        for (const LearnGuide* guide : shown)
            if (guide->group == name) g.add(guide_row(*guide, g.box, layout.narrow));
    }
    col->addStretch(1);
    return root;
}

// One guide as a picture with its texts beside it, used in search results, groups and the compact
// start-here list. The whole row is the button.
QWidget* LearnView::guide_row(const LearnGuide& g, QWidget* parent, bool narrow) {
    auto* row = new GuideLink(qs(g.id), parent);
    row->setAccessibleName(qs(g.title));
    row->read = panel_.is_read(g.id);
    row->setProperty("narrow", narrow);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 12, 12, 12);
    h->setSpacing(14);
    auto* pic = new Cover(cover(g), 8, row);
    if (narrow)
        pic->fix(72, 45);
    else
        pic->fix(112, 70);
    h->addWidget(pic, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 2, 0, 2);
    text->setSpacing(4);
    text->addWidget(new WrapText(qs(g.title), ui::type_styles::title, ui::pal::primary_text, row));
    text->addWidget(
        new WrapText(qs(g.summary), ui::type_styles::small, ui::pal::secondary_text, row));
    text->addWidget(meta_line(g, row->read, row));
    h->addLayout(text, 1);
    // The id is copied because g belongs to the vector of the running refresh and is gone by the
    // time of a click. The handler captures the panel rather than the view, so the panel must
    // outlive the row.
    const std::string id = g.id;
    LearnPanel* panel = &panel_;
    QObject::connect(row, &QAbstractButton::clicked, row, [panel, id] { panel->open_guide(id); });
    return row;
}

// One start-here guide as a card: picture on top, then a badge with the position or a check mark
// once read, title, summary and meta line.
QWidget* LearnView::numbered_card(const LearnGuide& g, int position, QWidget* parent) {
    auto* card = new GuideLink(qs(g.id), parent);
    card->setAccessibleName(qs(g.title));
    card->setProperty("position", position);
    const bool read = panel_.is_read(g.id);
    auto* v = new QVBoxLayout(card);
    // Inside the card's 2 px focus margin and its 1 px border.
    v->setContentsMargins(3, 3, 3, 3);
    v->setSpacing(0);
    auto* pic = new Cover(cover(g), 10, card);
    pic->round_top_only();
    v->addWidget(pic);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(11, 11, 11, 11);
    body->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* badge = new QLabel(card);
    badge->setObjectName(QStringLiteral("learn-badge"));
    // Half of 20 is the 10 px radius in the style below, which makes the badge a circle; the two
    // change together.
    badge->setFixedSize(20, 20);
    badge->setAlignment(Qt::AlignCenter);
    badge->setProperty("read", read);
    if (read) {
        badge->setPixmap(ui::icon_pixmap(QStringLiteral("icons/circle-check.svg"),
                                         pal(ui::pal::success), 18, card->devicePixelRatioF()));
    } else {
        badge->setText(QString::number(position));
        badge->setFont(ui::ui_font(ui::type_styles::small_heading));
        // The background colour is written with its alpha (#AARRGGBB), which name() alone would
        // drop, turning an overlay colour opaque.
        badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px;")
                                 .arg(pal(ui::pal::pressed_overlay).name(QColor::HexArgb),
                                      pal(ui::pal::secondary_text).name()));
    }
    top->addWidget(badge, 0, Qt::AlignTop);
    top->addWidget(new WrapText(qs(g.title), ui::type_styles::title, ui::pal::primary_text, card),
                   1);
    body->addLayout(top);
    // The summary takes the spare height, so the meta line sits at the bottom and lines up across
    // cards of equal height in a row, even if one summary is shorter.
    body->addWidget(
        new WrapText(qs(g.summary), ui::type_styles::small, ui::pal::secondary_text, card), 1,
        Qt::AlignTop);
    // Passes false even for a read guide: the badge above already shows that state.
    body->addWidget(meta_line(g, false, card));
    v->addLayout(body, 1);
    const std::string id = g.id;
    LearnPanel* panel = &panel_;
    QObject::connect(card, &QAbstractButton::clicked, card, [panel, id] { panel->open_guide(id); });
    return card;
}

// Lists the guides that share the open guide's group, the open one included and marked as current.
QWidget* LearnView::group_list(const LearnGuide& open, const std::vector<LearnGuide>& catalogue,
                               QWidget* parent) {
    const l10n::LearnTexts& t = l10n::learn();
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("learn-group-list"));
    auto* v = new QVBoxLayout(list);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* heading = text_label(list, qs(open.group ? *open.group : std::string(t.start_here)),
                               ui::type_styles::small_heading, ui::pal::secondary_text);
    heading->setContentsMargins(8, 0, 8, 0);
    v->addWidget(heading);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(2);
    LearnPanel* panel = &panel_;
    for (const LearnGuide& g : catalogue) {
        // Two absent groups compare equal, so for a guide without a group this lists the other
        // guides without one, under the start-here heading.
        if (g.group != open.group) continue;
        // The prefix keeps these names apart from the plain ids of the list's rows. The open guide
        // changes on a click but the line for the clicked guide is in the new article too, so
        // refresh() can return the focus to it.
        auto* line = new GuideLink(QStringLiteral("aside-") + qs(g.id), list);
        line->look = GuideLink::Look::line;
        line->current = g.id == open.id;
        line->read = panel_.is_read(g.id);
        line->setAccessibleName(qs(g.title));
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(10, 8, 10, 8);
        h->setSpacing(8);
        h->addWidget(line->read ? icon_label(line, "icons/circle-check.svg", ui::pal::success, 14)
                                : icon_label(line, "icons/circle.svg", ui::pal::tertiary_text, 14),
                     0, Qt::AlignTop);
        h->addWidget(
            text_label(line, qs(g.title), ui::type_styles::body, ui::pal::primary_text, true), 1);
        const std::string id = g.id;
        QObject::connect(line, &QAbstractButton::clicked, line,
                         [panel, id] { panel->open_guide(id); });
        rows->addWidget(line);
    }
    v->addLayout(rows);
    return list;
}

// Link to a neighbouring guide. The next card mirrors the previous one: its arrow follows the
// label and its texts align right.
QWidget* LearnView::nav_card(const char* id, const LearnGuide& target, bool next, QWidget* parent) {
    const l10n::LearnTexts& t = l10n::learn();
    auto* card = new GuideLink(QString::fromLatin1(id), parent);
    card->setAccessibleName(qs(target.title));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(2);
    auto* label_row = new QHBoxLayout;
    label_row->setSpacing(4);
    if (!next)
        label_row->addWidget(
            icon_label(card, "icons/chevron-left.svg", ui::pal::secondary_text, 14));
    label_row->addWidget(text_label(card, qs(next ? t.next : t.previous), ui::type_styles::small,
                                    ui::pal::secondary_text));
    if (next)
        label_row->addWidget(
            icon_label(card, "icons/chevron-right.svg", ui::pal::secondary_text, 14));
    // The stretch takes the free width: placed first it pushes label and arrow to the right edge,
    // placed last it keeps them on the left.
    if (next)
        label_row->insertStretch(0, 1);
    else
        label_row->addStretch(1);
    v->addLayout(label_row);
    auto* title =
        text_label(card, qs(target.title), ui::type_styles::title, ui::pal::primary_text, true);
    if (next) title->setAlignment(Qt::AlignRight);
    v->addWidget(title);
    const std::string target_id = target.id;
    LearnPanel* panel = &panel_;
    QObject::connect(card, &QAbstractButton::clicked, card,
                     [panel, target_id] { panel->open_guide(target_id); });
    return card;
}

// Turns the guide's blocks into widgets from top to bottom. Paragraph, heading and tip show only
// their first text, or an empty one if they have none; steps use every text, one numbered row
// each.
QWidget* LearnView::blocks(const LearnGuide& g, QWidget* parent) {
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("learn-body"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    const l10n::LearnTexts& t = l10n::learn();
    for (const GuideBlock& b : g.blocks) {
        switch (b.kind) {
            case GuideBlock::Kind::Paragraph: {
                auto* p = new GuideRichText(b.texts.empty() ? "" : b.texts.front(),
                                            ui::type_styles::reading, 22, true, body);
                set_text_colour(p, ui::pal::primary_text);
                col->addWidget(p);
                break;
            }
            case GuideBlock::Kind::Heading: {
                auto* p = new GuideRichText(b.texts.empty() ? "" : b.texts.front(),
                                            ui::type_styles::heading, 20, false, body);
                set_text_colour(p, ui::pal::primary_text);
                p->setContentsMargins(0, 8, 0, 0);
                col->addWidget(p);
                break;
            }
            case GuideBlock::Kind::Steps: {
                auto* list = new QWidget(body);
                auto* v = new QVBoxLayout(list);
                v->setContentsMargins(0, 0, 0, 0);
                v->setSpacing(12);
                // Starts anew for each Steps block, so every list is numbered from 1, and two
                // lists in one article both contain a "learn-step-1".
                int n = 0;
                for (const std::string& s : b.texts) {
                    auto* step = new QWidget(list);
                    // n goes up here, before the badge reads it: the first step is named
                    // "learn-step-1" and its badge shows 1.
                    step->setObjectName(QStringLiteral("learn-step-%1").arg(++n));
                    auto* h = new QHBoxLayout(step);
                    h->setContentsMargins(0, 0, 0, 0);
                    h->setSpacing(12);
                    auto* badge = text_label(step, QString::number(n),
                                             ui::type_styles::small_heading, ui::pal::primary_text);
                    badge->setFixedSize(22, 22);
                    badge->setAlignment(Qt::AlignCenter);
                    badge->setStyleSheet(
                        QStringLiteral("background: %1; border-radius: 11px;")
                            .arg(pal(ui::pal::pressed_overlay).name(QColor::HexArgb)));
                    h->addWidget(badge, 0, Qt::AlignTop);
                    auto* text = new GuideRichText(s, ui::type_styles::reading, 22, true, step);
                    set_text_colour(text, ui::pal::primary_text);
                    h->addWidget(text, 1);
                    v->addWidget(step);
                }
                col->addWidget(list);
                break;
            }
            case GuideBlock::Kind::Tip: {
                auto* tip = new QFrame(body);
                tip->setObjectName(QStringLiteral("learn-tip"));
                // The selector limits the style to the frame itself. A bare background rule would
                // also apply to the labels inside and give each its own rounded tint.
                tip->setStyleSheet(
                    QStringLiteral("QFrame#learn-tip { background: %1; border-radius: 8px; }")
                        .arg(pal(ui::pal::info_tint).name(QColor::HexArgb)));
                auto* h = new QHBoxLayout(tip);
                h->setContentsMargins(14, 12, 14, 12);
                h->setSpacing(10);
                h->addWidget(icon_label(tip, "icons/lightbulb.svg", ui::pal::info, 16), 0,
                             Qt::AlignTop);
                auto* v = new QVBoxLayout;
                v->setSpacing(2);
                v->addWidget(text_label(tip, qs(t.good_to_know), ui::type_styles::title,
                                        ui::pal::primary_text));
                auto* text = new GuideRichText(b.texts.empty() ? "" : b.texts.front(),
                                               ui::type_styles::body, 20, true, tip);
                set_text_colour(text, ui::pal::primary_text);
                v->addWidget(text);
                h->addLayout(v, 1);
                col->addWidget(tip);
                break;
            }
        }
    }
    return body;
}

// The back button on the left and the guide's place on the right. pos counts from 0, so pos 0 of 8
// guides fills the text with 1 and 8.
QWidget* LearnView::article_header(std::size_t pos, std::size_t count, QWidget* parent) {
    const l10n::LearnTexts& t = l10n::learn();
    auto* header_box = new QWidget(parent);
    auto* header = new QHBoxLayout(header_box);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    auto* back = new ui::components::Button(QStringLiteral("learn-back"),
                                            ui::components::ButtonVariant::Ghost,
                                            ui::components::ButtonSize::Small, header_box);
    back->set_label([] { return qs(l10n::learn().all_guides); });
    back->set_icon_path(QStringLiteral("icons/chevron-left.svg"));
    back->setAccessibleName(qs(t.all_guides));
    LearnPanel* panel = &panel_;
    back->set_on_click([panel] { panel->close_guide(); });
    header->addWidget(back);
    header->addStretch(1);
    auto* place = text_label(header_box,
                             qs(l10n::fill_placeholders(t.place, {{"n", std::to_string(pos + 1)},
                                                                  {"all", std::to_string(count)}})),
                             ui::type_styles::small, ui::pal::secondary_text);
    place->setObjectName(QStringLiteral("learn-place"));
    header->addWidget(place);
    return header_box;
}

// The bottom links to the guides before and after this one. At either end of the catalogue the
// missing neighbour gets no card.
QWidget* LearnView::article_nav(const std::vector<LearnGuide>& catalogue, std::size_t pos,
                                QWidget* parent) {
    auto* nav = new QFrame(parent);
    nav->setObjectName(QStringLiteral("learn-nav"));
    nav->setStyleSheet(QStringLiteral("QFrame#learn-nav { border-top: 1px solid %1; }")
                           .arg(pal(ui::pal::divider).name(QColor::HexArgb)));
    auto* grid = new QGridLayout(nav);
    grid->setContentsMargins(0, 20, 0, 0);
    grid->setSpacing(12);
    const int columns = nav_columns(panel_.width);
    int cell = 0;
    auto place_cell = [&](QWidget* w) {
        if (w) grid->addWidget(w, cell / columns, cell % columns);
        // Counts even when there is no widget. With two columns the first guide's next card
        // therefore lands in cell 1, the right column, and does not slide over to the left.
        ++cell;
    };
    // The test for pos > 0 guards the subtraction: pos is unsigned, and 0 - 1 would wrap to a huge
    // index. Comparing pos + 1 with the size likewise holds for an empty catalogue.
    place_cell(pos > 0 ? nav_card("learn-previous", catalogue[pos - 1], false, nav) : nullptr);
    place_cell(pos + 1 < catalogue.size() ? nav_card("learn-next", catalogue[pos + 1], true, nav)
                                          : nullptr);
    for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
    return nav;
}

// Builds the article's parts first (header, titles, picture with action, text, navigation) and
// then arranges them in one of three ways: beside the editor, wide start screen, or narrow start
// screen. Like build_list(), it hands a parentless widget to the caller.
QWidget* LearnView::build_article(const LearnGuide& g, const std::vector<LearnGuide>& catalogue) {
    const l10n::LearnTexts& t = l10n::learn();
    auto* root = new QWidget;
    auto* col = new QVBoxLayout(root);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(hosted_ ? 20 : 16);
    auto column = [](QWidget* parent, int gap) {
        auto* w = new QWidget(parent);
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(gap);
        return std::pair{w, v};
    };

    std::size_t pos = 0;
    // Matched by id, not by address, because g is an element of refresh()'s sorted list and not of
    // this catalogue. If the id is not found, pos stays 0.
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        if (catalogue[i].id == g.id) {
            pos = i;
            break;
        }
    QWidget* header_box = article_header(pos, catalogue.size(), root);

    auto [titles_box, titles] = column(root, 8);
    titles->addWidget(text_label(titles_box, qs(g.group ? *g.group : std::string(t.start_here)),
                                 ui::type_styles::small_heading, ui::pal::secondary_text));
    auto* title = text_label(titles_box, qs(g.title),
                             hosted_ ? ui::TypeStyle{22, 28, 650} : ui::type_styles::large,
                             ui::pal::primary_text, true);
    title->setObjectName(QStringLiteral("learn-title"));
    titles->addWidget(title);
    titles->addWidget(text_label(titles_box, qs(g.summary), ui::type_styles::reading,
                                 ui::pal::secondary_text, true));
    QWidget* meta = meta_line(g, false, titles_box);
    meta->setContentsMargins(0, 4, 0, 0);
    titles->addWidget(meta);

    // The picture and Show me, with its hint on the start screen's wide page.
    const bool side = article_side_column(hosted_, panel_.width);
    QWidget* action_box = nullptr;
    // The box exists only if there is a picture or an action; otherwise action_box stays null,
    // which is why the layouts below test it before adding it.
    if (!g.picture.empty() || g.action) {
        auto [box, v] = column(root, 16);
        action_box = box;
        if (!g.picture.empty()) {
            auto* pic = new Cover(cover(g, true), 12, box);
            if (side) {
                pic->fix(264, 165);
            } else if (hosted_) {
                // One column on the start screen: a reading size, so Show me stays in view.
                const int w = std::clamp(int(panel_.width), 1, 480);
                pic->fix(w, int(std::lround(w / 1.6)));
            }
            v->addWidget(pic, 0, Qt::AlignLeft);
        }
        if (g.action) {
            auto [act, av] = column(box, 6);
            auto* show = new ui::components::Button(QStringLiteral("learn-show-me"),
                                                    ui::components::ButtonVariant::Primary,
                                                    ui::components::ButtonSize::Medium, act);
            show->set_label([] { return qs(l10n::learn().show_me); });
            show->set_icon_path(QStringLiteral("icons/play.svg"));
            QPointer<LearnView> weak(this);
            const std::string id = g.id;
            // The guide is looked up again by id at click time, as g no longer exists then. The
            // local list must stay alive through the call, since guide points into it. Nothing
            // happens if the view is gone, no callback is set or the id is no longer found.
            show->set_on_click([weak, id] {
                if (!weak || !weak->show_me_) return;
                const std::vector<LearnGuide> all = guide_catalogue();
                if (const LearnGuide* guide = find_guide(all, id)) weak->show_me_(*guide);
            });
            av->addWidget(show, 0, Qt::AlignLeft);
            if (hosted_) {
                auto* hint = text_label(act, qs(t.show_me_hint), ui::type_styles::small,
                                        ui::pal::secondary_text, true);
                hint->setObjectName(QStringLiteral("learn-show-me-hint"));
                av->addWidget(hint);
            }
            v->addWidget(act);
        }
    }
    QWidget* body = blocks(g, root);

    QWidget* nav = article_nav(catalogue, pos, root);

    col->addWidget(header_box);
    // Beside the editor all parts share one column, and the group list is left out.
    if (!hosted_) {
        col->addWidget(titles_box);
        if (action_box) col->addWidget(action_box);
        col->addWidget(body);
        col->addSpacing(16);
        col->addWidget(nav);
    } else if (side) {
        // The wide page: the text in a reading column, the picture and the group beside it.
        auto* row_box = new QWidget(root);
        row_box->setObjectName(QStringLiteral("learn-article-columns"));
        auto* row = new QHBoxLayout(row_box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(40);
        auto [main, mv] = column(row_box, 24);
        main->setObjectName(QStringLiteral("learn-main"));
        main->setMaximumWidth(640);
        // These parts were created under root, before the layout was chosen, and move into the
        // reading column here. The parent decides who deletes them and where they are drawn.
        for (QWidget* w : {titles_box, body, nav}) {
            w->setParent(main);
            mv->addWidget(w);
        }
        mv->addStretch(1);
        auto [aside, sv] = column(row_box, 20);
        aside->setObjectName(QStringLiteral("learn-aside"));
        // Matches the 264 px picture above. With the reading column at its full 640 and the gap of
        // 40, the two columns fill 944 px; in a narrower page it is the reading column that gives
        // way.
        aside->setFixedWidth(264);
        if (action_box) {
            action_box->setParent(aside);
            sv->addWidget(action_box);
        }
        sv->addWidget(group_list(g, catalogue, aside));
        sv->addStretch(1);
        row->addWidget(main, 1, Qt::AlignTop);
        row->addWidget(aside, 0, Qt::AlignTop);
        row->addStretch(0);  // past the reading column's 640 px the room stays on the right
        col->addWidget(row_box);
    } else {
        // The start screen without room for two columns: the same parts stacked, with the group
        // list between the text and the navigation.
        col->addWidget(titles_box);
        if (action_box) col->addWidget(action_box);
        col->addWidget(body);
        col->addWidget(group_list(g, catalogue, root));
        col->addWidget(nav);
    }
    // Takes up the height left over by a short article, so its parts stay together at the top and
    // are not spread apart.
    col->addStretch(1);
    return root;
}

}  // namespace shell::learn::qt
