// Line slots in regions, shapes and around exclusions, and the two line breakers on hand-made
// item lists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "text_engine/breaking.h"
#include "text_engine/itemise.h"
#include "text_engine/slots.h"

namespace breaking_test {

using namespace text_engine;

namespace {

ColumnRegion rect_region(float x0, float x1, float top, float bottom) {
    ColumnRegion r;
    r.x0 = x0;
    r.x1 = x1;
    r.top = top;
    r.bottom = bottom;
    return r;
}

Path polygon(std::initializer_list<std::pair<double, double>> pts, bool close = true) {
    Path p;
    bool first = true;
    for (auto [x, y] : pts) {
        p.push_back(PathElement{first ? PathElement::Move : PathElement::Line, x, y});
        first = false;
    }
    if (close) p.push_back(PathElement{PathElement::Close});
    return p;
}

Path circle(double cx, double cy, double r) {
    const double k = 0.5522847498 * r;
    Path p;
    p.push_back({PathElement::Move, cx + r, cy});
    p.push_back({PathElement::Cubic, cx, cy + r, cx + r, cy + k, cx + k, cy + r});
    p.push_back({PathElement::Cubic, cx - r, cy, cx - k, cy + r, cx - r, cy + k});
    p.push_back({PathElement::Cubic, cx, cy - r, cx - r, cy - k, cx - k, cy - r});
    p.push_back({PathElement::Cubic, cx + r, cy, cx + k, cy - r, cx + r, cy - k});
    p.push_back({PathElement::Close});
    return p;
}

struct Finder {
    std::vector<ColumnRegion> regions;
    LineSlotFinder f;
    Finder(std::vector<ColumnRegion> rs, LineMetrics m = {8, 2, 12}) : regions(std::move(rs)) {
        f.regions = &regions;
        f.region_count = regions.size();
        f.default_metrics = m;
        f.min_width = 1;
    }
};

BreakItem box(std::uint64_t s, std::uint64_t e, float w) {
    return {s, e, w, BreakItem::Box, 0, 0, 0};
}
BreakItem glue(std::uint64_t s, std::uint64_t e, float w, float st, float sh) {
    return {s, e, w, BreakItem::Glue, 0, st, sh};
}
BreakItem penalty(std::uint64_t at, float w, float v, bool flagged) {
    return {at, at, w, BreakItem::Penalty, std::uint8_t(flagged), v, 0};
}
BreakItem tab(std::uint64_t at) {
    return {at, at + 1, 0, BreakItem::TabBox, 0, 0, 0};
}
void finish(std::vector<BreakItem>& items, std::uint64_t at) {
    items.push_back(glue(at, at, 0, 1000000, 0));
    items.push_back(penalty(at, 0, -10000, false));
}

// Words of the given widths separated by spaces of width 5 (stretch 2, shrink 1).
std::vector<BreakItem> words(const std::vector<float>& widths) {
    std::vector<BreakItem> items;
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        items.push_back(box(at, at + 4, widths[i]));
        at += 4;
        if (i + 1 < widths.size()) {
            items.push_back(glue(at, at + 1, 5, 2, 1));
            at += 1;
        }
    }
    finish(items, at);
    return items;
}

std::vector<LineBreak> run(const std::vector<BreakItem>& items, float width, Paragraph p = {},
                           bool first_fit = false, const ShapedParagraph* sp = nullptr) {
    Finder fd({rect_region(0, width, 0, std::numeric_limits<float>::infinity())});
    BreakRequest req{&items, &p, first_fit, 0, 0, sp};
    return break_lines(req, fd.f);
}

}  // namespace

TEST(LineSlots, RectangleGivesFullWidthLines) {
    Finder fd({rect_region(10, 110, 5, 100)});
    for (std::uint64_t n = 0; n < 3; ++n) {
        const LineSlot s = line_slot(fd.f, n);
        ASSERT_TRUE(s.found);
        EXPECT_EQ(s.x_start, 10);
        EXPECT_EQ(s.x_end, 110);
        EXPECT_FLOAT_EQ(s.baseline, 5 + 8 + 12 * float(n));
    }
    // Line 7 (baseline 97, bottom 99) still fits; line 8 would end below the bottom: not
    // found, and nor is any later line.
    EXPECT_TRUE(line_slot(fd.f, 7).found);
    EXPECT_FALSE(line_slot(fd.f, 8).found);
    EXPECT_FALSE(line_slot(fd.f, 10).found);
}

TEST(LineSlots, RegionBreakHintAndColumns) {
    Finder fd({rect_region(0, 50, 0, 100), rect_region(60, 110, 0, 100)});
    fd.f.region_break = 2;
    EXPECT_EQ(line_slot(fd.f, 1).region, 0u);
    const LineSlot s = line_slot(fd.f, 2);
    EXPECT_EQ(s.region, 1u);
    EXPECT_FLOAT_EQ(s.baseline, 8);
    EXPECT_EQ(s.x_start, 60);
}

TEST(LineSlots, TriangleAndExclusion) {
    // A triangle with its apex up: higher lines are narrower.
    ColumnRegion tri = rect_region(0, 200, 0, 200);
    tri.frame_polygon = std::make_shared<const Polygon>(
        flatten_to_edges(polygon({{100, 0}, {200, 200}, {0, 200}})));
    Finder fd({tri});
    float prev = 0;
    for (std::uint64_t n = 0; n < 10; ++n) {
        const LineSlot s = line_slot(fd.f, n);
        ASSERT_TRUE(s.found);
        const float w = s.x_end - s.x_start;
        EXPECT_GT(w, prev);
        // The band's narrowest sample is its top: the interval is the one at top + 0.01.
        const double top = s.baseline - 8 + 0.01;
        EXPECT_NEAR(w, top, 0.02);
        prev = w;
    }
    // An exclusion square in the middle of a wide column leaves two equal sides: the right one
    // wins.
    ColumnRegion col = rect_region(0, 300, 0, 300);
    col.exclusions = std::make_shared<const std::vector<Polygon>>(std::vector<Polygon>{
        flatten_to_edges(polygon({{120, 20}, {180, 20}, {180, 80}, {120, 80}}))});
    Finder fe({col});
    fe.f.min_width = 50;
    bool hit = false;
    for (std::uint64_t n = 0; n < 12; ++n) {
        const LineSlot s = line_slot(fe.f, n);
        ASSERT_TRUE(s.found);
        if (s.baseline - 8 < 80 && s.baseline + 2 > 20) {
            hit = true;
            EXPECT_EQ(s.x_start, 180) << "right side";
            EXPECT_EQ(s.x_end, 300);
        } else {
            EXPECT_EQ(s.x_start, 0);
        }
    }
    EXPECT_TRUE(hit);
    // A circle left of the middle: the wider right side holds the line, clear of the ink.
    ColumnRegion off = rect_region(0, 300, 0, 300);
    off.exclusions = std::make_shared<const std::vector<Polygon>>(
        std::vector<Polygon>{flatten_to_edges(circle(100, 50, 30))});
    Finder fc({off});
    const LineSlot s = line_slot(fc.f, 4);  // baseline 56, band 48..58 through the centre
    EXPECT_NEAR(s.x_start, 130, 0.3);
    EXPECT_EQ(s.x_end, 300);
}

TEST(LineSlots, GridAndDegenerateHeights) {
    ColumnRegion r = rect_region(0, 100, 0, 1000);
    r.baseline_grid = BaselineGrid{3, 10};
    Finder fd({r}, LineMetrics{9, 2, 12});
    fd.f.snap_to_grid = 1;
    fd.f.start = FlowCursor{1, 5, 0};  // continuing: 5 + 12 = 17 snaps to 23
    EXPECT_FLOAT_EQ(line_slot(fd.f, 0).baseline, 23);
    Finder fg({r}, LineMetrics{9, 2, 12});
    fg.f.snap_to_grid = 1;
    fg.f.start = FlowCursor{1, 1.0005f, 0};  // 13.0005 stays on 13
    EXPECT_NEAR(line_slot(fg.f, 0).baseline, 13, 1e-3);
    // A grid step below 1 is ignored; a line height of 0 still makes progress.
    ColumnRegion fine = rect_region(0, 100, 0, 1000);
    fine.baseline_grid = BaselineGrid{0, 0.5f};
    Finder fz({fine}, LineMetrics{0, 0, 0});
    fz.f.snap_to_grid = 1;
    EXPECT_TRUE(line_slot(fz.f, 3).found);
    EXPECT_FLOAT_EQ(line_slot(fz.f, 0).baseline, 0);
}

TEST(Polygons, FlattenClosesEverySubpath) {
    // A path without a final close, whose first element is a line-to from (0, 0).
    Path p;
    p.push_back({PathElement::Line, 10, 0});
    p.push_back({PathElement::Line, 10, 10});
    const Polygon e = flatten_to_edges(p);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].x0, 0);
    EXPECT_EQ(e[2].x1, 0);
    EXPECT_EQ(e[2].y1, 0);
    // A flattened circle stays within the tolerance of the true circle.
    for (const PolygonEdge& s : flatten_to_edges(circle(0, 0, 100))) {
        const double mx = (s.x0 + s.x1) / 2, my = (s.y0 + s.y1) / 2;
        EXPECT_LE(100 - std::hypot(mx, my), 0.25 + 1e-6);
        EXPECT_NEAR(std::hypot(s.x0, s.y0), 100, 0.1);
    }
    const auto iv =
        scanline_intervals(flatten_to_edges(polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}})), 5);
    ASSERT_EQ(iv.size(), 1u);
    EXPECT_EQ(iv[0], std::make_pair(0.0, 10.0));
    EXPECT_TRUE(
        scanline_intervals(flatten_to_edges(polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}})), 10)
            .empty());
}

TEST(OptimalBreaker, RatiosAndEmergency) {
    EXPECT_TRUE(run({}, 100).empty());
    EXPECT_TRUE(run({penalty(0, 0, 5, false)}, 100).empty());
    // Two lines with glue to spare: positive ratios, the last line ends at the forced break.
    const auto ls = run(words({30, 30, 30, 30}), 70);
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_EQ(ls[0].end, 9u);
    EXPECT_EQ(ls[0].next_start, 10u);
    EXPECT_FLOAT_EQ(ls[0].ratio, (70.0f - 65) / 2);
    EXPECT_TRUE(ls[1].forced);
    // A line that fits within 0.001 has ratio 0.
    const auto exact = run(words({30, 30, 30, 30}), 65.0005f);
    EXPECT_EQ(exact[0].ratio, 0);
    // No glue and too short: ratio 10000, refused until the emergency pass, then stored as 0.
    std::vector<BreakItem> lone = {box(0, 4, 50), penalty(4, 0, -10000, false)};
    const auto l = run(lone, 100);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].ratio, 0);
    // A word wider than the line: an overfull line with ratio -1.
    const auto over = run(words({150, 20}), 100);
    ASSERT_GE(over.size(), 1u);
    EXPECT_FLOAT_EQ(over[0].ratio, -1);
}

TEST(OptimalBreaker, HyphensOnlyWhenNeeded) {
    // "aaaa bbbb cccc-cccc": the first pass ignores the hyphen point and sets well without it.
    auto items_with = [](float stretch) {
        std::vector<BreakItem> items = {
            box(0, 4, 40),   glue(4, 5, 5, stretch, 2), box(5, 9, 40),  glue(9, 10, 5, stretch, 2),
            box(10, 14, 40), penalty(14, 4, 50, true),  box(14, 18, 40)};
        finish(items, 18);
        return items;
    };
    const auto ls = run(items_with(30), 95);
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_FALSE(ls[0].hyphenated);
    EXPECT_EQ(ls[0].end, 9u);
    // With stiff spaces only the hyphen makes the first line fit (ratio 0 at width 134).
    const auto h = run(items_with(0.2f), 134);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_TRUE(h[0].hyphenated);
    EXPECT_EQ(h[0].end, 14u);
    EXPECT_EQ(h[0].ratio, 0);
    // The line start after a hyphen point is the point itself.
    EXPECT_EQ(h[1].start, 14u);
}

TEST(FirstFitBreaker, ForcedBreakAfterEarlierFeasibleBreak) {
    std::vector<BreakItem> items = {box(0, 4, 40), glue(4, 5, 5, 0, 0), box(5, 9, 80)};
    finish(items, 9);
    const auto ls = run(items, 100, {}, true);
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_EQ(ls[0].end, 4u);
    EXPECT_EQ(ls[1].start, 5u);
    EXPECT_TRUE(ls[1].forced);
}

TEST(FirstFitBreaker, TabStops) {
    // Tabs are measured through the caret table of a shaped paragraph.
    ShapedParagraph sp;
    sp.text = "ab\tcd.ef";
    sp.caret_advances = {0, 20, 40, 40, 50, 60, 70, 80, 90};
    auto place = [&](std::vector<TabStop> stops, float before, float after,
                     float default_width = 36) {
        Paragraph p;
        p.tab_stops = std::move(stops);
        p.default_tab_width = default_width;
        // A final glue of stretch 1 makes the line's ratio tell where its content ended.
        std::vector<BreakItem> items = {box(0, 2, before), tab(2), box(3, 8, after),
                                        glue(8, 8, 0, 1, 0), penalty(8, 0, -10000, false)};
        const auto ls = run(items, 1000, p, true, &sp);
        EXPECT_EQ(ls.size(), 1u);
        return ls.empty() ? -1.0f : 1000 - ls[0].ratio;
    };
    auto stop = [](float pos, TabAlignment::Kind k, char32_t ch = 0) {
        return TabStop{std::nullopt, TabAlignment{k, ch}, pos};
    };
    EXPECT_NEAR(place({stop(100, TabAlignment::Right)}, 40, 30), 100, 0.01);
    EXPECT_NEAR(place({stop(200, TabAlignment::Centre)}, 40, 40), 220, 0.01);
    EXPECT_NEAR(place({}, 36, 10), 72 + 10, 0.01);
    EXPECT_NEAR(place({}, 35.99f, 10), 36 + 10, 0.01);
    // A character stop on the full stop: "cd" (20 wide) stands before it, so the text ends at
    // 200 - 20 + 50.
    EXPECT_NEAR(place({stop(200, TabAlignment::Char, U'.')}, 40, 50), 230, 0.01);
    // Past the last stop, default stops continue from it.
    EXPECT_NEAR(place({stop(100, TabAlignment::Left)}, 110, 0), 144, 0.01);
}

}  // namespace breaking_test
