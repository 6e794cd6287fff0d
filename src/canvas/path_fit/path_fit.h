#pragma once
// Paths as the path tools edit them (subpaths of anchors with optional handles) and as they are
// drawn and stored (curve path elements), and the point operations that need geometry.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "raster/document.h"

namespace canvas::path_fit {

using raster::PathElement;
using raster::PointF;

// Plain vector arithmetic on points, for the path tools and the fitting alike.
inline PointF add(PointF a, PointF b) {
    return {a.x + b.x, a.y + b.y};
}
inline PointF sub(PointF a, PointF b) {
    return {a.x - b.x, a.y - b.y};
}
inline PointF scale(PointF a, double k) {
    return {a.x * k, a.y * k};
}
inline double dot(PointF a, PointF b) {
    return a.x * b.x + a.y * b.y;
}

struct PathAnchor {
    std::optional<PointF> in_handle;   // control point of the segment arriving here
    std::optional<PointF> out_handle;  // control point of the segment leaving here
    PointF point;
    friend bool operator==(const PathAnchor&, const PathAnchor&) = default;
};

struct Subpath {
    std::vector<PathAnchor> anchors;
    bool closed = false;
    friend bool operator==(const Subpath&, const Subpath&) = default;
};

struct PathAnchorRef {
    std::uint64_t subpath = 0;
    std::uint64_t anchor = 0;
    friend auto operator<=>(const PathAnchorRef&, const PathAnchorRef&) = default;
};

struct NearestOnPath {
    bool found = false;
    PointF point;
    std::uint64_t subpath = 0;
    std::uint64_t segment = 0;  // index of the segment's first anchor
    double t = 0;
    double distance = 0;
};

// One segment of a subpath: straight when neither end has a handle towards the other.
struct Segment {
    bool straight = true;
    PointF p0, c1, c2, p3;  // c1 and c2 only for a curved segment
};
// Segment k of the subpath (from anchor k to anchor k + 1, or back to 0 when closed).
Segment segment_of(const Subpath& s, std::size_t k);
std::size_t segment_count(const Subpath& s);

std::vector<Subpath> path_elements_to_subpaths(std::span<const PathElement> elements);
std::vector<PathElement> subpaths_to_bezpath(std::span<const Subpath> subpaths);

// Removes the referenced anchors; the segment that replaces each is refitted to keep the
// course of the two it replaces. Missing references, and subpaths left with 2 anchors, are
// skipped.
std::vector<PathElement> delete_path_anchors(std::span<const PathElement> elements,
                                             std::span<const PathAnchorRef> refs);

NearestOnPath nearest_point_on_path(std::span<const PathElement> elements, PointF p);

// The one cubic (control points c1, c2) from the start to the end of `source` whose sampled
// distance from it stays within `accuracy`, or nothing when none does.
struct CubicFit {
    PointF c1, c2;
    double squared_error = 0;
};
std::optional<CubicFit> fit_single_cubic(std::span<const PathElement> source, double accuracy);

}  // namespace canvas::path_fit
