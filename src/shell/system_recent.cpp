/*
 * Records a file use in the desktop's recent list by editing the XML as text, which leaves the
 * entries of other programs untouched. add_to_system_recent_files reads the present list, derives
 * the file's URI and MIME type, and hands all three to xbel_with_use, which returns the complete
 * new text or nothing. Only a complete text reaches the disk, so a failed read or a refused edit
 * ends before the write. The URI is also the key by which an earlier entry is found again.
 */
#include "shell/system_recent.h"

#include <array>
#include <cstdlib>
#include <ctime>

#include "common/files.h"
#include "shell/app_record.h"
#include "shell/file_helpers.h"
#include "shell/single_instance.h"

namespace shell {
namespace fs = std::filesystem;

namespace {

// The list is a few hundred kilobytes at most; a larger one is not edited.
constexpr std::uint64_t xbel_read_limit = 8ull * 1024 * 1024;

// Makes a value fit between double quotes in a tag. Each input character is looked at once, so an
// "&" written by an escape is not escaped again: "a&b" becomes "a&amp;b".
std::string xml_attribute(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string iso_time(std::chrono::system_clock::time_point t) {
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    // The format ends in "Z", which means UTC, so local time would be wrong here. Time 0 gives
    // "1970-01-01T00:00:00Z".
    struct tm utc {};
    ::gmtime_r(&secs, &utc);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

// Goes by the extension alone and never opens the file: "Photo.JPG" gives "image/jpeg".
std::string mime_type_of(const fs::path& p) {
    static const std::array<std::pair<std::string_view, std::string_view>, 15> types = {{
        {"psd", "image/vnd.adobe.photoshop"},
        {"psb", "image/vnd.adobe.photoshop"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"webp", "image/webp"},
        {"gif", "image/gif"},
        {"bmp", "image/bmp"},
        {"tga", "image/x-tga"},
        {"heic", "image/heic"},
        {"heif", "image/heif"},
        {"exr", "image/x-exr"},
        {"hdr", "image/vnd.radiance"},
    }};
    auto ext = file_extension(p);
    if (ext) {
        std::string lower = *ext;
        // Only ASCII letters are folded, so the result does not depend on the locale; the table's
        // keys are lower case.
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        for (const auto& [e, t] : types)
            if (e == lower) return std::string(t);
    }
    return "application/octet-stream";
}

// Replaces the value of attribute `name` inside the tag text, or adds it before the tag's end.
void set_attribute(std::string& tag, std::string_view name, const std::string& value) {
    // The leading space keeps the name from matching the tail of a longer attribute name.
    std::string key = " " + std::string(name) + "=\"";
    auto at = tag.find(key);
    if (at == std::string::npos) {
        // The caller's tag text runs through its closing ">", so this search finds one. `value`
        // goes in as it stands and must already be escaped.
        auto end = tag.rfind('>');
        tag.insert(end, key + value + "\"");
        return;
    }
    auto start = at + key.size();
    auto close = tag.find('"', start);
    if (close == std::string::npos) return;
    tag.replace(start, close - start, value);
}

}  // namespace

std::string file_uri(const fs::path& absolute) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // Unsigned bytes keep both hex indexes within 0 to 15 for bytes above 127. A space becomes
    // "%20", and "é" in UTF-8 becomes "%C3%A9".
    for (unsigned char c : absolute.native()) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> xbel_with_use(std::optional<std::string_view> existing,
                                         std::string_view uri, std::string_view mime_type,
                                         std::chrono::system_clock::time_point now) {
    const std::string stamp = iso_time(now);
    // The space before and the quote after make the search match the whole value: an entry for
    // "/a.png.bak" is not taken for "/a.png".
    const std::string href = " href=\"" + xml_attribute(uri) + "\"";
    std::string text;
    // An absent or blank list starts from an empty skeleton. It passes the check below and
    // declares the two prefixes, bookmark and mime, that a new entry uses.
    if (!existing || existing->find_first_not_of(" \t\r\n") == std::string_view::npos) {
        text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<xbel version=\"1.0\"\n"
            "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
            "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
            ">\n"
            "</xbel>\n";
    } else {
        text = std::string(*existing);
    }
    // The last closing tag is where a new entry goes. The position stays valid through the loop,
    // which returns as soon as it has changed the text.
    auto end = text.rfind("</xbel>");
    if (end == std::string::npos || text.find("<xbel") == std::string::npos) return std::nullopt;

    // An entry for the same file: only its opening tag's times change, everything else stays.
    for (auto at = text.find("<bookmark "); at != std::string::npos;
         at = text.find("<bookmark ", at + 1)) {
        // The space in the searched "<bookmark " passes over the nested "<bookmark:application"
        // elements. A tag that never closes refuses the whole list.
        auto tag_end = text.find('>', at);
        if (tag_end == std::string::npos) return std::nullopt;
        std::string tag = text.substr(at, tag_end - at + 1);
        if (tag.find(href) == std::string::npos) continue;
        set_attribute(tag, "modified", stamp);
        set_attribute(tag, "visited", stamp);
        text.replace(at, tag_end - at + 1, tag);
        return text;
    }

    const std::string name = xml_attribute(app().display_name);
    // A first use gives the same stamp to all its times and a count of 1. The single quotes around
    // the command belong to the attribute's value, hence the entities.
    std::string entry = "  <bookmark" + href + " added=\"" + stamp + "\" modified=\"" + stamp +
                        "\" visited=\"" + stamp +
                        "\">\n"
                        "    <info>\n"
                        "      <metadata owner=\"http://freedesktop.org\">\n"
                        "        <mime:mime-type type=\"" +
                        xml_attribute(mime_type) +
                        "\"/>\n"
                        "        <bookmark:applications>\n"
                        "          <bookmark:application name=\"" +
                        name + "\" exec=\"&apos;lumara %u&apos;\" modified=\"" + stamp +
                        "\" count=\"1\"/>\n"
                        "        </bookmark:applications>\n"
                        "      </metadata>\n"
                        "    </info>\n"
                        "  </bookmark>\n";
    text.insert(end, entry);
    return text;
}

// A relative or empty variable counts as unset. With HOME at "/home/u" and no usable XDG_DATA_HOME
// the result is "/home/u/.local/share".
std::optional<fs::path> xdg_data_home() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return fs::path(xdg);
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return std::nullopt;
    return fs::path(home) / ".local" / "share";
}

common::Status<> add_to_system_recent_files(const fs::path& path,
                                            const std::optional<fs::path>& data_home) {
    if (!data_home) return common::err("no data folder");
    fs::path list = *data_home / "recently-used.xbel";
    std::optional<std::string> existing;
    std::error_code ec;
    if (fs::exists(list, ec)) {
        auto text = read_text_limited(list, xbel_read_limit);
        // A list that exists but cannot be read must stop here: going on with `existing` empty
        // would replace everybody's entries with a single new one.
        if (!text) return common::err(text.error().message());
        existing = std::move(*text);
    }
    auto updated = xbel_with_use(existing, file_uri(absolute_path(path)), mime_type_of(path),
                                 std::chrono::system_clock::now());
    if (!updated) return common::err("the recent files list is not one this program can edit");
    // Done after the edit succeeded, so a refused list creates no folders. The modes keep a new
    // folder and the list private to the user.
    LUMARA_TRY(common::create_folders(*data_home, 0700));
    return common::write_file_atomically(list, *updated, 0600);
}

}  // namespace shell
