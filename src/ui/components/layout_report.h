#pragma once
// The views' own account of their texts, for the look checks: every shown label with the room
// it needs and the room it got, and whether it was fitted on purpose (cut with "…" and its
// whole text in the tip). With LUMARA_LAYOUT_REPORT=<file> set the program rewrites that file
// (one JSON object a line) twice a second; without it nothing is recorded.
#include <QRect>
#include <QString>
#include <QWidget>

namespace ui::components {

struct TextFit {
    QString window;  // the top-level window's element id, or its class
    QString id;      // the widget's element id path ("settings-nav/settings-ai")
    QString slot;    // which of the widget's texts ("title", "description"), empty for its only one
    QString text;
    double needed = 0;  // width for a one-line text, height for a wrapped one
    double given = 0;   // the same along the same axis, after the parents' clipping
    QRect box;          // the widget (a menu entry) on the screen
    bool wrapped = false;
    bool fitted = false;  // cut with "…" on purpose, the whole text in its tip
    // Needs more than it got without being fitted: a text cut short or drawn outside its box.
    bool cut() const { return !fitted && needed > given + 0.5; }
};

// Whether the report is on (the environment variable is set, or a test turned it on).
bool layout_report_on();
void set_layout_report_on(bool on);

// A text a widget paints itself: called from its paint code with what the text needs and the
// room given to it. Does nothing while the report is off. The latest note per widget and slot
// counts; notes of a widget that is gone or hidden drop out.
void note_text_fit(QWidget* w, const QString& slot, const QString& text, double needed,
                   double given, bool wrapped = false, bool fitted = false);

// The fits of every visible text in the application's shown windows now: labels, buttons,
// fitted labels, the notes of hand-painted views, and the entries of open menus (slot
// "menu-item", their shortcut hints left out; a menu grows to its entries).
QList<TextFit> layout_report();
// The same as lines of JSON.
QString layout_report_json();

}  // namespace ui::components
