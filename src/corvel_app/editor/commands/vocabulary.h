/*
 * Gives each editor command a fixed text name and builds the commands that carry a value. A plain
 * command is identified by its name alone, while four inline builders pair a name with a number or
 * an optional number and return a ready Command. The names are compile-time views of string
 * literals, so they stay valid for the whole run and can be compared or copied at any moment. The
 * table of registered commands has its length fixed in its type, which ties the number of kinds to
 * the declarations here. Registration has to come before anything that looks commands up in the
 * registry.
 */
#pragma once
// The editor's command vocabulary: 115 kinds, each named "corvel::<Kind>". Four carry data
// (an adjustment, a filter, a recent-file position, an optional channel); the rest are plain.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/keymap/command.h"

namespace corvel_app::editor::commands {

using shell::keymap::Command;

// Every kind's full name.
namespace names {
// Nothing walks these constants, so declaring one does not add it to the vocabulary. A new kind
// needs its constant here, its entry in the array and a higher command_count, 115 becoming 116 for
// one more. The identifier and the literal are also two separate spellings: the compiler checks
// the first, but a slip inside the quotes still compiles and gives the command a different name.
inline constexpr std::string_view DuplicateDocument = "corvel::DuplicateDocument";
inline constexpr std::string_view CopyMerged = "corvel::CopyMerged";
inline constexpr std::string_view Paste = "corvel::Paste";
inline constexpr std::string_view Delete = "corvel::Delete";
inline constexpr std::string_view Fill = "corvel::Fill";
inline constexpr std::string_view Undo = "corvel::Undo";
inline constexpr std::string_view Redo = "corvel::Redo";
inline constexpr std::string_view Cut = "corvel::Cut";
// This text is also the beginning of "corvel::CopyMerged", so names must be compared whole. A test
// for a leading match would take one command for the other.
inline constexpr std::string_view Copy = "corvel::Copy";
inline constexpr std::string_view Stroke = "corvel::Stroke";
inline constexpr std::string_view FlipLayerV = "corvel::FlipLayerV";
inline constexpr std::string_view SelectAll = "corvel::SelectAll";
inline constexpr std::string_view Deselect = "corvel::Deselect";
inline constexpr std::string_view Reselect = "corvel::Reselect";
inline constexpr std::string_view ContentAwareFill = "corvel::ContentAwareFill";
inline constexpr std::string_view FreeTransform = "corvel::FreeTransform";
inline constexpr std::string_view NumericTransform = "corvel::NumericTransform";
inline constexpr std::string_view FlipLayerH = "corvel::FlipLayerH";
inline constexpr std::string_view InvertSelection = "corvel::InvertSelection";
inline constexpr std::string_view SmoothSelection = "corvel::SmoothSelection";
inline constexpr std::string_view ColorRange = "corvel::ColorRange";
inline constexpr std::string_view SelectSubject = "corvel::SelectSubject";
inline constexpr std::string_view NewDocument = "corvel::NewDocument";
inline constexpr std::string_view FeatherSelection = "corvel::FeatherSelection";
inline constexpr std::string_view ExpandSelection = "corvel::ExpandSelection";
inline constexpr std::string_view ContractSelection = "corvel::ContractSelection";
inline constexpr std::string_view BorderSelection = "corvel::BorderSelection";
inline constexpr std::string_view RemoveBackground = "corvel::RemoveBackground";
inline constexpr std::string_view RefineEdge = "corvel::RefineEdge";
inline constexpr std::string_view NewGroup = "corvel::NewGroup";
inline constexpr std::string_view GroupLayers = "corvel::GroupLayers";
inline constexpr std::string_view Ungroup = "corvel::Ungroup";
inline constexpr std::string_view SelectionFromLayer = "corvel::SelectionFromLayer";
inline constexpr std::string_view NewLayer = "corvel::NewLayer";
inline constexpr std::string_view DuplicateLayer = "corvel::DuplicateLayer";
inline constexpr std::string_view DeleteLayer = "corvel::DeleteLayer";
inline constexpr std::string_view MergeDown = "corvel::MergeDown";
inline constexpr std::string_view MergeVisible = "corvel::MergeVisible";
inline constexpr std::string_view BringForward = "corvel::BringForward";
inline constexpr std::string_view SendBackward = "corvel::SendBackward";
inline constexpr std::string_view SendToBack = "corvel::SendToBack";
inline constexpr std::string_view AddMask = "corvel::AddMask";
inline constexpr std::string_view Flatten = "corvel::Flatten";
inline constexpr std::string_view Rasterize = "corvel::Rasterize";
inline constexpr std::string_view BringToFront = "corvel::BringToFront";
// Shares its first 15 characters with "corvel::AddMask", as "corvel::AddMaskFromSelection" does.
// The three are separate plain kinds, with the variant spelled in the name instead of carried as a
// value.
inline constexpr std::string_view AddMaskHidden = "corvel::AddMaskHidden";
inline constexpr std::string_view AddMaskFromSelection = "corvel::AddMaskFromSelection";
inline constexpr std::string_view ToggleClip = "corvel::ToggleClip";
inline constexpr std::string_view NewFillSolid = "corvel::NewFillSolid";
inline constexpr std::string_view NewFillGradient = "corvel::NewFillGradient";
inline constexpr std::string_view NewFillPattern = "corvel::NewFillPattern";
inline constexpr std::string_view ApplyMask = "corvel::ApplyMask";
inline constexpr std::string_view DeleteMask = "corvel::DeleteMask";
inline constexpr std::string_view ToggleMaskEdit = "corvel::ToggleMaskEdit";
inline constexpr std::string_view ImageSize = "corvel::ImageSize";
inline constexpr std::string_view RotateArbitrary = "corvel::RotateArbitrary";
inline constexpr std::string_view FlipCanvasH = "corvel::FlipCanvasH";
inline constexpr std::string_view FlipCanvasV = "corvel::FlipCanvasV";
inline constexpr std::string_view CropToSelection = "corvel::CropToSelection";
inline constexpr std::string_view CanvasSize = "corvel::CanvasSize";
// The three fixed rotations are kinds of their own, so each can be named without a value beside
// it.
inline constexpr std::string_view Rotate180 = "corvel::Rotate180";
inline constexpr std::string_view RotateCw = "corvel::RotateCw";
inline constexpr std::string_view RotateCcw = "corvel::RotateCcw";
inline constexpr std::string_view Trim = "corvel::Trim";
inline constexpr std::string_view AutoTone = "corvel::AutoTone";
inline constexpr std::string_view AutoContrast = "corvel::AutoContrast";
inline constexpr std::string_view AutoColor = "corvel::AutoColor";
inline constexpr std::string_view AutoImprove = "corvel::AutoImprove";
inline constexpr std::string_view ModeRgb = "corvel::ModeRgb";
inline constexpr std::string_view ModeGray = "corvel::ModeGray";
inline constexpr std::string_view Depth8 = "corvel::Depth8";
inline constexpr std::string_view Depth16 = "corvel::Depth16";
// Carries no filter number, unlike OpenFilter. Which filter to run again is remembered in the
// commands' own state, reached through CommandsKeeping, so the name alone does not determine the
// result.
inline constexpr std::string_view RepeatFilter = "corvel::RepeatFilter";
inline constexpr std::string_view RotateViewLeft = "corvel::RotateViewLeft";
inline constexpr std::string_view RotateViewRight = "corvel::RotateViewRight";
inline constexpr std::string_view ResetView = "corvel::ResetView";
inline constexpr std::string_view ToggleRulers = "corvel::ToggleRulers";
inline constexpr std::string_view ZoomIn = "corvel::ZoomIn";
inline constexpr std::string_view ZoomOut = "corvel::ZoomOut";
inline constexpr std::string_view FitScreen = "corvel::FitScreen";
inline constexpr std::string_view ActualSize = "corvel::ActualSize";
inline constexpr std::string_view Revert = "corvel::Revert";
inline constexpr std::string_view Export = "corvel::Export";
inline constexpr std::string_view QuickExportPng = "corvel::QuickExportPng";
inline constexpr std::string_view Place = "corvel::Place";
// The Toggle kinds are plain, so a command cannot say whether on or off is wanted. Sending the
// same one twice is not a way to make sure of a state.
inline constexpr std::string_view ToggleGrid = "corvel::ToggleGrid";
inline constexpr std::string_view ClearGuides = "corvel::ClearGuides";
inline constexpr std::string_view NewGuide = "corvel::NewGuide";
inline constexpr std::string_view TogglePanels = "corvel::TogglePanels";
inline constexpr std::string_view ShowStart = "corvel::ShowStart";
inline constexpr std::string_view ToggleGuides = "corvel::ToggleGuides";
inline constexpr std::string_view TogglePixelGrid = "corvel::TogglePixelGrid";
inline constexpr std::string_view LockGuides = "corvel::LockGuides";
inline constexpr std::string_view ToggleSnap = "corvel::ToggleSnap";
inline constexpr std::string_view ShowShortcuts = "corvel::ShowShortcuts";
inline constexpr std::string_view CommandPalette = "corvel::CommandPalette";
inline constexpr std::string_view LayerStyle = "corvel::LayerStyle";
inline constexpr std::string_view CenterLayerH = "corvel::CenterLayerH";
inline constexpr std::string_view CenterLayerV = "corvel::CenterLayerV";
inline constexpr std::string_view SwapColors = "corvel::SwapColors";
inline constexpr std::string_view DefaultColors = "corvel::DefaultColors";
inline constexpr std::string_view CancelTool = "corvel::CancelTool";
inline constexpr std::string_view FinishTool = "corvel::FinishTool";
inline constexpr std::string_view SaveSelection = "corvel::SaveSelection";
inline constexpr std::string_view LoadSelection = "corvel::LoadSelection";
// This kind, the next two and OpenAdjustment are the ones with data. Make them with the builders
// at the end of the header, which give the value its exact type: a bare 3 written into a Command
// would be an int, while open_filter(3) passes a std::uint8_t.
inline constexpr std::string_view OpenFilter = "corvel::OpenFilter";
inline constexpr std::string_view OpenRecent = "corvel::OpenRecent";
inline constexpr std::string_view ViewChannel = "corvel::ViewChannel";
inline constexpr std::string_view ToggleQuickMask = "corvel::ToggleQuickMask";
inline constexpr std::string_view ToggleNavigator = "corvel::ToggleNavigator";
inline constexpr std::string_view Liquify = "corvel::Liquify";
inline constexpr std::string_view OpenAdjustment = "corvel::OpenAdjustment";
// A plain kind whose text begins three others: OpenFilter, OpenRecent and OpenAdjustment. Only a
// comparison of the full string tells them apart.
inline constexpr std::string_view Open = "corvel::Open";
inline constexpr std::string_view Save = "corvel::Save";
inline constexpr std::string_view SaveAs = "corvel::SaveAs";
}  // namespace names

// One for each constant above: 111 plain kinds and the four with data. The number is part of the
// return type of vocabulary(), so changing it changes that type for every user. A std::array
// refuses more initialisers than its size, but accepts fewer and value-initialises the rest where
// the element type allows it, so a count set too high can leave blank entries at the end.
inline constexpr std::size_t command_count = 115;

// The vocabulary in its order ("corvel::DuplicateDocument" first, "corvel::SaveAs" last).
const std::array<shell::keymap::RegisteredCommand, command_count>& vocabulary();

// Joins the vocabulary to the registry of commands once, before any key map, menu or palette
// is built; the registry then meets "corvel::SaveAs" first. Calling it again does nothing.
void register_editor_commands();

// The values of the four kinds with data.
inline Command open_adjustment(std::uint8_t adjust_sheet_kind) {
    // The conversion is written out because std::string does not convert implicitly from a
    // string_view. The command gets its own copy of the characters.
    return Command{std::string(names::OpenAdjustment), adjust_sheet_kind};
}
// The parameter holds 0 to 255, and a wider integer is reduced modulo 256 at the call: 300 would
// arrive as 44. Check the range before calling, since the original number is gone by the time the
// body runs.
inline Command open_filter(std::uint8_t filter_kind) {
    return Command{std::string(names::OpenFilter), filter_kind};
}
// No list is consulted here, so position 3 is packed the same way whether ten files are listed or
// none. The type is unsigned: a -1 meant as "not found" would become 2^64 - 1.
inline Command open_recent(std::uint64_t position) {
    return Command{std::string(names::OpenRecent), position};
}
// No channel: all channels.
inline Command view_channel(std::optional<std::uint64_t> channel) {
    // The optional is passed on whole, which keeps "no channel" distinct from channel 0:
    // std::nullopt stands for all channels, while 0 is a present value naming one. Neither 0 nor
    // -1 can serve as a marker for all.
    return Command{std::string(names::ViewChannel), channel};
}

}  // namespace corvel_app::editor::commands
