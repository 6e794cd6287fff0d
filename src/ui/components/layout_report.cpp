/*
 * Measures how much room each visible text in the program's windows needs and how much it gets,
 * and writes the result as JSON, one object to a line. A walk from the visible top-level windows
 * down through their children sizes labels, buttons and menus by class; a widget that has handed
 * in its own measurements through note_text_fit is reported from those instead. The handed-in
 * notes and the on switch live in one static store without a lock, so all of this belongs on the
 * GUI thread. With LUMARA_LAYOUT_REPORT set to a path, a timer begun at application start rewrites
 * that file every 500 ms.
 */
#include "ui/components/layout_report.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <map>

#include "ui/components/fit_label.h"
#include "ui/components/tooltip.h"

namespace ui::components {

namespace {

// One measurement handed in by a widget. `needed` and `given` are heights when `wrapped` is set
// and widths otherwise, since add() compares them along that axis.
struct Note {
    QString text;
    double needed = 0, given = 0;
    bool wrapped = false, fitted = false;
};

struct Notes {
    bool on = false;
    // The key is only an address. The QPointer beside it tells whether the widget noted there
    // still lives, and the inner map holds one note per slot.
    std::map<const QWidget*, std::pair<QPointer<QWidget>, std::map<QString, Note>>> by_widget;
};

Notes& notes() {
    static Notes n;
    return n;
}

// Takes up to three object names, nearest ancestors first, and stops at the window. A widget
// without a name gets its class name at the end, so its path can have four parts.
QString element_path(const QWidget* w) {
    QStringList parts;
    for (const QWidget* c = w; c && parts.size() < 3; c = c->parentWidget()) {
        if (!c->objectName().isEmpty()) parts.prepend(c->objectName());
        if (c->isWindow()) break;
    }
    if (parts.isEmpty() || w->objectName().isEmpty())
        parts.append(QString::fromLatin1(w->metaObject()->className()));
    return parts.join(QLatin1Char('/'));
}

QString window_name(const QWidget* w) {
    const QWidget* top = w->window();
    return top->objectName().isEmpty() ? QString::fromLatin1(top->metaObject()->className())
                                       : top->objectName();
}

// The part of `w` its parents let show, in its own coordinates. A scrolling viewport ends the
// walk: what it hides the user reaches by scrolling, except along an axis whose bar is hidden.
QRect shown_part(const QWidget* w) {
    QRect r = w->rect();
    QPoint offset(0, 0);
    for (const QWidget* c = w; c && !c->isWindow(); c = c->parentWidget()) {
        const QWidget* parent = c->parentWidget();
        if (!parent) break;
        // `offset` is now the place of `w` inside `parent`, so moving the parent's rectangle back
        // by it gives that rectangle in the coordinates of `w`. A widget 90 wide at x 30 in a
        // parent 100 wide sees the parent as -30 to 69 and keeps 70 pixels.
        offset += c->pos();
        auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        if (area && area->viewport() == parent) {
            // Only along an axis without a shown scroll bar is the cut for good.
            const QRect view = parent->rect().translated(-offset);
            if (!area->horizontalScrollBar()->isVisible())
                r.setRight(std::min(r.right(), view.right()));
            if (!area->verticalScrollBar()->isVisible())
                r.setBottom(std::min(r.bottom(), view.bottom()));
            break;
        }
        r &= parent->rect().translated(-offset);
    }
    return r;
}

// An ellipsis alone does not count, since a caption may simply end in one; only with a tip as well
// is the text taken as shortened on purpose.
bool ellipsis_with_tip(const QWidget* w, const QString& text) {
    return text.contains(QChar(0x2026)) && (!w->toolTip().isEmpty() || has_tip(w));
}

void add(QList<TextFit>& out, const QWidget* w, const QString& slot, const QString& text,
         double needed, double given, bool wrapped, bool fitted,
         Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
    if (text.trimmed().isEmpty()) return;
    const QRect shown = shown_part(w);
    // Where the text lies along its axis, by its alignment, and how much of that the parents
    // hide.
    const double extent = wrapped ? w->height() : w->width();
    // A text 60 wide, right-aligned in a widget 100 wide, starts at 40. If the parents show only
    // the first 80 pixels, 40 of the text is visible and 20 hidden, so `given` drops from 100 to
    // 40.
    const double span = std::min(needed, extent);
    const bool at_end = wrapped ? bool(align & Qt::AlignBottom) : bool(align & Qt::AlignRight);
    const bool centred = wrapped ? bool(align & Qt::AlignVCenter) : bool(align & Qt::AlignHCenter);
    const double start = at_end ? extent - span : centred ? (extent - span) / 2 : 0;
    const double lo = wrapped ? shown.top() : shown.left();
    // QRect's right() and bottom() name the last pixel inside, so one more gives the edge.
    const double hi = (wrapped ? shown.bottom() : shown.right()) + 1;
    const double hidden = span - std::max(0.0, std::min(hi, start + span) - std::max(lo, start));
    TextFit f;
    f.window = window_name(w);
    f.id = element_path(w);
    f.slot = slot;
    f.text = text;
    f.needed = needed;
    // The widget's own room, less what its parents cut off of the text.
    f.given = hidden > 0.5 ? std::min(given, needed - hidden) : given;
    f.box = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    f.wrapped = wrapped;
    // A view that shortens its text when it must (a chooser's value) claims it always; a text
    // that fits its room was not shortened.
    f.fitted = fitted && f.needed > f.given + 0.5;
    out.append(f);
}

void add_menu(QList<TextFit>& out, const QMenu* m) {
    for (const QAction* a : m->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        // The part after a tab is the shortcut, which is not the item's caption.
        QString text = a->text().section(QLatin1Char('\t'), 0, 0);
        text.remove(QLatin1Char('&'));
        if (text.isEmpty()) continue;
        TextFit f;
        f.window = window_name(m);
        f.id = element_path(m);
        f.slot = QStringLiteral("menu-item");
        f.text = text;
        const QRect at = m->actionGeometry(const_cast<QAction*>(a));
        f.box = QRect(m->mapToGlobal(at.topLeft()), at.size());
        // Both take the item's width, so an entry for a menu tells where the item stands and
        // reports no shortfall.
        f.needed = f.given = f.box.width();
        out.append(f);
    }
}

void add_widget(QList<TextFit>& out, const QWidget* w) {
    if (auto* m = qobject_cast<const QMenu*>(w)) {
        add_menu(out, m);
        return;
    }
    // Notes win over measuring by class. The QPointer check passes over an entry whose widget has
    // gone, even if a new one has the same address.
    if (auto it = notes().by_widget.find(w); it != notes().by_widget.end() && it->second.first) {
        for (const auto& [slot, n] : it->second.second)
            add(out, w, slot, n.text, n.needed, n.given, n.wrapped, n.fitted);
        return;
    }
    if (auto* f = dynamic_cast<const FitLabel*>(w)) {
        const QFontMetricsF fm(f->font());
        if (f->lines_needed() > 1) {
            // Wrapped into its lines: the height its lines need against the label's.
            const int shown = std::min(f->lines_needed(), f->max_lines());
            // With a font height of 16, a line spacing of 18, three lines needed and two allowed,
            // `needed` is 16 + 2 * 18 = 52 and `room` is 16 + 18 = 34. A label lower than that
            // gives only its own height.
            const double needed = fm.height() + (f->lines_needed() - 1) * fm.lineSpacing();
            const double room = fm.height() + (shown - 1) * fm.lineSpacing();
            add(out, w, {}, f->text(), needed, std::min<double>(room, f->height()), true,
                f->tip_active() || f->flags().hidden, Qt::AlignVCenter);
            return;
        }
        add(out, w, {}, f->text(), fm.horizontalAdvance(f->text()), f->width(), false,
            f->tip_active() || f->flags().hidden);
        return;
    }
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty() || l->hasSelectedText()) return;
        const bool rich = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        QString shown = l->text();
        // Markup is turned into plain text for the report only; the size still comes from the
        // label itself.
        if (rich) {
            QTextDocument doc;
            doc.setHtml(shown);
            shown = doc.toPlainText();
        }
        if (l->wordWrap()) {
            add(out, w, {}, shown, l->heightForWidth(l->width()), l->height(), true, false,
                l->alignment());
        } else {
            add(out, w, {}, shown, l->sizeHint().width(), l->width(), false,
                ellipsis_with_tip(w, shown), l->alignment());
        }
        return;
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
        qobject_cast<const QPushButton*>(w)) {
        auto* b = static_cast<const QAbstractButton*>(w);
        QString text = b->text();
        text.remove(QLatin1Char('&'));
        if (text.isEmpty()) return;
        // A button of two lines ("Story or reel" over its size) needs its longest line.
        const QFontMetricsF metrics(b->font());
        double advance = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            advance = std::max(advance, metrics.horizontalAdvance(line));
        // A push button's frame takes some 8 px; a check box's and a radio's indicator what
        // their size hint adds to the text.
        const double decoration = qobject_cast<const QPushButton*>(w)
                                      ? 8.0
                                      : std::max(0.0, b->sizeHint().width() - advance);
        // A check box with a text of 60 and a size hint of 84 has a decoration of 24; at 80 wide
        // it gives the text 56, which is 4 short.
        add(out, w, {}, text, advance, b->width() - decoration, false, ellipsis_with_tip(w, text));
    }
}

void walk(QList<TextFit>& out, const QWidget* w) {
    if (!w->isVisible() || w->width() <= 0 || w->height() <= 0) return;
    add_widget(out, w);
    // Child widgets that are windows, such as dialogs, are left out here because layout_report()
    // starts from them itself; otherwise they would appear twice.
    for (QObject* c : w->children())
        if (auto* cw = qobject_cast<QWidget*>(c); cw && !cw->isWindow()) walk(out, cw);
}

void write_report(const QString& path) {
    // QSaveFile replaces the target only on commit, so a reader finds either the previous report
    // or the new one whole. If the file cannot be opened, this round is dropped and the next tick
    // tries again.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(layout_report_json().toUtf8());
    f.commit();
}

void start_from_environment() {
    const char* path = std::getenv("LUMARA_LAYOUT_REPORT");
    // Without a QApplication there are no widgets to walk, so a console program ignores the
    // variable. The timer is a child of the application and goes with it.
    if (!path || !*path || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    notes().on = true;
    auto* timer = new QTimer(QCoreApplication::instance());
    const QString file = QString::fromLocal8Bit(path);
    QObject::connect(timer, &QTimer::timeout, [file] { write_report(file); });
    timer->start(500);
}

}  // namespace

bool layout_report_on() {
    return notes().on;
}

void set_layout_report_on(bool on) {
    notes().on = on;
    // Turning the report off forgets every note, so after turning it on again a widget is measured
    // by class until it hands in a new one.
    if (!on) notes().by_widget.clear();
}

void note_text_fit(QWidget* w, const QString& slot, const QString& text, double needed,
                   double given, bool wrapped, bool fitted) {
    if (!notes().on || !w) return;
    auto& entry = notes().by_widget[w];
    if (!entry.first) {
        // A new widget at a reused address starts afresh.
        entry.second.clear();
        entry.first = w;
        // The lambda uses `w` only as a key and never follows it, since the widget is already
        // being destroyed. If the notes were cleared meanwhile, erasing a missing key does
        // nothing.
        QObject::connect(w, &QObject::destroyed, [w] { notes().by_widget.erase(w); });
    }
    entry.second[slot] = Note{text, needed, given, wrapped, fitted};
}

QList<TextFit> layout_report() {
    QList<TextFit> out;
    // Open menus are top-level widgets too, which is how their items get into the report.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) walk(out, top);
    return out;
}

QString layout_report_json() {
    QString out;
    for (const TextFit& f : layout_report()) {
        QJsonObject o{{"window", f.window},  {"id", f.id},           {"slot", f.slot},
                      {"text", f.text},      {"needed", f.needed},   {"given", f.given},
                      {"x", f.box.x()},      {"y", f.box.y()},       {"w", f.box.width()},
                      {"h", f.box.height()}, {"wrapped", f.wrapped}, {"fitted", f.fitted},
                      {"cut", f.cut()}};
        out += QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        out += QLatin1Char('\n');
    }
    return out;
}

}  // namespace ui::components

namespace {
// The macro below builds further identifiers from the function's name, so it needs a plain name
// and not one qualified by a namespace.
void start_layout_report() {
    ui::components::start_from_environment();
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(start_layout_report)
