#pragma once
// A guide text drawn with its markup: names on screen heavier, keystrokes on a tint. The text
// wraps to the widget's width; its height follows.
#include <QTextLayout>
#include <QWidget>
#include <string_view>
#include <vector>

#include "shell/learn/markup.h"
#include "ui/core/palette.h"

namespace shell::learn::qt {

// The runs' byte ranges as UTF-16 ranges of the same text, for QTextLayout.
struct Utf16Range {
    int start = 0;
    int length = 0;
    TextRun::Kind kind = TextRun::Kind::Emphasis;
    bool operator==(const Utf16Range&) const = default;
};
std::vector<Utf16Range> utf16_ranges(const ArticleText& text);

class GuideRichText : public QWidget {
  public:
    // `highlight` off draws the resolved text plain (headings).
    GuideRichText(std::string_view source, const ui::TypeStyle& style, float line_height,
                  bool highlight, QWidget* parent);

    const QString& text() const { return text_; }
    const QList<QTextLayout::FormatRange>& formats() const { return formats_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, int(line_height_)}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    int lay_out(QTextLayout& layout, int width) const;

    QString text_;
    QFont font_;
    float line_height_;
    QList<QTextLayout::FormatRange> formats_;
};

}  // namespace shell::learn::qt
