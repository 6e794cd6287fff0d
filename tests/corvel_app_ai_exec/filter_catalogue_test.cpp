// The AI tool's schema sits below the filter catalogue and names the filters from the low id
// list; this holds that text to the catalogue's rows, so the two lists cannot part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai_connect/tools/tool_args.h"
#include "corvel_app/ops/filters/catalogue.h"

namespace filter_catalogue_test {

namespace {

namespace filters = corvel_app::ops::filters;

TEST(FilterSchema, TheFilterArgumentNamesEveryCatalogueIdInCatalogueOrder) {
    const common::Json schema =
        ai_connect::tools::tool_args_schema<ai_connect::tools::FilterArgs>();
    const std::string text = schema.at("properties").at("filter").at("description");
    const std::string list = text.substr(text.find(':') + 1);
    // The ids are the runs of lower-case letters and underscores; "or" joins the last two.
    std::vector<std::string> named;
    std::string run;
    for (const char c : list + ".") {
        if ((c >= 'a' && c <= 'z') || c == '_') {
            run += c;
            continue;
        }
        if (!run.empty() && run != "or") named.push_back(run);
        run.clear();
    }
    std::vector<std::string> ids;
    for (filters::FilterKind k = 0; k < filters::filter_count; ++k)
        ids.emplace_back(filters::filter_id(k));
    EXPECT_EQ(named, ids);
}

TEST(FilterCatalogue, NamedKindsAreTheirIds) {
    using filters::Filter;
    const struct {
        Filter filter;
        const char* id;
    } cases[] = {{Filter::gaussian_blur, "gaussian_blur"},
                 {Filter::reduce_noise, "reduce_noise"},
                 {Filter::color_halftone, "color_halftone"},
                 {Filter::lens_flare, "lens_flare"}};
    for (const auto& c : cases) {
        EXPECT_EQ(filters::filter_id(filters::kind_of(c.filter)), c.id);
        EXPECT_EQ(filters::filter_index_from_id(c.id), filters::kind_of(c.filter));
    }
}

}  // namespace
}  // namespace filter_catalogue_test
