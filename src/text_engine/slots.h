#pragma once
// Column regions, polygons and the line slots that tell where each line of a paragraph goes.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "text_engine/records.h"

namespace text_engine {

struct PolygonEdge {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
using Polygon = std::vector<PolygonEdge>;

// The polygons are shared by all columns of a frame (computed once per layout call).
struct ColumnRegion {
    std::shared_ptr<const std::vector<Polygon>> exclusions;
    std::shared_ptr<const Polygon> frame_polygon;  // none for a rectangular frame
    std::uint64_t frame_index = 0;
    std::uint64_t column_index = 0;
    std::optional<BaselineGrid> baseline_grid;
    float x0 = 0, x1 = 0;
    float top = 0, bottom = 0;
};

struct LineMetrics {
    float ascent = 0, descent = 0, line_height = 0;
};

struct FlowCursor {
    std::uint32_t started = 0;
    float last_baseline = 0;
    std::uint64_t region = 0;
};

using RegionBreakHint = std::optional<std::uint64_t>;

struct LineSlot {
    bool found = false;
    std::uint64_t region = 0;
    float x_start = 0, x_end = 0;
    float baseline = 0;
};

struct LineSlotFinder {
    RegionBreakHint region_break;
    std::vector<LineMetrics> line_metrics;
    LineMetrics default_metrics;
    std::vector<LineSlot> slots;
    std::vector<FlowCursor> cursors;
    FlowCursor start;
    const std::vector<ColumnRegion>* regions = nullptr;
    std::uint64_t region_count = 0;
    float space_before = 0;
    float min_width = 1;
    std::uint8_t snap_to_grid = 0;
};

LineSlot line_slot(LineSlotFinder& finder, std::uint64_t n);
std::vector<std::pair<double, double>> scanline_intervals(const Polygon& edges, double y);
Polygon flatten_to_edges(const Path& path);

}  // namespace text_engine
