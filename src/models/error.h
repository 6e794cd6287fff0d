#pragma once
// The one error type of the on-device models: a kind and, for every kind but Cancelled, a text.
#include <cstdint>
#include <string>
#include <string_view>

namespace models {

enum class ModelErrorKind : std::uint8_t {
    Manifest,
    NotInstalled,
    NotForThisComputer,
    Download,
    Damaged,
    Io,
    Cancelled,
    Model,
    Input,
    Unavailable,
};

class ModelError {
  public:
    ModelError(ModelErrorKind kind, std::string text);

    static ModelError manifest(std::string what) {
        return {ModelErrorKind::Manifest, std::move(what)};
    }
    static ModelError not_installed(std::string id) {
        return {ModelErrorKind::NotInstalled, std::move(id)};
    }
    static ModelError not_for_this_computer(std::string id) {
        return {ModelErrorKind::NotForThisComputer, std::move(id)};
    }
    static ModelError download(std::string what) {
        return {ModelErrorKind::Download, std::move(what)};
    }
    static ModelError damaged(std::string file) {
        return {ModelErrorKind::Damaged, std::move(file)};
    }
    static ModelError io(std::string what) { return {ModelErrorKind::Io, std::move(what)}; }
    static ModelError cancelled() { return {ModelErrorKind::Cancelled, {}}; }
    static ModelError model(std::string what) { return {ModelErrorKind::Model, std::move(what)}; }
    static ModelError input(std::string what) { return {ModelErrorKind::Input, std::move(what)}; }
    static ModelError unavailable(std::string what) {
        return {ModelErrorKind::Unavailable, std::move(what)};
    }

    ModelErrorKind kind() const { return kind_; }
    // The carried text; empty for Cancelled.
    const std::string& text() const { return text_; }

    // The short lower-case phrase shown to users and written to logs.
    std::string display() const;
    // The kind's name with the text quoted and escaped: Damaged("a.onnx"). The pretty form puts
    // the text on its own line, indented by four blanks and followed by a comma.
    std::string debug(bool pretty = false) const;

    friend bool operator==(const ModelError&, const ModelError&) = default;

  private:
    ModelErrorKind kind_;
    std::string text_;
};

// "Damaged", "Io", ...
std::string_view kind_name(ModelErrorKind kind);

// A text in double quotes with backslash escapes for quotes, backslashes and control bytes.
std::string quoted_debug(std::string_view text);

}  // namespace models
