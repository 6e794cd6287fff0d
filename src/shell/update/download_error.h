#pragma once
// The one error type of signed downloads (the update information and the model files) and the
// one address rule they share.
#include <cstdint>
#include <string>
#include <string_view>

namespace shell::update {

// In this order; the order is also the numbering.
enum class UpdateErrorKind : std::uint8_t {
    Unreadable,
    UnknownKey,
    BadSignature,
    OtherProduct,
    NotHttps,
    SizeMismatch,
    ChecksumMismatch,
    HttpStatus,
    Network,
    File,
    Cancelled,
};

class UpdateError {
  public:
    static UpdateError unreadable(std::string reason) {
        return {UpdateErrorKind::Unreadable, std::move(reason), 0};
    }
    static UpdateError unknown_key() { return {UpdateErrorKind::UnknownKey, {}, 0}; }
    static UpdateError bad_signature() { return {UpdateErrorKind::BadSignature, {}, 0}; }
    static UpdateError other_product() { return {UpdateErrorKind::OtherProduct, {}, 0}; }
    static UpdateError not_https() { return {UpdateErrorKind::NotHttps, {}, 0}; }
    static UpdateError size_mismatch() { return {UpdateErrorKind::SizeMismatch, {}, 0}; }
    static UpdateError checksum_mismatch() { return {UpdateErrorKind::ChecksumMismatch, {}, 0}; }
    static UpdateError http_status(std::uint16_t code) {
        return {UpdateErrorKind::HttpStatus, {}, code};
    }
    static UpdateError network(std::string reason) {
        return {UpdateErrorKind::Network, std::move(reason), 0};
    }
    static UpdateError file(std::string reason) {
        return {UpdateErrorKind::File, std::move(reason), 0};
    }
    static UpdateError cancelled() { return {UpdateErrorKind::Cancelled, {}, 0}; }

    UpdateErrorKind kind() const { return kind_; }
    // The reason of Unreadable, Network and File; empty for the others.
    const std::string& reason() const { return reason_; }
    // The status of HttpStatus; 0 for the others.
    std::uint16_t status() const { return status_; }

    // The fixed lower-case phrase with its payload, as users and logs see it.
    std::string display() const;

    friend bool operator==(const UpdateError&, const UpdateError&) = default;

  private:
    UpdateError(UpdateErrorKind kind, std::string reason, std::uint16_t status)
        : kind_(kind), reason_(std::move(reason)), status_(status) {}

    UpdateErrorKind kind_;
    std::string reason_;
    std::uint16_t status_;
};

// "Unreadable", "NotHttps", ...
std::string_view kind_name(UpdateErrorKind kind);

// Whether a download may be fetched from `url`, byte for byte: "https://" and at least one more
// byte; with `allow_local` also plain HTTP to "http://127.0.0.1:" / "http://127.0.0.1/" /
// "http://localhost:". Everything else (capital schemes, IPv6 loopback, other hosts) is refused.
bool url_allowed(bool allow_local, std::string_view url);

}  // namespace shell::update
