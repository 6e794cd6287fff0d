#pragma once
// The element ids (objectName) set by the Learn views, for the tests, scripts and guides that
// find their controls. A part in angle brackets stands for a number, a key or an id the
// caller gives. tests/integration/element_ids.sh checks each against the code here.

namespace shell::learn::qt::ids {

// LearnView: the list, the article, the wide page's columns.
inline constexpr const char* learn_view[] = {"learn-panel",
                                             "learn-search",
                                             "learn-list",
                                             "learn-empty",
                                             "learn-progress",
                                             "learn-start-here",
                                             "learn-badge",
                                             "learn-article",
                                             "learn-back",
                                             "learn-place",
                                             "learn-title",
                                             "learn-show-me",
                                             "learn-show-me-hint",
                                             "learn-previous",
                                             "learn-next",
                                             "learn-nav",
                                             "learn-article-columns",
                                             "learn-main",
                                             "learn-aside",
                                             "learn-group-list",
                                             "aside-<id>",
                                             "learn-read",
                                             "learn-results",
                                             "learn-body",
                                             "learn-step-<n>",
                                             "learn-tip"};

}  // namespace shell::learn::qt::ids
