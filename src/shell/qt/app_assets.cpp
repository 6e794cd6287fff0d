/*
 * Looks up icon bytes by path in two embedded tables, the program's own icons first and the pack's
 * second, and lists the paths on offer. register_app_assets makes this lookup the widget library's
 * asset source, so a view's request runs through app_assets_load. The application's name list is
 * derived from the shell's list and the own icons; both are built on first call and kept.
 */
#include "shell/qt/app_assets.h"

#include <algorithm>

#include "shell/qt/embedded_icons.h"
#include "ui/components/assets.h"

namespace shell::qt {

const std::vector<std::string_view>& shell_icon_names() {
    static const std::vector<std::string_view> v = {"blend",
                                                    "circle",
                                                    "circle-alert",
                                                    "clock",
                                                    "compass",
                                                    "graduation-cap",
                                                    "hard-drive-download",
                                                    "house",
                                                    "layout-template",
                                                    "lightbulb",
                                                    "link-2",
                                                    "list-ordered",
                                                    "lock",
                                                    "lock-keyhole",
                                                    "lock-open",
                                                    "lock-keyhole",
                                                    "mail",
                                                    "monitor",
                                                    "package",
                                                    "rotate-ccw",
                                                    "sliders-horizontal",
                                                    "sun-moon",
                                                    "unlink",
                                                    "x"};
    return v;
}

const std::vector<std::string_view>& app_icon_names() {
    static const std::vector<std::string_view> v = [] {
        // Every own icon the shell's list does not hold, then the ten both lists hold.
        std::vector<std::string_view> out;
        const auto& shell = shell_icon_names();
        for (const auto& e : detail::own_icons()) {
            // Cuts the 6 characters of "icons/" and the 4 of ".svg": "icons/x.svg" has 11, so 1 is
            // left, "x". Every own path must have this shape, as nothing here checks it.
            std::string_view name = e.path.substr(6, e.path.size() - 6 - 4);
            if (std::find(shell.begin(), shell.end(), name) == shell.end()) out.push_back(name);
        }
        // The loop above dropped these because the shell's list holds them; a name added here that
        // the shell's list lacks could appear twice.
        for (std::string_view n : {"circle", "clock", "house", "layout-template", "lightbulb",
                                   "monitor", "rotate-ccw", "sliders-horizontal", "unlink", "x"})
            out.push_back(n);
        return out;
    }();
    return v;
}

common::Result<std::optional<std::string_view>> app_assets_load(std::string_view path) {
    // Compared before the slashes are changed, so "icons\x.svg" can match only a pack entry.
    for (const auto& e : detail::own_icons())
        if (e.path == path) return std::optional<std::string_view>(e.bytes);
    if (path.empty()) return std::optional<std::string_view>();
    std::string normal(path);
    std::replace(normal.begin(), normal.end(), '\\', '/');
    for (const auto& e : detail::pack_icons())
        if (e.path == normal) return std::optional<std::string_view>(e.bytes);
    // Quotes the path as the caller gave it, backslashes included.
    return common::err("could not find asset at path \"" + std::string(path) + "\"");
}

std::vector<std::string> app_assets_list(std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& e : detail::pack_icons())
        if (e.path.starts_with(prefix)) out.emplace_back(e.path);
    for (const auto* list : {&shell_icon_names(), &app_icon_names()})
        for (std::string_view name : *list) {
            // The prefix is tested against the full path: "icons/clock" finds clock in each list,
            // while plain "clock" finds nothing here.
            std::string p = "icons/" + std::string(name) + ".svg";
            if (p.starts_with(prefix)) out.push_back(std::move(p));
        }
    return out;
}

void register_app_assets() {
    ui::set_asset_source([](const QString& path) -> std::optional<QByteArray> {
        const QByteArray utf8 = path.toUtf8();
        auto r = app_assets_load(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        // An unknown path and an empty one both become nullopt, so the error text is lost here.
        if (!r.ok() || !*r) return std::nullopt;
        // fromRawData does not copy, so the embedded bytes must outlive every QByteArray handed
        // out.
        return QByteArray::fromRawData((*r)->data(), qsizetype((*r)->size()));
    });
}

}  // namespace shell::qt
