/*
 * Turns the logo's SVG text into finished icons and paints them in a widget. For sizes up to 1024
 * px, parse() feeds make_master(), which draws a premultiplied master and measures its solid box;
 * finish() then resamples, sharpens small sizes and converts to straight alpha. Larger sizes go
 * through render_direct(). logo_image() runs this chain behind a process-wide cache, while
 * render_logo() runs it afresh on each call. set_logo_svg() has to come before the first
 * logo_image(), because the cache parses the text once.
 */
#include "ui/logo/logo.h"

#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "common/log.h"
#include "common/pool.h"
#include "raster/resample.h"

namespace ui::logo {

common::Result<std::vector<std::uint8_t>> icon_render(QSvgRenderer& svg, std::uint32_t size) {
    if (size == 0) return common::err("icon size must not be zero");
    // Qt paints at most 32767 px a side, and a buffer of that size is already 4 GiB.
    if (size > max_icon_size)
        return common::err("icon size " + std::to_string(size) + " is above the limit of " +
                           std::to_string(max_icon_size));
    std::vector<std::uint8_t> buf(std::size_t(size) * size * 4, 0);
    const QSizeF doc = svg.viewBoxF().isValid() ? svg.viewBoxF().size() : QSizeF(svg.defaultSize());
    const float w = float(doc.width());
    float h = float(doc.height());
    if (std::isnan(h)) h = w;
    // One factor for both axes keeps the proportions: a 1000 x 500 document at size 64 gets 0.064,
    // so it is 64 x 32 and the translation moves it down by 16.
    const float g = float(size) / std::max(w, h);
    QImage img(buf.data(), int(size), int(size), int(size) * 4,
               QImage::Format_RGBA8888_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate((float(size) - w * g) / 2, (float(size) - h * g) / 2);
    p.scale(g, g);
    svg.render(&p, QRectF(0, 0, w, h));
    // The image only borrows buf, so painting has to end before the buffer is handed back.
    p.end();
    return buf;
}

std::vector<std::vector<std::pair<std::int64_t, float>>> logo_lanczos3_weights(std::size_t count,
                                                                               float scale,
                                                                               float offset) {
    constexpr float pi = 3.14159265358979323846f;
    // Casting NaN or a float outside the int64 range is undefined behaviour, so such values are
    // pinned to 0 or to the ends before the cast.
    auto sat = [](float v) -> std::int64_t {
        if (std::isnan(v)) return 0;
        if (v >= 9.2e18f) return std::numeric_limits<std::int64_t>::max();
        if (v <= -9.2e18f) return std::numeric_limits<std::int64_t>::min();
        return std::int64_t(v);
    };
    std::vector<std::vector<std::pair<std::int64_t, float>>> out(count);
    // Shrinking stretches the kernel over more source samples, or fine detail would alias: from
    // 1024 to 64 the scale is 0.0625, s is 16 and the reach r is 48 samples to each side.
    // Enlarging leaves s at 1.
    const float s = std::max(1.0f / scale, 1.0f);
    const float r = 3.0f * s;
    for (std::size_t i = 0; i < count; ++i) {
        // The halves map pixel centre to pixel centre: at scale 0.0625 without offset, output 0
        // lands on c = 8, the middle of source samples 0 to 15.
        const float c = (float(i) + 0.5f - offset) / scale;
        const std::int64_t lo = sat(std::floor(c - r)), hi = sat(std::ceil(c + r));
        // Candidates stay few: 2*ceil(3s)+1; a huge span means a degenerate scale.
        if (hi < lo || hi - lo > 1 << 20) continue;
        std::vector<std::pair<std::int64_t, float>> all;
        float sum = 0;
        for (std::int64_t k = lo; k <= hi; ++k) {
            const float x = (float(k) + 0.5f - c) / s;
            float L;
            if (x == 0)
                L = 1;
            else if (std::fabs(x) >= 3)
                L = 0;
            else
                L = 3 * std::sin(pi * x) * std::sin(pi * x / 3) / ((pi * x) * (pi * x));
            sum += L;
            all.emplace_back(k, L);
        }
        if (std::fabs(sum) < 1.1920929e-7f) continue;
        // The sum already counts the taps outside 0..1023 that are dropped here, so weights near
        // the border need not add up to 1: the canvas acts as if surrounded by transparent pixels,
        // not by repeated edges.
        for (const auto& [k, L] : all)
            if (k >= 0 && k <= 1023 && L != 0) out[i].emplace_back(k, L / sum);
    }
    return out;
}

std::vector<float> logo_three_tap_filter(std::size_t n, float w0, float w1, float w2,
                                         const std::vector<float>& src, int dx, int dy) {
    std::vector<float> out(src.size(), 0.0f);
    if (n == 0 || src.size() < n * n * 4) return out;
    auto clampi = [&](std::int64_t v) {
        return std::size_t(std::clamp<std::int64_t>(v, 0, std::int64_t(n) - 1));
    };
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            // a and c are the neighbours one step back and ahead along (dx, dy): with (1, 0) they
            // are left and right. Clamping makes a border pixel stand in for its missing
            // neighbour.
            const std::size_t a =
                (clampi(std::int64_t(i) - dy) * n + clampi(std::int64_t(j) - dx)) * 4;
            const std::size_t b = (i * n + j) * 4;
            const std::size_t c =
                (clampi(std::int64_t(i) + dy) * n + clampi(std::int64_t(j) + dx)) * 4;
            for (int ch = 0; ch < 4; ++ch)
                out[b + ch] = w0 * src[a + ch] + w1 * src[b + ch] + w2 * src[c + ch];
        }
    return out;
}

namespace {

constexpr std::size_t M = 1024;

// A drawing of the same form as the product's: a rounded tile with a mark on it.
constexpr std::string_view builtin_logo =
    "<svg xmlns='http://www.w3.org/2000/svg' width='1040' height='1040' viewBox='0 0 1040 1040'>"
    "<rect x='40' y='40' width='960' height='960' rx='220' fill='#3b82f6'/>"
    "<path d='M300 720 L520 300 L740 720 Z' fill='#ffffff'/></svg>";

struct Master {
    std::vector<std::uint8_t> px;          // 1024 x 1024 premultiplied RGBA
    float bx = 0, by = 0, bw = 0, bh = 0;  // the box of pixels with alpha >= 128
    std::vector<bool> row_has_alpha;       // per row: any pixel not fully transparent
};

common::Result<std::unique_ptr<QSvgRenderer>> parse(std::string_view svg_text) {
    auto svg =
        std::make_unique<QSvgRenderer>(QByteArray(svg_text.data(), qsizetype(svg_text.size())));
    if (!svg->isValid()) return common::err("logo.svg: the document does not parse");
    const QSizeF doc =
        svg->viewBoxF().isValid() ? svg->viewBoxF().size() : QSizeF(svg->defaultSize());
    // Written as !(x > 0) so that NaN fails too; icon_render divides by the larger side and relies
    // on a positive size.
    if (!(doc.width() > 0) || !(doc.height() > 0)) return common::err("logo.svg has no size");
    return svg;
}

common::Result<Master> make_master(QSvgRenderer& svg) {
    Master m;
    m.px = LUMARA_TRY(icon_render(svg, M));
    // Rows are scanned side by side: which have any alpha, and where alpha reaches 128.
    struct RowScan {
        bool any = false;
        std::size_t x0 = M, x1 = 0;
    };
    // Each chunk writes only the entries of its own rows, so no lock is needed. row_has_alpha
    // packs its flags as bits that share storage, so it is filled after the parallel part.
    std::vector<RowScan> rows(M);
    common::parallel_for_chunks(M, [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) {
            const std::uint8_t* a = m.px.data() + y * M * 4 + 3;
            RowScan& r = rows[y];
            for (std::size_t x = 0; x < M; ++x) {
                r.any = r.any || a[x * 4] != 0;
                if (a[x * 4] >= 128) r.x0 = std::min(r.x0, x), r.x1 = x + 1;
            }
        }
    });
    m.row_has_alpha.assign(M, false);
    std::size_t x0 = M, y0 = M, x1 = 0, y1 = 0;
    for (std::size_t y = 0; y < M; ++y) {
        m.row_has_alpha[y] = rows[y].any;
        if (rows[y].x0 >= rows[y].x1) continue;
        x0 = std::min(x0, rows[y].x0), x1 = std::max(x1, rows[y].x1);
        y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
    }
    if (x0 >= x1) return common::err("the logo is empty");
    m.bx = float(x0), m.by = float(y0), m.bw = float(x1 - x0), m.bh = float(y1 - y0);
    return m;
}

// Straight ARGB32 from premultiplied 8-bit RGBA values.
void store_straight(QImage& img, std::size_t x, std::size_t y, float r, float g, float b, float a) {
    auto round8 = [](float v) { return std::clamp(std::round(v), 0.0f, 255.0f); };
    const float A = round8(a);
    // Resampling and sharpening can overshoot and lift a colour above its alpha, which
    // premultiplied values must not have; the cap brings it back. Dividing by alpha then restores
    // the straight colour: 64 at alpha 128 becomes 127.5, rounded to 128.
    float c[3] = {std::min(round8(r), A), std::min(round8(g), A), std::min(round8(b), A)};
    if (A < 255)
        for (float& v : c) v = A == 0 ? 0 : std::min(255.0f, std::round(v * 255.0f / A));
    img.setPixel(int(x), int(y), qRgba(int(c[0]), int(c[1]), int(c[2]), int(A)));
}

// The taps of every output as one contiguous run of source indices (a dropped tap inside the
// run weighs 0).
raster::DenseTaps dense_taps(
    const std::vector<std::vector<std::pair<std::int64_t, float>>>& sparse) {
    raster::DenseTaps t;
    for (const auto& taps : sparse) {
        t.offset.push_back(t.weights.size());
        if (taps.empty()) {
            t.first.push_back(0);
            t.count.push_back(0);
            continue;
        }
        // Relies on the taps being in ascending source order, as logo_lanczos3_weights emits them.
        // Taps at 3, 4 and 6 become first 3, count 4, with 0 at source 5.
        const std::size_t lo = std::size_t(taps.front().first), hi = std::size_t(taps.back().first);
        t.first.push_back(lo);
        t.count.push_back(hi - lo + 1);
        const std::size_t base = t.weights.size();
        t.weights.resize(base + hi - lo + 1, 0.0f);
        for (const auto& [k, w] : taps) t.weights[base + std::size_t(k) - lo] = w;
    }
    return t;
}

bool is_tile(const Master& m) {
    // A tile spans at least 921.6 of the 1024 px each way and is opaque at its centre and just
    // inside the middle of each side; the corners are not probed, so they may be rounded. The
    // built-in drawing's 960 of 1040 units come to about 945 px and pass.
    if (m.bw < 0.9f * M || m.bh < 0.9f * M) return false;
    const float cx = m.bx + m.bw / 2, cy = m.by + m.bh / 2;
    const std::pair<float, float> points[] = {{cx, cy},
                                              {m.bx + 0.03f * m.bw, cy},
                                              {m.bx + 0.97f * m.bw, cy},
                                              {cx, m.by + 0.03f * m.bh},
                                              {cx, m.by + 0.97f * m.bh}};
    for (auto [x, y] : points) {
        const std::size_t ix = std::min(M - 1, std::size_t(x)),
                          iy = std::min(M - 1, std::size_t(y));
        if (!(float(m.px[(iy * M + ix) * 4 + 3]) / 255.0f > 0.99f)) return false;
    }
    return true;
}

QImage finish(const Master& m, std::uint32_t n32) {
    const std::size_t n = n32;
    float sx = float(n) / float(M), sy = sx, ox = 0, oy = 0;
    if (is_tile(m)) {
        // Maps the box rather than the canvas onto the icon: with bx = 40, bw = 944 and n = 32,
        // source 40 goes to 0 and source 984 to 32. The axes scale separately, so a box slightly
        // off square still fills the icon.
        sx = float(n) / m.bw, sy = float(n) / m.bh;
        ox = -m.bx * sx, oy = -m.by * sy;
    }
    // A row without any alpha is all zeros (premultiplied) and is skipped.
    std::vector<bool> zero_rows(M);
    for (std::size_t y = 0; y < M; ++y) zero_rows[y] = !m.row_has_alpha[y];
    std::vector<float> v =
        raster::resample_four_channels(m.px, M, M, dense_taps(logo_lanczos3_weights(n, sx, ox)),
                                       dense_taps(logo_lanczos3_weights(n, sy, oy)), zero_rows);
    if (n <= 32) {
        const auto bx = logo_three_tap_filter(n, 0.25f, 0.5f, 0.25f, v, 1, 0);
        const auto blur = logo_three_tap_filter(n, 0.25f, 0.5f, 0.25f, bx, 0, 1);
        const float amount = n < 21 ? 0.6f : 0.4f;
        // Unsharp mask: what the 1-2-1 blur took away is added on top, by 0.6 of the difference
        // below 21 px and 0.4 from there to 32. Results may leave 0..255 until store_straight
        // clamps them.
        for (std::size_t i = 0; i < v.size(); ++i) v[i] += amount * (v[i] - blur[i]);
    }
    QImage img(static_cast<int>(n), static_cast<int>(n), QImage::Format_ARGB32);
    for (std::size_t y = 0; y < n; ++y)
        for (std::size_t x = 0; x < n; ++x) {
            const float* p = &v[(y * n + x) * 4];
            store_straight(img, x, y, p[0], p[1], p[2], p[3]);
        }
    return img;
}

common::Result<QImage> render_direct(QSvgRenderer& svg, std::uint32_t n) {
    const auto raster = LUMARA_TRY(icon_render(svg, n));
    QImage img(static_cast<int>(n), static_cast<int>(n), QImage::Format_ARGB32);
    for (std::size_t y = 0; y < n; ++y)
        for (std::size_t x = 0; x < n; ++x) {
            const std::uint8_t* p = &raster[(y * n + x) * 4];
            store_straight(img, x, y, p[0], p[1], p[2], p[3]);
        }
    return img;
}

}  // namespace

common::Result<QImage> render_logo(std::string_view svg_text, std::uint32_t n) {
    if (n == 0) return common::err("icon size must not be zero");
    auto svg = LUMARA_TRY(parse(svg_text));
    // Enlarging the 1024 px master would only blur it, so larger sizes are drawn from the SVG,
    // without the tile cut: a tile keeps its margin there.
    if (n > M) return render_direct(*svg, n);
    const Master m = LUMARA_TRY(make_master(*svg));
    return finish(m, n);
}

namespace {
std::once_flag logo_once;
std::string& logo_slot() {
    static std::string s;
    return s;
}

// The process's cache: the parsed logo and its master made at most once, one image per size.
struct Cache {
    // Set before parsing and never cleared, so a document that fails to parse is not tried again.
    bool prepared = false;
    common::Result<std::unique_ptr<QSvgRenderer>> tree = common::err("not prepared");
    std::optional<common::Result<Master>> master;
    std::map<std::uint32_t, std::shared_ptr<const QImage>> images;
};
Cache& cache() {
    static Cache c;
    return c;
}
}  // namespace

void set_logo_svg(std::string_view svg_text) {
    std::call_once(logo_once, [&] { logo_slot() = std::string(svg_text); });
}
std::string_view logo_svg() {
    return logo_slot().empty() ? builtin_logo : std::string_view(logo_slot());
}

std::uint32_t logo_pixel_size(float size, double scale) {
    const double px = std::round(double(size) * scale);
    // Negated so that NaN, zero and negative sizes all give 1. Otherwise 28 at scale 1.25 gives
    // 35, and the upper limit is applied before the cast could overflow.
    if (!(px >= 1)) return 1;
    return px >= double(max_icon_size) ? max_icon_size : std::uint32_t(px);
}

std::shared_ptr<const QImage> logo_image(float size, double scale) {
    const std::uint32_t n = logo_pixel_size(size, scale);
    Cache& c = cache();
    if (auto it = c.images.find(n); it != c.images.end()) return it->second;
    if (!c.prepared) {
        c.prepared = true;
        c.tree = parse(logo_svg());
        if (!c.tree.ok()) common::log_warn("ui::logo", "brand logo: " + c.tree.error());
    }
    std::shared_ptr<const QImage> out;
    if (c.tree.ok()) {
        common::Result<QImage> img = common::err("");
        if (n > M) {
            img = render_direct(**c.tree, n);
        } else {
            if (!c.master) c.master = make_master(**c.tree);
            if (c.master->ok())
                img = finish(**c.master, n);
            else
                img = common::err(c.master->error());
        }
        if (img.ok())
            out = std::make_shared<const QImage>(std::move(*img));
        else
            common::log_warn("ui::logo",
                             "brand logo at " + std::to_string(n) + " px: " + img.error());
    }
    // Stored even when null, so a failed size costs one attempt and one log line.
    c.images.emplace(n, out);
    return out;
}

BrandLogo::BrandLogo(float size, QWidget* parent) : QWidget(parent), size_(size) {
    setObjectName(QStringLiteral("brand-logo"));
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize BrandLogo::sizeHint() const {
    const int s = int(std::ceil(size_));
    return QSize(s, s);
}

void BrandLogo::paintEvent(QPaintEvent*) {
    // Read at each paint, so a move to a screen of another scale picks an image of the matching
    // size.
    const double scale = devicePixelRatioF();
    const auto img = logo_image(size_, scale);
    if (!img) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, size_, size_), *img);
}

}  // namespace ui::logo
