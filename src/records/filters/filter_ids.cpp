/*
 * Scans filter_ids from the start, so the returned kind is the matching index.
 */
#include "records/filters/filter_ids.h"

namespace records::filters {

FilterKind filter_kind_from_id(std::string_view id) {
    for (FilterKind k = 0; k < filter_count; ++k)
        if (filter_ids[k] == id) return k;
    return unknown_filter;
}

}  // namespace records::filters
