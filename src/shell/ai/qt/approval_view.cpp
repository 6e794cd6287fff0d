/*
 * Builds the modal question that lets the user allow or deny an assistant's call and hands the
 * decision back through a callback. QtApprovalPort::open() asks for the main window, drops a
 * dialog still up and creates an ApprovalDialog, whose constructor stacks blocks from the helper
 * functions, their texts cut beforehand to the dialog's width. Buttons go through answer(), other
 * dismissals through done() and the port's own closing through close_quietly(); the shared
 * answered_ flag keeps the callback to one call at most. The dialog deletes itself on closing, so
 * the port holds it in a QPointer.
 */
#include "shell/ai/qt/approval_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "common/qt/qstring.h"
#include "l10n/ai_approval_texts.h"
#include "l10n/l10n.h"
#include "shell/ai/text_fit.h"
#include "ui/components/button.h"
#include "ui/components/focus_ring.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"
#include "ui/core/text_format.h"

namespace shell::ai::qt {
namespace {

using common::qt::qs;

// Starts from the application's QLabel font, so a text measured before its label exists gets the
// widths the label will draw. Weights use QFont's scale, where 400 is normal and 600 demi-bold.
QFont label_font(int size, int weight) {
    QFont f = QApplication::font("QLabel");
    f.setPixelSize(size);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QLabel* text_label(const QString& text, int size, int line_height, const QString& colour,
                   int weight = 400) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    // Names, values and preview lines come from the call, so markup in them has to show as typed;
    // QLabel's automatic detection could render it as formatting.
    l->setTextFormat(Qt::PlainText);
    l->setFont(label_font(size, weight));
    l->setStyleSheet(QString("color: %1;").arg(ui::theme_color(colour).name(QColor::HexArgb)));
    if (line_height > 0) l->setMinimumHeight(line_height);
    return l;
}

// How `font` draws a piece of one line; a pixel of slack for the label's own rounding.
FittedText fit_in(const QFont& font, std::string_view text, double width, std::size_t lines) {
    const QFontMetricsF metrics(font);
    return fit_text(text, width - 1, lines,
                    [&](std::string_view s) { return metrics.horizontalAdvance(qs(s)); });
}

// A label that shows `text` in at most `lines` lines of `width`, cut with "…" at a word or a
// character, the whole text (or `whole`, when given) in its tip once it is cut.
QLabel* fitted_label(std::string_view text, double width, std::size_t lines, int size,
                     int line_height, const QString& colour, int weight = 400,
                     std::optional<std::string> whole = std::nullopt) {
    // Created empty so that the label's own font can measure the text. Word wrap goes off because
    // fit_in() has already chosen the breaks; wrapping again could add lines beyond the limit.
    QLabel* l = text_label(QString(), size, line_height, colour, weight);
    l->setWordWrap(false);
    const FittedText fitted = fit_in(l->font(), text, width, lines);
    QStringList shown;
    for (const std::string& line : fitted.lines) shown << qs(line);
    l->setText(shown.join(QLatin1Char('\n')));
    // A given `whole` sets a tip even when nothing is cut here, since the caller may have
    // shortened the text already. The tip is captured by value because the closure outlives the
    // string_view argument.
    if (fitted.cut || whole) {
        std::string tip = whole ? std::move(*whole) : std::string(text);
        ui::components::set_tip(l, [tip] { return ui::Tip{tip, {}, {}, {}}; });
    }
    return l;
}

// The element id of an argument's row: its name in lower case letters, digits, "-" and "_".
QString argument_id(std::string_view key) {
    QString id = QStringLiteral("ai-approval-arg-");
    // Only the first 48 bytes count, and capitals are replaced too: "fileName" gives
    // "ai-approval-arg-file_ame". Different names can therefore share an id.
    for (char c : key.substr(0, 48)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        id += plain ? QChar(c) : QChar('_');
    }
    return id;
}

// The title with the assistant's name, the call's summary and the document it works on.
QVBoxLayout* header_block(const ApprovalContent& content, double inner) {
    const auto& t = l10n::ai_approval_texts();
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    {
        // The assistant's name keeps to one line, so the words around it always show; the
        // whole title is the tip when either is cut.
        const FittedText name = fit_in(label_font(15, 600), content.client, inner, 1);
        // A name that is empty or only white space yields no lines, and front() on none is
        // undefined, so the raw name is used.
        const std::string shown_name = name.lines.empty() ? content.client : name.lines.front();
        const std::string whole =
            l10n::fill_placeholders(t.approval_title, {{"client", content.client}});
        const std::string title_text =
            l10n::fill_placeholders(t.approval_title, {{"client", shown_name}});
        // Once the name is shortened the title may well fit, and fitted_label() alone would then
        // give no tip; passing the whole title forces one.
        auto* title = fitted_label(title_text, inner, 3, 15, 0, "foreground", 600,
                                   name.cut ? std::optional<std::string>(whole) : std::nullopt);
        title->setObjectName("ai-approval-title");
        header->addWidget(title);
    }
    auto* summary = fitted_label(content.summary, inner, 3, 13, 18, "foreground");
    summary->setObjectName("ai-approval-summary");
    header->addWidget(summary);
    if (content.document) {
        auto* document = fitted_label(
            l10n::fill_placeholders(t.approval_document, {{"name", *content.document}}), inner, 1,
            12, 0, "muted.foreground");
        document->setObjectName("ai-approval-document");
        header->addWidget(document);
    }
    return header;
}

// The call's arguments, one row each: the label in a column of its own, the value beside it.
QWidget* arguments_block(const ApprovalContent& content, double indented) {
    const auto& t = l10n::ai_approval_texts();
    auto* block = new QWidget;
    block->setObjectName("ai-approval-arguments");
    auto* rows = new QVBoxLayout(block);
    rows->setContentsMargins(approval_indent, 0, 0, 0);
    rows->setSpacing(4);
    // At the full dialog width `indented` is 392: the label gets floor(156.8) = 156 and the value
    // 392 - 156 - 12 = 224, the 12 being the spacing of `cells`.
    const double label_width = std::floor(indented * 0.4);
    const double value_width = indented - label_width - 12;
    for (const auto& a : content.arguments) {
        auto* row = new QWidget;
        row->setObjectName(argument_id(a.key));
        auto* cells = new QHBoxLayout(row);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(12);
        auto* label = fitted_label(a.label, label_width, 1, 12, 18, "muted.foreground");
        label->setObjectName("label");
        label->setFixedWidth(int(label_width));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* value = fitted_label(a.value, value_width, 2, 13, 18, "foreground");
        value->setObjectName("value");
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        cells->addWidget(label, 0, Qt::AlignTop);
        cells->addWidget(value, 1, Qt::AlignTop);
        rows->addWidget(row);
    }
    // The count arrives ready in the content; unlike the preview, this block shows every argument
    // it is given.
    if (content.arguments_left_out > 0) {
        auto* more = text_label(
            qs(l10n::fill_placeholders(t.approval_more,
                                       {{"count", std::to_string(content.arguments_left_out)}})),
            12, 16, "muted.foreground");
        more->setObjectName("ai-approval-arguments-more");
        rows->addWidget(more);
    }
    return block;
}

// The first lines of what the call would write, in a tinted box that scrolls.
QHBoxLayout* preview_block(const ApprovalContent& content, double indented, const QColor& border) {
    const auto& t = l10n::ai_approval_texts();
    auto* box = new QWidget;
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(10, 10, 10, 10);
    lines->setSpacing(4);
    // The box's padding and border, and room for its scroll bar.
    const double line_width = indented - 22 - 12;
    // With 15 preview lines, 12 are shown and the note counts the other 3; with exactly 12 there
    // is no note.
    const std::size_t shown = std::min(content.preview.size(), approval_preview_shown);
    for (std::size_t i = 0; i < shown; ++i)
        lines->addWidget(fitted_label(content.preview[i], line_width, 1, 12, 16, "foreground"));
    if (content.preview.size() > approval_preview_shown) {
        auto* more = text_label(
            qs(l10n::fill_placeholders(
                t.approval_more,
                {{"count", std::to_string(content.preview.size() - approval_preview_shown)}})),
            12, 16, "muted.foreground");
        more->setObjectName("ai-approval-more");
        lines->addWidget(more);
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName("ai-approval-preview");
    scroll->setWidget(box);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(180);
    scroll->setFrameShape(QFrame::NoFrame);
    ui::components::show_focus_ring(scroll);  // a Tab stop the arrow keys scroll
    QColor tint = ui::theme_color("foreground");
    // Scales the colour's own alpha instead of replacing it, so an opaque colour ends at 0.05 and
    // a translucent one fainter still.
    tint.setAlphaF(tint.alphaF() * 0.05f);
    // The selector goes by object name, which keeps the border and background off the labels
    // inside; renaming the object alone would lose both.
    scroll->setStyleSheet(
        QString("#ai-approval-preview { border: 1px solid %1; border-radius: 8px; "
                "background: %2; }")
            .arg(border.name(), tint.name(QColor::HexArgb)));
    auto* indent = new QHBoxLayout;
    indent->setContentsMargins(approval_indent, 0, 0, 0);
    indent->addWidget(scroll);
    return indent;
}

}  // namespace

ApprovalDialog::ApprovalDialog(ApprovalContent content,
                               std::function<void(ApprovalDecision)> decide, QWidget* parent)
    : ui::components::SheetWindow(parent), decide_(std::move(decide)) {
    setObjectName("ai-approval");
    // QDialog::done() then deletes the dialog, so whoever keeps a pointer to it needs one that
    // notices, as QtApprovalPort does.
    setAttribute(Qt::WA_DeleteOnClose);
    const auto& t = l10n::ai_approval_texts();
    const QColor border = ui::theme_color("border");
    int width = approval_width;
    // Stays 32 narrower than the parent but never goes below 240: a parent of 400 gives 368, one
    // of 200 gives 240. Without a parent the full width stands.
    if (parent) width = std::min(width, std::max(240, parent->width() - 32));
    setFixedWidth(width + 2 * shadow_room());
    // What the texts may take: the dialog less its margins, and less the indent of the blocks
    // under the header.
    const double inner = width - 40;
    const double indented = inner - approval_indent;

    auto* root = new QVBoxLayout(frame());
    root->setContentsMargins(20, 20, 20, 16);
    root->setSpacing(14);

    root->addLayout(header_block(content, inner));

    if (!content.arguments.empty()) root->addWidget(arguments_block(content, indented));

    if (!content.lines.empty()) {
        auto* list = new QVBoxLayout;
        list->setSpacing(6);
        list->setContentsMargins(approval_indent, 0, 0, 0);
        // The bullet is part of the measured text, so it uses up some of the width of the two
        // lines.
        for (const auto& line : content.lines)
            list->addWidget(fitted_label("\u2022  " + line, indented, 2, 13, 18, "foreground"));
        root->addLayout(list);
    }

    if (!content.preview.empty()) root->addLayout(preview_block(content, indented, border));

    if (content.undoable) {
        auto* note = text_label(qs(std::string(t.approval_undo_note)), 12, 0, "muted.foreground");
        note->setContentsMargins(approval_indent, 0, 0, 0);
        root->addWidget(note);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto add = [&](const char* id, std::string_view label, ui::components::ButtonVariant v,
                   ApprovalDecision d) {
        auto* b = new ui::components::Button(id, v, ui::components::ButtonSize::Medium);
        // Copied into a string of its own, because the button keeps the closure after the
        // string_view parameter is gone.
        const std::string text(label);
        b->set_label([text] { return QString::fromStdString(text); });
        b->set_on_click([this, d] { answer(d); });
        buttons->addWidget(b);
    };
    add("ai-deny", t.approval_deny, ui::components::ButtonVariant::Secondary,
        ApprovalDecision::Deny);
    if (content.offer_session)
        add("ai-allow-session", t.approval_allow_session, ui::components::ButtonVariant::Secondary,
            ApprovalDecision::AllowForSession);
    add("ai-allow-once", t.approval_allow_once, ui::components::ButtonVariant::Primary,
        ApprovalDecision::AllowOnce);
    root->addLayout(buttons);
    // Lets the dialog itself hold the focus, which open() gives it, so that it need not rest on a
    // button, where Space would press it.
    setFocusPolicy(Qt::StrongFocus);
}

// The flag is set before the callback runs, so if decide_ leads back into done() or
// close_quietly(), no second decision goes out.
void ApprovalDialog::answer(ApprovalDecision d) {
    if (!answered_) {
        answered_ = true;
        if (decide_) decide_(d);
    }
    QDialog::done(d == ApprovalDecision::Deny ? Rejected : Accepted);
}

// QDialog would click its default button on Enter. Other keys still go to it, and it turns Escape
// into reject().
void ApprovalDialog::keyPressEvent(QKeyEvent* e) {
    // Enter is inert: it neither allows nor closes. Escape reaches done() as a dismissal.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// QDialog also brings a close request for the window here, by way of reject().
void ApprovalDialog::done(int r) {
    // Any closing that is not one of the buttons is a "Don’t Allow".
    if (!answered_) {
        answered_ = true;
        if (decide_) decide_(ApprovalDecision::Deny);
    }
    QDialog::done(r);
}

// Setting the flag first means decide_ is not called, so the caller has to have settled the call
// by other means.
void ApprovalDialog::close_quietly() {
    answered_ = true;
    QDialog::done(Rejected);
}

QtApprovalPort::QtApprovalPort(std::function<QWidget*()> main_window)
    : main_window_(std::move(main_window)) {}

// False means nothing was shown and `decide` will not be called. True means only that the dialog
// is up: QDialog::open() does not wait, and the answer comes later through `decide`.
bool QtApprovalPort::open(ApprovalContent content, std::function<void(ApprovalDecision)> decide) {
    QWidget* window = main_window_ ? main_window_() : nullptr;
    if (!window || !window->isVisible()) return false;
    // Comes after the window check, so a refused request leaves an earlier dialog standing. A
    // replaced dialog closes without its callback being called.
    close();
    dialog_ = new ApprovalDialog(std::move(content), std::move(decide), window);
    dialog_->adjustSize();
    dialog_->open();
    dialog_->setFocus();
    return true;
}

// The QPointer reads null once a dismissed dialog is deleted. Clearing it here forgets the dialog
// at once, even if its deletion comes later.
void QtApprovalPort::close() {
    if (dialog_) dialog_->close_quietly();
    dialog_.clear();
}

// Any modal widget of the application counts, so true does not prove that an approval is waiting.
bool QtApprovalPort::has_open_dialog() {
    if (dialog_ && dialog_->isVisible()) return true;
    return QApplication::activeModalWidget() != nullptr;
}

}  // namespace shell::ai::qt
