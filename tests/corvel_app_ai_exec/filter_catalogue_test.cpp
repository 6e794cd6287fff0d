// The AI tool's schema sits below the filter catalogue, so it names the filters in text; this
// holds the text to the catalogue, so a filter added or renamed there cannot be missed here.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "corvel_app/ai/tool_args.h"
#include "corvel_app/ops/filters/catalogue.h"

namespace {

namespace filters = corvel_app::ops::filters;

TEST(FilterSchema, TheFilterArgumentNamesEveryCatalogueIdInCatalogueOrder) {
    const common::Json schema = corvel_app::ai::tool_args_schema<corvel_app::ai::FilterArgs>();
    const std::string text = schema.at("properties").at("filter").at("description");
    const std::string list = text.substr(text.find(':') + 1);
    std::vector<std::string> named;
    const std::regex word("[a-z_]{3,}");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), word);
         it != std::sregex_iterator(); ++it)
        if (it->str() != "or") named.push_back(it->str());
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
