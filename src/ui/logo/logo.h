#pragma once
// The product's logo at icon sizes. The SVG is drawn once into a 1024 px master, resampled to
// the exact pixel size with Lanczos-3 weights along each axis, sharpened at the smallest sizes
// and kept, one finished image per pixel size, for the life of the process.
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <QImage>
#include <QWidget>

#include "common/result.h"

class QSvgRenderer;

namespace ui::logo {

// size x size RGBA pixels, premultiplied, rows top to bottom; the document fits the square and
// is centred on its shorter side. Size 0 fails with "icon size must not be zero", sizes above
// max_icon_size with a message that names the limit.
inline constexpr std::uint32_t max_icon_size = 16384;
common::Result<std::vector<std::uint8_t>> icon_render(QSvgRenderer& svg, std::uint32_t size);

// Per output index 0..count-1: (source index, weight) pairs over a 1024-sample source, weights
// divided by the sum over every candidate (dropped border indices included).
std::vector<std::vector<std::pair<std::int64_t, float>>> logo_lanczos3_weights(std::size_t count,
                                                                               float scale,
                                                                               float offset);

// One pass of a three-tap filter over an n x n RGBA float image; edges repeat.
std::vector<float> logo_three_tap_filter(std::size_t n, float w0, float w1, float w2,
                                         const std::vector<float>& src, int dx, int dy);

// The logo SVG at n x n pixels, straight (not premultiplied) ARGB32. An opaque square logo
// with a margin is cut to its tile and fills the icon; any other keeps the whole canvas and its
// proportions. Sizes up to 32 px are sharpened. Above 1024 px the SVG is drawn directly.
common::Result<QImage> render_logo(std::string_view svg_text, std::uint32_t n);

// Stores the logo SVG once per process; later calls leave the first text in place. Without
// one, a built-in drawing stands in.
void set_logo_svg(std::string_view svg_text);
std::string_view logo_svg();

// The pixel size of a logo `size` logical px wide on a screen of `scale`: at least 1.
std::uint32_t logo_pixel_size(float size, double scale);
// The finished image for that pixel size, made on first use and kept (a failure too, logged
// once); the same image every time after. UI thread only.
std::shared_ptr<const QImage> logo_image(float size, double scale);

// The logo as a square element of `size` logical px; an empty box of that size when the logo
// cannot be made, so the layout around it stays.
class BrandLogo : public QWidget {
  public:
    explicit BrandLogo(float size, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    float size_;
};

}  // namespace ui::logo
