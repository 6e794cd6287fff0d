/*
 * Chooses where a paragraph's lines end, given a list of boxes, glue, penalties and tab boxes.
 * Normally it searches for the cheapest set of breaks over the whole paragraph, in up to three
 * passes that grow more lenient. On request, or when those passes find nothing, it fills one line
 * after another instead. Both ways take line widths and permitted breaks from Context and yield
 * pairs of break item and ratio, which `assemble` turns into text ranges.
 */
#include "text_engine/breaking.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "common/utf8.h"
#include "text_engine/itemise.h"
#include "text_engine/unicode.h"

namespace text_engine {

namespace {

using Items = std::vector<BreakItem>;

bool forcing(const BreakItem& it) {
    return it.kind == BreakItem::Penalty && it.value <= -10000;
}
// The width is that of the hyphen to be added. A flagged penalty without width adds no hyphen and
// does not count here.
bool is_hyphen_break(const BreakItem& it) {
    return it.kind == BreakItem::Penalty && it.flagged == 1 && it.width > 0;
}

// Maps a float to an integer that sorts the same way; negative values have their other bits
// flipped because their patterns grow with magnitude. Unlike `<` on floats this stays a valid sort
// order when a NaN occurs.
std::int32_t total_order_key(float v) {
    std::int32_t i;
    std::memcpy(&i, &v, sizeof i);
    return i < 0 ? i ^ std::numeric_limits<std::int32_t>::max() : i;
}

struct Context {
    const BreakRequest& req;
    LineSlotFinder& finder;
    const Items& items;

    // Must subtract the same indents and drop cap width as set_geometry in the line assembler, or
    // the ratios would not fit the width the line is set in. If no slot is found the line counts
    // as a million wide, so the remaining text fits.
    float available(std::uint64_t n) {
        const LineSlot s = line_slot(finder, n);
        float w = s.found ? s.x_end - s.x_start : 1000000.0f;
        const Paragraph& p = *req.paragraph;
        w -= p.indent_left + p.indent_right;
        if (n == 0) w -= p.indent_first;
        if (n < req.drop_cap_lines) w -= req.drop_cap_width;
        return std::max(w, 1.0f);
    }

    bool legal(std::size_t b, bool hyphens) const {
        const BreakItem& it = items[b];
        if (it.kind == BreakItem::Penalty) {
            if (it.value >= 10000) return false;
            if (!hyphens && it.value > -10000 && it.flagged && it.width > 0) return false;
            return true;
        }
        // Glue allows a break only right after a box, so several spaces in a row offer one break
        // and not many. Just before a forced break it offers none, as the forced one ends the line
        // anyway.
        if (it.kind == BreakItem::Glue) {
            if (b == 0) return false;
            const auto pk = items[b - 1].kind;
            if (pk != BreakItem::Box && pk != BreakItem::TabBox) return false;
            if (b + 1 < items.size() && forcing(items[b + 1])) return false;
            return true;
        }
        return false;
    }

    // Leading penalties that force nothing are skipped. A forcing one is kept, so that a paragraph
    // beginning with a forced break still gets its empty first line.
    std::size_t first_item() const {
        std::size_t f = 0;
        while (f < items.size() && items[f].kind == BreakItem::Penalty && items[f].value > -10000)
            ++f;
        return f;
    }
    // Drops the spaces and ordinary penalties after a break, so the next line begins with content.
    // It stops at a forcing penalty, which is why two forced breaks in a row give an empty line.
    std::size_t next_first(std::size_t b) const {
        std::size_t k = b + 1;
        while (k < items.size() && items[k].kind != BreakItem::Box &&
               items[k].kind != BreakItem::TabBox && !forcing(items[k]))
            ++k;
        return k;
    }
};

// W is the natural width, L the available one, Y the stretch and Z the shrink. 90 in 100 with a
// stretch of 20 gives 0.5; 104 in 100 with a shrink of 8 gives -0.5. Results of 10000 and -10000
// mark lines that cannot stretch or shrink at all, and a stretch of a million or more counts as a
// perfect fill.
float ratio_of(float W, float L, float Y, float Z) {
    if (std::fabs(W - L) < 0.001f) return 0;
    if (W < L) {
        if (Y >= 1000000) return 0;
        if (Y <= 0) return 10000;
        return (L - W) / Y;
    }
    if (Z <= 0) return -10000;
    return (L - W) / Z;
}

std::vector<LineBreak> assemble(const Context& c,
                                const std::vector<std::pair<std::size_t, float>>& pairs) {
    std::vector<LineBreak> out;
    const Items& items = c.items;
    std::size_t f = c.first_item();
    for (const auto& [b, r] : pairs) {
        LineBreak lb;
        lb.start = f < items.size() ? items[f].start : items[b].start;
        // Walks back over the spaces before the break so that they stay outside the line. With a
        // box 0 to 5, glue 5 to 6 and a break at the penalty after them, the line ends at 5.
        std::size_t j = b;
        while (j > f &&
               (items[j - 1].kind == BreakItem::Glue || items[j - 1].kind == BreakItem::Penalty))
            --j;
        lb.end = std::max(items[j].start, lb.start);
        const std::size_t nf = c.next_first(b);
        lb.next_start = nf < items.size() ? items[nf].start : items[b].end;
        // The markers for lines that cannot adjust are no usable ratios, so such lines are set
        // with plain spacing.
        lb.ratio = (std::fabs(r) < 10000) ? r : 0;
        if (std::isnan(lb.ratio)) lb.ratio = 0;
        lb.hyphenated = is_hyphen_break(items[b]);
        lb.forced = forcing(items[b]);
        out.push_back(lb);
        f = nf;
    }
    return out;
}

// One way to end a line at `break_item`, with the total cost up to there. `previous` is an index
// and not a pointer, because the node list grows during the search. The start node has no
// predecessor and counts as normally spaced.
struct Node {
    bool has_previous = false;
    std::size_t previous = 0;
    std::size_t break_item = 0;
    std::size_t next_first_item = 0;
    std::uint64_t line = 0;
    int fitness = 1;
    float total = 0;
    float ratio = 0;
    std::uint32_t hyphen_run = 0;
    bool overfull_seen = false;
};

// Goes through the permitted breaks in order and tries to end a line there from each active node.
// Returns none if no chain of lines within the tolerance reaches the last item.
std::optional<std::vector<LineBreak>> optimal_pass(Context& c, float tolerance, bool hyphens,
                                                   bool emergency) {
    const Items& items = c.items;
    const std::size_t count = items.size();
    // Running sums give the measure of a stretch of items by one subtraction: widths 30, 5 and 20
    // give 0, 30, 35, 55, so the items 1 and 2 measure 55 - 30 = 25.
    std::vector<double> W(count + 1, 0), Y(count + 1, 0), Z(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        W[i + 1] = W[i] + (items[i].kind != BreakItem::Penalty ? items[i].width : 0.0f);
        Y[i + 1] = Y[i] + (items[i].kind == BreakItem::Glue ? items[i].value : 0.0f);
        Z[i + 1] = Z[i] + (items[i].kind == BreakItem::Glue ? items[i].shrink : 0.0f);
    }
    std::vector<Node> nodes;
    Node start;
    start.next_first_item = c.first_item();
    nodes.push_back(start);
    std::vector<std::size_t> active{0};
    const std::uint32_t max_hyphens = c.req.paragraph->hyphenate_max_lines;
    for (std::size_t b = 0; b < count; ++b) {
        if (!c.legal(b, hyphens)) continue;
        const BreakItem& bi = items[b];
        struct Cand {
            bool set = false;
            std::size_t node = 0;
            float total = 0, ratio = 0;
        } slots[4];
        std::vector<std::size_t> next_active;
        for (std::size_t ai : active) {
            const Node a = nodes[ai];
            // The line from this node begins behind b, so it cannot end here but may end later.
            if (a.next_first_item > b) {
                next_active.push_back(ai);
                continue;
            }
            // The penalty's width, the hyphen, counts only when the line ends at it; the sums
            // leave it out.
            const float w = float(W[b] - W[a.next_first_item]) +
                            (bi.kind == BreakItem::Penalty ? bi.width : 0.0f);
            const float y = float(Y[b] - Y[a.next_first_item]);
            const float z = float(Z[b] - Z[a.next_first_item]);
            const float L = c.available(a.line);
            const float r = ratio_of(w, L, y, z);
            // A node stays active while its line can still be shrunk to fit. At a forced break it
            // is dropped, since no line may run across one.
            if (r >= -1) {
                if (!forcing(bi)) next_active.push_back(ai);
            } else if (emergency && !forcing(bi)) {
                // A node ends at most one overfull line, at the first break where its line
                // overflows; otherwise the cheapest answer would pile the rest of the paragraph
                // onto one overfull line whenever every other line would overflow too.
                if (nodes[ai].overfull_seen) continue;
                nodes[ai].overfull_seen = true;
                next_active.push_back(ai);
            }
            const bool flagged = bi.kind == BreakItem::Penalty && bi.flagged;
            // A limit of 0 means any number of hyphenated lines in a row; the emergency pass
            // ignores the limit.
            if (flagged && !emergency && max_hyphens > 0 && a.hyphen_run >= max_hyphens) continue;
            float d;
            if (r >= -1) {
                // The pass tolerances are badness limits (100 |r|^3), as in total-fit breaking;
                // read as limits on the ratio they would admit spaces stretched a hundredfold.
                const float bad =
                    std::fabs(r) >= 10000
                        ? 10000.0f
                        : std::min(100.0f * std::fabs(r) * std::fabs(r) * std::fabs(r), 10000.0f);
                if (!emergency && bad > tolerance) continue;
                // The constant is 10010 squared, the same as the formula below at the highest
                // badness.
                if (std::fabs(r) >= 10000)
                    d = 1.002001e8f;
                else
                    d = (bad + 10) * (bad + 10);
            } else {
                if (!emergency) continue;
                // One overfull line costs more than any single line that fits, and the cost grows
                // with the overflow, so small overflows are preferred.
                d = 1000000000.0f + 10000.0f * (w - L);
            }
            const float p = bi.kind == BreakItem::Penalty ? bi.value : 0.0f;
            if (p >= 0)
                d += p * p;
            else if (p > -10000)
                d -= p * p;
            // Discourages hyphens at the ends of two lines in a row.
            if (a.has_previous && is_hyphen_break(items[a.break_item]) && flagged) d += 3000;
            // Classes run from tight to very loose. Neighbouring lines more than one class apart,
            // such as ratios -0.7 and 0.8, cost 100 more.
            const int cls = r < -0.5f ? 0 : r <= 0.5f ? 1 : r <= 1 ? 2 : 3;
            if (std::abs(cls - a.fitness) > 1) d += 100;
            const float T = a.total + d;
            // The best way is kept per class, not overall, because the class affects the cost of
            // the next line. On a tie the earlier one stays.
            if (!slots[cls].set || slots[cls].total > T) slots[cls] = {true, ai, T, r};
        }
        for (int cls = 0; cls < 4; ++cls) {
            if (!slots[cls].set) continue;
            Node n;
            n.has_previous = true;
            n.previous = slots[cls].node;
            n.break_item = b;
            n.next_first_item = c.next_first(b);
            n.line = nodes[slots[cls].node].line + 1;
            n.fitness = cls;
            n.total = slots[cls].total;
            // An overfull line shrinks its spaces to their minimum and no further.
            n.ratio = std::max(slots[cls].ratio, -1.0f);
            n.hyphen_run = is_hyphen_break(bi) ? nodes[slots[cls].node].hyphen_run + 1 : 0;
            nodes.push_back(n);
            next_active.push_back(nodes.size() - 1);
        }
        // Bounds the work for each break by keeping the 256 cheapest nodes.
        if (next_active.size() > 256) {
            std::stable_sort(
                next_active.begin(), next_active.end(), [&](std::size_t x, std::size_t y) {
                    return total_order_key(nodes[x].total) < total_order_key(nodes[y].total);
                });
            next_active.resize(256);
        }
        active = std::move(next_active);
    }
    std::optional<std::size_t> best;
    for (std::size_t ai : active) {
        const Node& n = nodes[ai];
        // Only a chain that ends at the last item covers the whole paragraph.
        if (!n.has_previous || n.break_item != count - 1) continue;
        if (!best || n.total < nodes[*best].total) best = ai;
    }
    if (!best) return std::nullopt;
    std::vector<std::pair<std::size_t, float>> pairs;
    for (std::size_t i = *best; nodes[i].has_previous; i = nodes[i].previous)
        pairs.emplace_back(nodes[i].break_item, nodes[i].ratio);
    std::reverse(pairs.begin(), pairs.end());
    return assemble(c, pairs);
}

struct TabTarget {
    TabAlignment alignment;
    float target = 0;
};
using NextTab = std::function<TabTarget(float)>;
using CharOffset = std::function<std::optional<float>(std::uint64_t, std::uint64_t, char32_t)>;

// Tracks the pen through tabs, which the running sums of optimal_pass cannot do because a tab's
// width depends on where it starts. `cand` is the last break that still fitted.
std::vector<LineBreak> first_fit(Context& c, const NextTab& next_tab,
                                 const CharOffset& char_offset) {
    const Items& items = c.items;
    const std::size_t count = items.size();
    std::size_t f = c.first_item();
    std::vector<std::pair<std::size_t, float>> pairs;
    std::uint64_t line = 0;
    while (f < count) {
        const float L = c.available(line);
        float x = 0, Y = 0, Z = 0;
        std::optional<std::pair<std::size_t, float>> cand;
        std::optional<std::pair<std::size_t, float>> end;
        bool tab = false, found_char = false;
        TabTarget tt;
        float origin = 0, w = 0, char_dist = 0;
        for (std::size_t k = f; k < count; ++k) {
            const BreakItem& it = items[k];
            if (c.legal(k, true)) {
                const float W = x + (it.kind == BreakItem::Penalty ? it.width : 0.0f);
                const float r = ratio_of(W, L, Y, Z);
                if (forcing(it)) {
                    // If the text before a forced break is already too long, the line ends at the
                    // last fitting break and the forced one is met again on the next line.
                    end = (r < -1 && cand) ? *cand : std::make_pair(k, r);
                    break;
                }
                if (r < -1) {
                    // Without an earlier break the line ends here, overfull, so that the search
                    // still moves on.
                    end = cand ? *cand : std::make_pair(k, r);
                    break;
                }
                cand = std::make_pair(k, r);
            }
            if (it.kind == BreakItem::Box || it.kind == BreakItem::Glue) {
                if (it.kind == BreakItem::Glue) {
                    Y += it.value;
                    Z += it.shrink;
                }
                if (!tab) {
                    x += it.width;
                } else {
                    if (tt.alignment.kind == TabAlignment::Char && !found_char &&
                        it.kind == BreakItem::Box) {
                        if (auto off = char_offset(it.start, it.end, tt.alignment.ch)) {
                            found_char = true;
                            char_dist = w + *off;
                        }
                    }
                    w += it.width;
                    float offset = 0;
                    switch (tt.alignment.kind) {
                        case TabAlignment::Left:
                            offset = 0;
                            break;
                        case TabAlignment::Centre:
                            offset = w / 2;
                            break;
                        case TabAlignment::Right:
                            offset = w;
                            break;
                        case TabAlignment::Char:
                            offset = found_char ? char_dist : w;
                            break;
                    }
                    // Text after the tab is pulled back by its alignment but never starts before
                    // the tab does. With a right stop at 200 and 60 of text, x stays at 200 for a
                    // tab starting at 100, and becomes 210 for one starting at 150.
                    const float second = tt.target - offset + w;
                    x = std::isnan(second) ? origin + w : std::max(origin + w, second);
                }
            } else if (it.kind == BreakItem::TabBox) {
                tt = next_tab(x);
                tt.target = std::isnan(x) ? tt.target : std::max(tt.target, x);
                origin = x;
                w = 0;
                tab = true;
                found_char = false;
                x = tt.target;
            }
        }
        if (!end) {
            if (!cand) break;
            end = cand;
        }
        pairs.emplace_back(end->first, std::max(end->second, -1.0f));
        const std::size_t k = end->first;
        if (forcing(items[k]) && k == count - 1) break;
        // The next first item is always at least one further on, so the loop ends.
        f = c.next_first(k);
        ++line;
    }
    return assemble(c, pairs);
}

}  // namespace

std::vector<LineBreak> break_lines(const BreakRequest& req, LineSlotFinder& finder) {
    if (!req.items || req.items->empty() || !req.paragraph) return {};
    Context c{req, finder, *req.items};
    if (req.first_fit) {
        std::vector<TabStop> stops = req.paragraph->tab_stops;
        std::stable_sort(stops.begin(), stops.end(), [](const TabStop& a, const TabStop& b) {
            return total_order_key(a.position) < total_order_key(b.position);
        });
        const float interval = std::max(req.paragraph->default_tab_width, 1.0f);
        // Follows the same rule as next_stop in the line assembler; if the two differed, lines
        // would be broken for other tab positions than they are set with.
        NextTab next = [stops, interval](float x) {
            for (const TabStop& s : stops)
                if (s.position > x + 0.01f) return TabTarget{s.alignment, s.position};
            const float last = stops.empty() ? 0.0f : stops.back().position;
            const float base = std::isnan(x) ? last : std::max(last, x);
            return TabTarget{TabAlignment{}, (std::floor(base / interval) + 1) * interval};
        };
        const ShapedParagraph* sp = req.shaped;
        CharOffset off = [sp](std::uint64_t s, std::uint64_t e,
                              char32_t ch) -> std::optional<float> {
            if (!sp) return std::nullopt;
            const std::string& t = sp->text;
            auto boundary = [&](std::uint64_t o) {
                return o == t.size() || (static_cast<unsigned char>(t[o]) & 0xC0) != 0x80;
            };
            // Offsets that are out of range or inside a UTF-8 sequence give no result; the tab
            // then aligns the full width, as for a right stop.
            if (!(s <= e && e <= t.size()) || !boundary(s) || !boundary(e)) return std::nullopt;
            std::string enc;
            common::append_utf8(enc, ch);
            const std::size_t p = std::string_view(t).substr(s, e - s).find(enc);
            if (p == std::string_view::npos) return std::nullopt;
            const std::size_t at = std::min<std::size_t>(s + p, t.size());
            if (at >= sp->caret_advances.size() || s >= sp->caret_advances.size())
                return std::nullopt;
            return sp->caret_advances[at] - sp->caret_advances[s];
        };
        return first_fit(c, next, off);
    }
    // Badness 100 admits ratios up to 1, and 200 up to about 1.26. The first pass does without
    // hyphens, and the third accepts overfull lines.
    const float passes[3] = {100.0f, 200.0f, 3.4028235e38f};
    for (int p = 0; p < 3; ++p)
        if (auto lines = optimal_pass(c, passes[p], p > 0, p == 2)) return *lines;
    // Here a tab's target is the pen itself, so tabs add no width.
    return first_fit(
        c,
        [](float x) {
            return TabTarget{TabAlignment{}, x};
        },
        [](std::uint64_t, std::uint64_t, char32_t) { return std::optional<float>(); });
}

}  // namespace text_engine
