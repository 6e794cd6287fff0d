#include "shell/ai/qt/approval_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "l10n/ai_approval_texts.h"
#include "ui/components/button.h"
#include "ui/components/theme.h"
#include "ui/core/text_format.h"

namespace shell::ai::qt {
namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* text_label(const QString& text, int size, int line_height, const QString& colour,
                   int weight = 400) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(size);
    f.setWeight(static_cast<QFont::Weight>(weight));
    l->setFont(f);
    l->setStyleSheet(QString("color: %1;").arg(ui::theme_color(colour).name(QColor::HexArgb)));
    if (line_height > 0) l->setMinimumHeight(line_height);
    return l;
}

}  // namespace

ApprovalDialog::ApprovalDialog(ApprovalContent content,
                               std::function<void(ApprovalDecision)> decide, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), decide_(std::move(decide)) {
    setObjectName("ai-approval");
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    const auto& t = l10n::ai_approval_texts();
    const QColor border = ui::theme_color("border");
    int width = approval_width;
    if (parent) width = std::min(width, std::max(240, parent->width() - 32));
    setFixedWidth(width);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 16);
    root->setSpacing(14);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* title =
        text_label(q(ui::fill_placeholders(t.approval_title, {{"client", content.client}})), 15, 0,
                   "foreground", 600);
    title->setObjectName("ai-approval-title");
    header->addWidget(title);
    header->addWidget(text_label(q(content.summary), 13, 18, "foreground"));
    if (content.document)
        header->addWidget(
            text_label(q(ui::fill_placeholders(t.approval_document, {{"name", *content.document}})),
                       12, 0, "muted.foreground"));
    root->addLayout(header);

    if (!content.lines.empty()) {
        auto* list = new QVBoxLayout;
        list->setSpacing(6);
        list->setContentsMargins(48, 0, 0, 0);
        for (const auto& line : content.lines)
            list->addWidget(
                text_label(QString::fromUtf8("\u2022  ") + q(line), 13, 18, "foreground"));
        root->addLayout(list);
    }

    if (!content.preview.empty()) {
        auto* box = new QWidget;
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(10, 10, 10, 10);
        lines->setSpacing(4);
        const std::size_t shown = std::min(content.preview.size(), approval_preview_shown);
        for (std::size_t i = 0; i < shown; ++i)
            lines->addWidget(text_label(q(content.preview[i]), 12, 16, "foreground"));
        if (content.preview.size() > approval_preview_shown) {
            auto* more = text_label(
                q(ui::fill_placeholders(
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
        QColor tint = ui::theme_color("foreground");
        tint.setAlphaF(tint.alphaF() * 0.05f);
        scroll->setStyleSheet(
            QString("#ai-approval-preview { border: 1px solid %1; border-radius: 8px; "
                    "background: %2; }")
                .arg(border.name(), tint.name(QColor::HexArgb)));
        auto* indent = new QHBoxLayout;
        indent->setContentsMargins(48, 0, 0, 0);
        indent->addWidget(scroll);
        root->addLayout(indent);
    }

    if (content.undoable) {
        auto* note = text_label(q(std::string(t.approval_undo_note)), 12, 0, "muted.foreground");
        note->setContentsMargins(48, 0, 0, 0);
        root->addWidget(note);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto add = [&](const char* id, std::string_view label, ui::components::ButtonVariant v,
                   ApprovalDecision d) {
        auto* b = new ui::components::Button(id, v, ui::components::ButtonSize::Medium);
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
    setFocusPolicy(Qt::StrongFocus);
}

void ApprovalDialog::answer(ApprovalDecision d) {
    if (!answered_) {
        answered_ = true;
        if (decide_) decide_(d);
    }
    QDialog::done(d == ApprovalDecision::Deny ? Rejected : Accepted);
}

void ApprovalDialog::keyPressEvent(QKeyEvent* e) {
    // Enter is inert: it neither allows nor closes. Escape reaches done() as a dismissal.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void ApprovalDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ui::theme_color("border"), 1));
    p.setBrush(ui::theme_color("background"));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void ApprovalDialog::resizeEvent(QResizeEvent* e) {
    // A mask rather than a see-through window: without a compositor the corners would be black.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    QDialog::resizeEvent(e);
}

void ApprovalDialog::done(int r) {
    // Any closing that is not one of the buttons is a "Don’t Allow".
    if (!answered_) {
        answered_ = true;
        if (decide_) decide_(ApprovalDecision::Deny);
    }
    QDialog::done(r);
}

void ApprovalDialog::close_quietly() {
    answered_ = true;
    QDialog::done(Rejected);
}

QtApprovalPort::QtApprovalPort(std::function<QWidget*()> main_window)
    : main_window_(std::move(main_window)) {}

bool QtApprovalPort::open(ApprovalContent content, std::function<void(ApprovalDecision)> decide) {
    QWidget* window = main_window_ ? main_window_() : nullptr;
    if (!window || !window->isVisible()) return false;
    close();
    dialog_ = new ApprovalDialog(std::move(content), std::move(decide), window);
    dialog_->adjustSize();
    const QPoint centre = window->mapToGlobal(window->rect().center());
    dialog_->move(centre - QPoint(dialog_->width() / 2, dialog_->height() / 2));
    dialog_->open();
    dialog_->setFocus();
    return true;
}

void QtApprovalPort::close() {
    if (dialog_) dialog_->close_quietly();
    dialog_.clear();
}

bool QtApprovalPort::has_open_dialog() {
    if (dialog_ && dialog_->isVisible()) return true;
    return QApplication::activeModalWidget() != nullptr;
}

}  // namespace shell::ai::qt
