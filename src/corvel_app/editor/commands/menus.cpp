/*
 * Builds the application's whole menu bar as plain data: build_menus calls one builder per menu,
 * and each returns its entries in display order, pairing a translated label with a command.
 * Nothing is carried out here; an entry only holds the command to send. Check marks, the AI
 * Connect entry and the app's name come from the MenuInputs, while the recent files come from a
 * list shared by the whole process. That list has to be set before build_menus for its submenu to
 * appear, and a later change shows only in menus built afterwards.
 */
#include "corvel_app/editor/commands/menus.h"

#include "common/utf8.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "l10n/filter_texts.h"
#include "l10n/l10n.h"
#include "l10n/menu_texts.h"
#include "l10n/shell_texts.h"
#include "ui/core/text_format.h"

namespace corvel_app::editor::commands {
namespace {

using ui::AppMenu;
using ui::AppMenuItem;
namespace sc = shell::keymap::shell_commands;

// For commands that are just a name; the keymap turns the name into a Command. Entries that need
// an argument, such as the index of a recent file, use the overload below with a finished Command.
// Only label, command and check mark are passed on, so no entry is greyed out here.
AppMenuItem act(std::string_view label, std::string_view command, bool checked = false) {
    return AppMenuItem::action(std::string(label), shell::keymap::command(command), checked);
}
AppMenuItem act(std::string_view label, Command command, bool checked = false) {
    return AppMenuItem::action(std::string(label), std::move(command), checked);
}
AppMenuItem sep() {
    return AppMenuItem::separator();
}

// The single store behind set_recent_files_global and recent_files_global. It is created on first
// use and stays empty until a list is set. Access is not locked, so setting and reading must not
// overlap between threads.
std::optional<std::vector<std::filesystem::path>>& recent_slot() {
    static std::optional<std::vector<std::filesystem::path>> v;
    return v;
}

// A file name, or empty for a path that ends in a folder step ("..", ".", "/").
std::string recent_label(const std::filesystem::path& p) {
    // "/a/photo.png" gives "photo.png", while "/a/" has an empty filename and so gives no label.
    const std::filesystem::path name = p.filename();
    if (name.empty() || name == "." || name == "..") return {};
    // A file name need not be valid Unicode, hence the lossy conversion. The text is for display
    // only; the path cannot be got back from it, and open_recent goes by index.
    return common::utf8_lossy(name.native());
}

// Used by both the Image menu and the Layer menu's submenu for new adjustment layers, so a change
// of order, label or command here shows in both.
std::vector<AppMenuItem> adjustment_entries() {
    std::vector<AppMenuItem> out;
    for (AdjustmentChoice k = 0; k < adjustment_choice_count; ++k)
        out.push_back(act(adjustment_display_name(k), open_adjustment(k)));
    return out;
}

}  // namespace

// Replaces the whole list, it does not add to it. An empty list and one that was never set look
// the same in the menu: the submenu is left out.
void set_recent_files_global(std::vector<std::filesystem::path> paths) {
    recent_slot() = std::move(paths);
}

// Refers to the store itself, not to a copy, so references to its paths must not be kept across
// the next set_recent_files_global.
const std::optional<std::vector<std::filesystem::path>>& recent_files_global() {
    return recent_slot();
}

// Hands out the filters of one group one call at a time, with the position kept by the caller.
// Start with a cursor of 0 and pass the same group until nothing comes back. If three filters
// belong to groups 0, 1, 0, asking for group 0 gives filter 0 and leaves the cursor at 1, then
// gives filter 2 and leaves it at 3, then ends.
std::optional<AppMenuItem> next_filter_in_group(ops::filters::FilterGroup group,
                                                ops::filters::FilterKind& cursor) {
    while (cursor < ops::filters::filter_count) {
        // The cursor moves on before the test, so after a match the next call resumes behind it
        // instead of returning the same filter again.
        const ops::filters::FilterKind k = cursor++;
        if (ops::filters::filter_group(k) == group)
            return act(ops::filters::filter_display_name(k), open_filter(k));
    }
    return std::nullopt;
}

namespace {

// File: new, open (with the recent files), save, place, export, settings, quit.
std::vector<AppMenuItem> file_menu(const MenuInputs& in) {
    const auto& m = l10n::menu();
    const auto& s = l10n::shell();
    namespace n = names;
    std::vector<AppMenuItem> recent;
    // Each entry carries its position in the list, not the path. Labels and positions belong
    // together only for the list as it is now, so the menu has to be built again when the list
    // changes. Paths beyond menu_recent_limit are not shown.
    if (const auto& list = recent_files_global())
        for (std::size_t i = 0; i < list->size() && i < menu_recent_limit; ++i)
            recent.push_back(act(recent_label((*list)[i]), open_recent(i)));

    std::vector<AppMenuItem> file = {act(m.new_picture, n::NewDocument),
                                     act(m.show_start, n::ShowStart), act(m.open, n::Open)};
    // Added between the two parts because it belongs right after Open and is present only when
    // there are recent files; an empty submenu would lead nowhere.
    if (!recent.empty()) file.push_back(AppMenuItem::submenu(std::string(m.open_recent), recent));
    file.insert(
        file.end(),
        {sep(), act(s.close, sc::CloseDocument), act(m.save, n::Save), act(m.save_as, n::SaveAs),
         act(m.revert, n::Revert), act(m.duplicate_picture, n::DuplicateDocument), sep(),
         act(m.place, n::Place), sep(), act(m.export_menu, n::Export),
         act(m.quick_export, n::QuickExportPng), sep(), act(s.settings_menu, sc::OpenSettings),
         sep(), act(l10n::fill_placeholders(s.quit_app, {{"app", in.app_name}}), sc::Quit)});

    return file;
}

// Edit: undo, the clipboard, fills and the transforms.
std::vector<AppMenuItem> edit_menu() {
    const auto& m = l10n::menu();
    namespace n = names;
    // The labels do not depend on the state of the picture: Undo and Redo, for instance, do not
    // name the step they would act on, so this menu needs no inputs.
    std::vector<AppMenuItem> edit = {act(m.undo, n::Undo),
                                     act(m.redo, n::Redo),
                                     sep(),
                                     act(m.cut, n::Cut),
                                     act(m.copy, n::Copy),
                                     act(m.copy_merged, n::CopyMerged),
                                     act(m.paste, n::Paste),
                                     act(m.delete_menu, n::Delete),
                                     sep(),
                                     act(m.fill, n::Fill),
                                     act(m.content_fill, n::ContentAwareFill),
                                     act(m.outline_selection, n::Stroke),
                                     sep(),
                                     act(m.free_transform, n::FreeTransform),
                                     act(m.numeric_transform, n::NumericTransform),
                                     act(m.mirror_layer_h, n::FlipLayerH),
                                     act(m.mirror_layer_v, n::FlipLayerV)};

    return edit;
}

// Image: the adjustments, colours, sizes, turns and crops.
std::vector<AppMenuItem> image_menu() {
    const auto& m = l10n::menu();
    namespace n = names;
    // The generated adjustments come first and the four automatic corrections follow behind a
    // separator, so a new adjustment choice appears above them without a change here.
    std::vector<AppMenuItem> adjustments = adjustment_entries();
    adjustments.insert(adjustments.end(),
                       {sep(), act(m.auto_tone, n::AutoTone), act(m.auto_contrast, n::AutoContrast),
                        act(m.auto_colour, n::AutoColor), act(m.auto_improve, n::AutoImprove)});
    std::vector<AppMenuItem> image = {
        AppMenuItem::submenu(std::string(m.adjustments), adjustments),
        sep(),
        AppMenuItem::submenu(std::string(m.colours),
                             {act(m.rgb_colour, n::ModeRgb), act(m.greyscale, n::ModeGray), sep(),
                              act(m.bits_8, n::Depth8), act(m.bits_16, n::Depth16)}),
        act(m.picture_size, n::ImageSize),
        act(m.canvas_size, n::CanvasSize),
        AppMenuItem::submenu(
            std::string(m.turn_and_mirror),
            {act(m.turn_180, n::Rotate180), act(m.turn_right, n::RotateCw),
             act(m.turn_left, n::RotateCcw), act(m.turn_angle, n::RotateArbitrary), sep(),
             act(m.mirror_picture_h, n::FlipCanvasH), act(m.mirror_picture_v, n::FlipCanvasV)}),
        sep(),
        act(m.crop_to_selection, n::CropToSelection),
        act(m.trim, n::Trim)};

    return image;
}

// Layer: new layers, masks, clipping, styles, groups, arranging and merging.
std::vector<AppMenuItem> layer_menu() {
    const auto& m = l10n::menu();
    namespace n = names;
    // An entry and its handler meet only through the names constant: most of these are registered
    // in add_layer_handlers and add_mask_handlers. Entries can be moved or regrouped freely, but a
    // new command needs both sides. In the mask submenu, painting on the mask is registered with
    // the layer handlers and goes through the layer queue, while the other entries commit a
    // document.
    std::vector<AppMenuItem> layer = {
        act(m.new_layer, n::NewLayer),
        act(m.duplicate_layer, n::DuplicateLayer),
        act(m.delete_layer, n::DeleteLayer),
        sep(),
        AppMenuItem::submenu(std::string(m.new_fill_layer), {act(m.solid_colour, n::NewFillSolid),
                                                             act(m.gradient, n::NewFillGradient),
                                                             act(m.pattern, n::NewFillPattern)}),
        AppMenuItem::submenu(std::string(m.new_adjustment_layer), adjustment_entries()),
        sep(),
        AppMenuItem::submenu(
            std::string(m.mask),
            {act(m.mask_show_all, n::AddMask), act(m.mask_hide_all, n::AddMaskHidden),
             act(m.mask_from_selection, n::AddMaskFromSelection), sep(),
             act(m.paint_mask, n::ToggleMaskEdit), act(m.apply_mask, n::ApplyMask),
             act(m.delete_mask, n::DeleteMask)}),
        act(m.clip, n::ToggleClip),
        act(m.layer_style, n::LayerStyle),
        sep(),
        act(m.group_layers, n::GroupLayers),
        act(m.ungroup, n::Ungroup),
        AppMenuItem::submenu(
            std::string(m.arrange),
            {act(m.bring_to_front, n::BringToFront), act(m.bring_forward, n::BringForward),
             act(m.send_backward, n::SendBackward), act(m.send_to_back, n::SendToBack)}),
        act(m.centre_h, n::CenterLayerH),
        act(m.centre_v, n::CenterLayerV),
        sep(),
        act(m.rasterize, n::Rasterize),
        act(m.merge_down, n::MergeDown),
        act(m.merge_visible, n::MergeVisible),
        act(m.flatten, n::Flatten)};

    return layer;
}

// Select: whole, none, saved selections, the subject and changes to the selection.
std::vector<AppMenuItem> select_menu() {
    const auto& m = l10n::menu();
    namespace n = names;
    // The entries that alter an existing outline, from the soft edge to smoothing, are gathered in
    // the last submenu; the ones before it stand directly in the menu.
    std::vector<AppMenuItem> select = {
        act(m.select_all, n::SelectAll),
        act(m.deselect, n::Deselect),
        act(m.reselect, n::Reselect),
        act(m.invert_selection, n::InvertSelection),
        sep(),
        act(m.save_selection, n::SaveSelection),
        act(m.load_selection, n::LoadSelection),
        act(m.quick_mask, n::ToggleQuickMask),
        sep(),
        act(m.select_subject, n::SelectSubject),
        act(m.remove_background, n::RemoveBackground),
        act(m.select_by_colour, n::ColorRange),
        act(m.refine_edge, n::RefineEdge),
        act(m.select_layer_pixels, n::SelectionFromLayer),
        AppMenuItem::submenu(
            std::string(m.change_selection),
            {act(m.soft_edge, n::FeatherSelection), act(m.grow, n::ExpandSelection),
             act(m.shrink, n::ContractSelection), act(m.border, n::BorderSelection),
             act(m.smooth, n::SmoothSelection)})};

    return select;
}

// Filter: the last filter again, Liquify, and one submenu per filter group.
std::vector<AppMenuItem> filter_menu() {
    namespace n = names;
    std::vector<AppMenuItem> filter = {
        act(l10n::filter_groups().repeat_last_filter, n::RepeatFilter), sep(),
        act(l10n::filter_groups().liquify_menu, n::Liquify), sep()};
    // Groups appear in the order of their numbers, and one without filters still gets a submenu,
    // only an empty one. The counter has eight bits, so filter_group_count must not exceed 255 or
    // the loop would not end.
    for (std::uint8_t g = 0; g < ops::filters::filter_group_count; ++g) {
        const auto group = ops::filters::FilterGroup(g);
        std::vector<AppMenuItem> entries;
        // Starts from 0 for each group, because the filters of a group need not be neighbours and
        // the previous group has run the cursor to the end.
        ops::filters::FilterKind cursor = 0;
        while (auto e = next_filter_in_group(group, cursor)) entries.push_back(std::move(*e));
        filter.push_back(
            AppMenuItem::submenu(std::string(ops::filters::filter_group_name(group)), entries));
    }

    return filter;
}

// View: zoom and turn, the guides and grids as the preferences have them, the panels, the
// appearance and AI Connect.
std::vector<AppMenuItem> view_menu(const MenuInputs& in, const shell::Preferences& prefs) {
    const auto& m = l10n::menu();
    const auto& s = l10n::shell();
    namespace n = names;
    // Without a stated appearance the mark falls on the system setting. The submenu below compares
    // this one value three times, so no two entries are checked together; the numbers 0, 1 and 2
    // given to set_appearance must stay paired with system, light and dark.
    const auto mode = in.appearance.value_or(shell::AppearanceMode::system);
    // Entries with a third argument show a preference as it was when the menu was built, so a
    // toggle needs a rebuild before its mark changes. The rest, such as showing the panels, carry
    // no mark.
    std::vector<AppMenuItem> view = {
        act(m.zoom_in, n::ZoomIn),
        act(m.zoom_out, n::ZoomOut),
        act(m.fit_screen, n::FitScreen),
        act(m.actual_pixels, n::ActualSize),
        act(m.turn_view_left, n::RotateViewLeft),
        act(m.turn_view_right, n::RotateViewRight),
        act(m.straighten_view, n::ResetView),
        sep(),
        act(m.rulers, n::ToggleRulers, prefs.rulers),
        act(m.grid, n::ToggleGrid, prefs.grid),
        act(m.guides, n::ToggleGuides, prefs.guides),
        act(m.pixel_grid, n::TogglePixelGrid, prefs.pixel_grid),
        act(m.new_guide, n::NewGuide),
        act(m.lock_guides, n::LockGuides, prefs.lock_guides),
        act(m.snap, n::ToggleSnap, prefs.snap),
        act(m.clear_guides, n::ClearGuides),
        sep(),
        act(m.navigator, n::ToggleNavigator, prefs.navigator),
        act(m.toggle_panels, n::TogglePanels),
        act(m.search_commands, n::CommandPalette),
        act(m.keyboard_shortcuts, n::ShowShortcuts),
        sep(),
        AppMenuItem::submenu(
            std::string(s.appearance_menu),
            {act(s.system, shell::keymap::set_appearance(0), mode == shell::AppearanceMode::system),
             act(s.light, shell::keymap::set_appearance(1), mode == shell::AppearanceMode::light),
             act(s.dark, shell::keymap::set_appearance(2), mode == shell::AppearanceMode::dark)})};
    // Two questions in one optional: whether there is a value decides if the submenu exists at
    // all, and the value decides its wording. None adds neither separator nor submenu, false
    // offers to turn AI Connect on, and true offers to turn it off. Testing the value here instead
    // would hide the entry that turns it on.
    if (in.ai_connect_on) {
        view.push_back(sep());
        view.push_back(AppMenuItem::submenu(
            std::string(m.ai_connect),
            {act(*in.ai_connect_on ? m.ai_turn_off : m.ai_turn_on, sc::ToggleAiConnect),
             act(m.ai_settings, sc::AiConnectSettings)}));
    }

    return view;
}

// Help: updates, support and the About box.
std::vector<AppMenuItem> help_menu(const std::string& app_name) {
    const auto& s = l10n::shell();
    // The app's name is filled into the translated text, so each language can place it where its
    // grammar wants it.
    std::vector<AppMenuItem> help = {
        act(s.check_for_updates_menu, sc::CheckForUpdates),
        act(s.contact_support, sc::ContactSupport), sep(),
        act(l10n::fill_placeholders(s.about_app, {{"app", app_name}}), sc::About)};

    return help;
}

}  // namespace

ui::AppMenus build_menus(const MenuInputs& in) {
    const auto& m = l10n::menu();
    const auto& s = l10n::shell();
    // Without preferences the View menu's marks follow the defaults of a fresh Preferences object.
    const shell::Preferences prefs = in.preferences.value_or(shell::Preferences{});
    // The order here is the order of the menu bar. File, View and Help take their titles from the
    // shell's texts, the others from the editor's menu texts.
    return {AppMenu{std::string(s.file_menu), file_menu(in)},
            AppMenu{std::string(m.edit), edit_menu()},
            AppMenu{std::string(m.image), image_menu()},
            AppMenu{std::string(m.layer), layer_menu()},
            AppMenu{std::string(m.select), select_menu()},
            AppMenu{std::string(m.filter), filter_menu()},
            AppMenu{std::string(s.view), view_menu(in, prefs)},
            AppMenu{std::string(s.help), help_menu(in.app_name)}};
}

}  // namespace corvel_app::editor::commands
