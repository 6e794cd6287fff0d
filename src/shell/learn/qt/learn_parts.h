#pragma once
// The small pieces the Learn views are built of: texts and icons in the palette's colours, a
// wrapped text that keeps its heights, the cover picture box, a guide's meta line and a group's
// header. Shared by the guide list and the article, not meant for other views.
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <cmath>
#include <string_view>
#include <vector>

#include "common/qt/qstring.h"
#include "shell/learn/guides.h"
#include "ui/components/assets.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"

namespace shell::learn::qt::parts {

using common::qt::qs;
QColor pal(int role);
QLabel* text_label(QWidget* parent, const QString& text, const ui::TypeStyle& style, int role,
                   bool wrap = false);
QLabel* icon_label(QWidget* parent, const char* path, int role, int size);
void set_text_colour(QWidget* w, int role);
// The reading time and read mark under a guide's title.
QWidget* meta_line(const LearnGuide& g, bool read, QWidget* parent);
// A group's title with an optional control at its end; `first` drops the space above it.
QWidget* group_header(QWidget* parent, const QString& title, QWidget* trailing, bool first);

// A wrapped plain text that remembers its height at each width it was asked about. The grids
// of a guide list ask every text for its height at several widths while they settle; a QLabel
// shapes its whole text again for each question, which made the first paint of the Learn tab
// mostly text shaping.
class WrapText : public QWidget {
  public:
    WrapText(const QString& text, const ui::TypeStyle& style, int role, QWidget* parent)
        : QWidget(parent),
          text_(text),
          font_(ui::ui_font(style)),
          line_(int(std::ceil(style.line_height))),
          colour_(pal(role)) {
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
        setAccessibleName(text_);  // read out as a label would be
        layout_.setText(text_);
        layout_.setFont(font_);
        QTextOption o;
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(o);
    }
    const QString& text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        for (const auto& [width, height] : heights_)
            if (width == w) return height;
        const int h = lay_out(w);
        if (heights_.size() >= 8) heights_.erase(heights_.begin());
        heights_.emplace_back(w, h);
        return h;
    }
    QSize sizeHint() const override {
        if (natural_ < 0) {
            lay_out(QWIDGETSIZE_MAX);
            natural_ =
                layout_.lineCount() > 0 ? int(std::ceil(layout_.lineAt(0).naturalTextWidth())) : 0;
        }
        return {natural_, heightForWidth(natural_)};
    }
    QSize minimumSizeHint() const override {
        return {one_line_ ? sizeHint().width() : std::min(sizeHint().width(), 60), line_};
    }
    // Never wraps: the meta line's items.
    WrapText* on_one_line() {
        one_line_ = true;
        return this;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        lay_out(width());
        QPainter p(this);
        p.setPen(colour_);
        layout_.draw(&p, QPointF(0, 0));
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
            heights_.clear();
            laid_ = -1;
        }
        QWidget::changeEvent(e);
    }

  private:
    // Lines at `w`, one line height apart; the lines stay for the next paint at that width.
    int lay_out(int w) const {
        if (w == laid_) return laid_height_;
        const QFontMetricsF fm(font_);
        const qreal lead = (line_ - fm.height()) / 2;
        layout_.beginLayout();
        int y = 0;
        while (true) {
            QTextLine l = layout_.createLine();
            if (!l.isValid()) break;
            l.setLineWidth(std::max(w, 1));
            l.setPosition(QPointF(0, y + lead));
            y += line_;
        }
        layout_.endLayout();
        laid_ = w;
        laid_height_ = std::max(y, line_);
        return laid_height_;
    }

    QString text_;
    QFont font_;
    int line_;
    QColor colour_;
    mutable QTextLayout layout_;
    mutable int laid_ = -1, laid_height_ = 0;
    mutable int natural_ = -1;
    mutable std::vector<std::pair<int, int>> heights_;
    bool one_line_ = false;
};

// A picture box that keeps the aspect of 1.6 and crops the picture to fill it; a book icon
// stands in for a missing one.
class Cover : public QWidget {
  public:
    Cover(QImage image, int radius, QWidget* parent)
        : QWidget(parent), image_(std::move(image)), radius_(radius) {
        QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
        setObjectName(QStringLiteral("learn-picture"));
    }
    bool hasHeightForWidth() const override { return !fixed_; }
    int heightForWidth(int w) const override { return int(std::lround(w / 1.6)); }
    QSize sizeHint() const override { return {320, 200}; }
    void fix(int w, int h) {
        fixed_ = true;
        setFixedSize(w, h);
    }
    // At the top of a card: only the top corners are round, the card's own.
    void round_top_only() { top_only_ = true; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, width(), height() + (top_only_ ? radius_ : 0)), radius_,
                            radius_);
        p.setClipPath(clip);
        if (!image_.isNull()) {
            // Scaled once per size, bilinear (the covers shrink by less than half): hovering a
            // card repaints it, the picture need not be resampled each time.
            const qreal dpr = devicePixelRatioF();
            const QSize device = (QSizeF(size()) * dpr).toSize();
            if (scaled_.isNull() || scaled_for_ != device) {
                scaled_ = QImage(device, QImage::Format_RGB32);
                const QSizeF target =
                    QSizeF(image_.size()).scaled(QSizeF(device), Qt::KeepAspectRatioByExpanding);
                QPainter s(&scaled_);
                s.setRenderHint(QPainter::SmoothPixmapTransform);
                s.drawImage(QRectF((device.width() - target.width()) / 2,
                                   (device.height() - target.height()) / 2, target.width(),
                                   target.height()),
                            image_);
                s.end();
                scaled_.setDevicePixelRatio(dpr);
                scaled_for_ = device;
            }
            p.drawImage(QPointF(0, 0), scaled_);
        } else {
            p.fillRect(rect(), pal(ui::pal::sunken_fill));
            const QPixmap icon =
                ui::icon_pixmap(QStringLiteral("icons/book-open.svg"), pal(ui::pal::tertiary_text),
                                20, devicePixelRatioF());
            p.drawPixmap((width() - 20) / 2, (height() - 20) / 2, icon);
        }
    }

  private:
    QImage image_;
    QImage scaled_;
    QSize scaled_for_;
    int radius_;
    bool fixed_ = false;
    bool top_only_ = false;
};

}  // namespace shell::learn::qt::parts
