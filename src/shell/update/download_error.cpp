/*
 * Turns an UpdateError into the sentence shown to people and its kind into a short name, and
 * decides which addresses a download may use. display() and kind_name() each switch over the same
 * UpdateErrorKind values, so a new kind needs a case in both. url_allowed() stands apart: it looks
 * at nothing but its two arguments.
 */
#include "shell/update/download_error.h"

namespace shell::update {

// Unreadable, Network and File append reason_, HttpStatus appends status_, and the other kinds
// return a fixed phrase: http_status(404) gives "the server answered 404".
std::string UpdateError::display() const {
    switch (kind_) {
        case UpdateErrorKind::Unreadable:
            return "the update information is not readable: " + reason_;
        case UpdateErrorKind::UnknownKey:
            return "the update information is signed with a key this app does not know";
        case UpdateErrorKind::BadSignature:
            return "the update information's signature does not match";
        case UpdateErrorKind::OtherProduct:
            return "the update information is for another product";
        case UpdateErrorKind::NotHttps:
            return "an update file is not offered over HTTPS";
        case UpdateErrorKind::SizeMismatch:
            return "the download's size does not match the signed size";
        case UpdateErrorKind::ChecksumMismatch:
            return "the download's checksum does not match the signed checksum";
        case UpdateErrorKind::HttpStatus:
            return "the server answered " + std::to_string(status_);
        case UpdateErrorKind::Network:
            return "network: " + reason_;
        case UpdateErrorKind::File:
            return "file: " + reason_;
        case UpdateErrorKind::Cancelled:
            return "cancelled";
    }
    // Reached only with a value outside the enumerators; a new kind without a case above would
    // also end here as empty text.
    return {};
}

std::string_view kind_name(UpdateErrorKind kind) {
    switch (kind) {
        case UpdateErrorKind::Unreadable:
            return "Unreadable";
        case UpdateErrorKind::UnknownKey:
            return "UnknownKey";
        case UpdateErrorKind::BadSignature:
            return "BadSignature";
        case UpdateErrorKind::OtherProduct:
            return "OtherProduct";
        case UpdateErrorKind::NotHttps:
            return "NotHttps";
        case UpdateErrorKind::SizeMismatch:
            return "SizeMismatch";
        case UpdateErrorKind::ChecksumMismatch:
            return "ChecksumMismatch";
        case UpdateErrorKind::HttpStatus:
            return "HttpStatus";
        case UpdateErrorKind::Network:
            return "Network";
        case UpdateErrorKind::File:
            return "File";
        case UpdateErrorKind::Cancelled:
            return "Cancelled";
    }
    return {};
}

bool url_allowed(bool allow_local, std::string_view url) {
    constexpr std::string_view https = "https://";
    if (url.size() > https.size() && url.starts_with(https)) return true;
    if (!allow_local || url.size() < 17) return false;
    const std::string_view head = url.substr(0, 17);
    return head == "http://127.0.0.1:" || head == "http://127.0.0.1/" ||
           head == "http://localhost:";
}

}  // namespace shell::update
