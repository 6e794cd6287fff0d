#pragma once
// The element ids (objectName) set by the assistants' approval view, for the tests, scripts and
// guides that find their controls. A part in angle brackets stands for a number, a key or an id the
// caller gives. tests/integration/element_ids.sh checks each against the code here.

namespace shell::ai::qt::ids {

// ApprovalView: the card that asks to let an assistant's change through, its parts, and a detail
// row's label and value.
inline constexpr const char* approval_view[] = {"ai-approval",
                                                "ai-approval-title",
                                                "ai-approval-summary",
                                                "ai-approval-document",
                                                "ai-approval-arguments",
                                                "ai-approval-arguments-more",
                                                "ai-approval-more",
                                                "ai-approval-preview",
                                                "label",
                                                "value"};

}  // namespace shell::ai::qt::ids
