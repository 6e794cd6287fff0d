#pragma once
// How the Learn panel lays its guides out at the width its host gives it. Beside the editor the
// panel is one narrow column; on the start screen's Learn tab (hosted) the grids take as many
// columns as fit and the "Start here" guides become numbered cards.
#include <cstddef>

namespace shell::learn {

// The search results and each group's block.
struct GuideGrid {
    int columns = 1;
    bool narrow = true;  // rows with the small picture
};
// Hosted: 300 px columns with a 12 px gap, at most two; rows grow their picture once a column
// has 340 px. Unhosted: one column of narrow rows.
GuideGrid guide_grid(bool hosted, float width);

// The "Start here" set.
struct StartHereGrid {
    int columns = 1;
    bool cards = false;  // numbered cards instead of rows
};
// Hosted: columns of at least `least_column` px (200, more when a card's one-line row of read
// time and steps needs it) with a 16 px gap, at most four and never more than the set has (a set
// of one keeps room for two); with more than one column the guides are numbered cards.
StartHereGrid start_here_grid(bool hosted, float width, std::size_t set_size,
                              float least_column = 200);

// The article's previous and next cards stand side by side from 420 px.
int nav_columns(float width);
// The hosted article puts its picture, Show me and the group's guides in a side column from
// 760 px.
bool article_side_column(bool hosted, float width);

}  // namespace shell::learn
