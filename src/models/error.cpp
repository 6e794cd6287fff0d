/*
 * Builds model errors and turns them into text: display gives a sentence for users, debug gives
 * the kind's name with its quoted text.
 */
#include "models/error.h"

#include <array>

#include "common/quote.h"

namespace models {

ModelError::ModelError(ModelErrorKind kind, std::string text)
    : kind_(kind), text_(std::move(text)) {
    // Drops a text passed along with Cancelled, so the defaulted comparison finds any two
    // cancellations equal.
    if (kind_ == ModelErrorKind::Cancelled) text_.clear();
}

std::string_view kind_name(ModelErrorKind kind) {
    // The enum value is the index, so the order must follow the declaration of ModelErrorKind:
    // Damaged is 4 and picks the fifth name.
    static constexpr std::array<std::string_view, 10> names = {
        "Manifest", "NotInstalled", "NotForThisComputer", "Download", "Damaged", "Io", "Cancelled",
        "Model",    "Input",        "Unavailable"};
    // The remainder keeps a value outside the enum within the table; 10 would give index 0.
    return names[static_cast<std::size_t>(kind) % names.size()];
}

std::string ModelError::display() const {
    switch (kind_) {
        case ModelErrorKind::Manifest:
            return "the model list is damaged: " + text_;
        case ModelErrorKind::NotInstalled:
            return "the model " + text_ + " is not downloaded";
        case ModelErrorKind::NotForThisComputer:
            return "the model " + text_ + " is not made for this computer";
        case ModelErrorKind::Download:
            return "download: " + text_;
        case ModelErrorKind::Damaged:
            return "the model file " + text_ + " does not match its checksum";
        case ModelErrorKind::Io:
            return "file: " + text_;
        case ModelErrorKind::Cancelled:
            return "cancelled";
        case ModelErrorKind::Model:
            return "the model could not run: " + text_;
        case ModelErrorKind::Input:
            return "the input is not usable: " + text_;
        case ModelErrorKind::Unavailable:
            return "not available here: " + text_;
    }
    // Reached only by a value outside the enum, since each declared kind returns above.
    return text_;
}

std::string quoted_debug(std::string_view text) {
    std::string out;
    common::append_quoted_string(out, text, common::QuoteStyle::debug);
    return out;
}

std::string ModelError::debug(bool pretty) const {
    std::string name(kind_name(kind_));
    // Cancelled carries no text, so it prints without brackets.
    if (kind_ == ModelErrorKind::Cancelled) return name;
    if (pretty) return name + "(\n    " + quoted_debug(text_) + ",\n)";
    return name + "(" + quoted_debug(text_) + ")";
}

}  // namespace models
