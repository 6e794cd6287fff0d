#pragma once
// The editor's paths in their working forms: the pen path being clicked, the subpaths the point
// tools reshape, and the stored forms (SVG text in the document's extra record).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "canvas/path_fit/path_fit.h"
#include "corvel_app/ops/refusal.h"
#include "raster/document.h"
#include "records/doc_extra.h"

namespace corvel_app::editor {

using canvas::path_fit::PathAnchor;
using canvas::path_fit::PathAnchorRef;
using canvas::path_fit::Subpath;
using raster::PathElement;
using raster::PointF;

// One point of the pen path: the handle is the outgoing control point, mirrored through the
// position for the incoming one.
struct PenPoint {
    bool has_handle = false;
    PointF handle;
    PointF position;
    friend bool operator==(const PenPoint&, const PenPoint&) = default;
};

enum class PathEditKind : std::uint8_t { anchor = 0, in_handle = 1, out_handle = 2, segment = 3 };

// A path drag from its press: what it grabbed, the subpaths as they were and as they are now.
struct PathEdit {
    PathEditKind kind = PathEditKind::anchor;
    std::size_t subpath = 0, point = 0;
    std::vector<Subpath> at_press, current;
    PointF press;
    bool alt = false;
};

std::vector<PathElement> path_to_bezpath(std::span<const PenPoint> points, bool closed);

// "Path N" with the first N from 1 whose name no saved path has.
std::string next_path_name(const std::vector<records::SavedPath>& paths);

// The saved path at `index` (with use_index) or the work path; none when absent, unreadable
// or without elements.
std::optional<std::vector<PathElement>> document_path_by_index(const raster::Document& doc,
                                                               bool use_index, std::uint64_t index);

// The extra record a path edit rewrites: the document's, or an empty one when it has none. A
// record that is there but does not read is refused rather than replaced, so that what it holds
// survives.
ops::EditResult<records::DocExtra> editable_doc_extra(const raster::Document& doc);

// Splits the segment at t (0..1); the new point goes after the segment's first point (after
// the last for the closing segment). Its index, or none for a segment that does not exist.
std::optional<std::size_t> split_path_segment(Subpath& subpath, std::size_t segment, double t);

// A point with handles loses them; one without gets handles along its neighbours' direction.
void toggle_smooth_point(Subpath& subpath, std::size_t index);

// The subpaths of a drag moved by `to` - press from those at the press.
std::vector<Subpath> dragged_subpaths(const PathEdit& edit, PointF to);

// Whether two subpath lists differ in anything (counts, closed flags, points, handles).
bool subpaths_differ(const std::vector<Subpath>& a, const std::vector<Subpath>& b);

}  // namespace corvel_app::editor
