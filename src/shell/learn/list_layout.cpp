/*
 * Turns the width a host offers into column counts and card or row styles, by plain arithmetic
 * without any state.
 */
#include "shell/learn/list_layout.h"

#include <algorithm>
#include <cmath>

namespace shell::learn {
namespace {

// floor((width + gap) / (column + gap)) in [1, most]; a width that is no number gives 1.
int fitting_columns(float width, float column, float gap, int most) {
    // n columns need only n - 1 gaps, so one gap is added to the width: at 300 and 12, 612 px
    // gives 624 / 312 = 2 columns, 611 px gives 1.
    const double n = std::floor((double(width) + gap) / (double(column) + gap));
    if (!(n >= 1)) return 1;
    // Compared before the cast, so a huge or infinite width never reaches int.
    return n >= most ? most : int(n);
}

}  // namespace

GuideGrid guide_grid(bool hosted, float width) {
    if (!hosted) return {};
    const int columns = fitting_columns(width, 300, 12, 2);
    const double column = (double(width) - (columns - 1) * 12.0) / columns;
    // 611 px is one wide column, 612 px two narrow ones of 300, and from 692 px both have 340.
    return {columns, !(column >= 340)};
}

StartHereGrid start_here_grid(bool hosted, float width, std::size_t set_size, float least_column) {
    if (!hosted) return {};
    const int most = set_size <= 1 ? 2 : int(std::min<std::size_t>(set_size, 4));
    const int columns = fitting_columns(width, std::max(200.0f, least_column), 16, most);
    return {columns, columns > 1};
}

int nav_columns(float width) {
    return width >= 420 ? 2 : 1;
}

bool article_side_column(bool hosted, float width) {
    return hosted && width >= 760;
}

}  // namespace shell::learn
