#pragma once
// The element ids (objectName) set by the on-device models' questions, for the tests, scripts and
// guides that find their controls. A part in angle brackets stands for a number, a key or an id the
// caller gives. tests/integration/element_ids.sh checks each against the code here.

namespace models::store::qt::ids {

// The question before a model downloads, and its answers.
inline constexpr const char* model_download[] = {"model-download-question", "model-answer-<n>"};

}  // namespace models::store::qt::ids
