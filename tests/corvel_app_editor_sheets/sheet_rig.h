/*
 * Puts an editor on a fake clock, fake toasts and an executor that runs work when told to, so a
 * test decides when previews and jobs happen. A test calls picture() first, which opens a tab and
 * keeps its layer's id; settle() then runs what is waiting. The readers compare that layer in the
 * document the canvas shows with the same layer in the tab's own document, which tells a preview
 * from an applied change.
 */
#pragma once
// An editor on fake ports with one small RGB picture, for the sheets' model tests.
#include <memory>
#include <vector>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/sheet.h"
#include "corvel_app_ops/fixtures.h"
#include "support/editor_fakes.h"
#include "support/manual_executor.h"

namespace corvel_app::editor::sheets {

using test_support::FakeClock;
using test_support::FakeToasts;

struct SheetRig {
    FakeClock clock;
    FakeToasts toasts;
    tasks::ManualExecutor exec;
    std::vector<std::string> notices;
    // Stands after the clock, toasts and executor because it is built from their addresses:
    // members are built in order and destroyed in reverse, so the ports are there for the editor's
    // whole life.
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.clock = &clock;
        s.toasts = &toasts;
        s.executor = &exec;
        auto e = Editor::create(s);
        e->files_part().change_file_services([&](FileServices& s) {
            // The callback keeps the rig's address, so a rig has to stay where it was built.
            s.notice = [this](FileNotice n) { notices.push_back(n.text); };
        });
        return e;
    }();
    std::uint32_t layer = 0;

    // A picture (8 x 8 unless told) of one pixel layer in (0.2, 0.4, 0.6).
    Editor::Tab& picture(std::int32_t side = 8) {
        raster::Document d = ops_test::document(std::uint32_t(side), std::uint32_t(side));
        layer = ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, side, side},
                                    {0.2f, 0.4f, 0.6f, 1}));
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        editor->current_tab()->active_layer = layer;
        return *editor->current_tab();
    }
    static float red(const raster::Document& d, std::uint32_t id, int x = 0, int y = 0) {
        const raster::Layer* l = raster::find_layer_by_id(d, id);
        return ops_test::pixel(std::get<raster::PixelContent>(l->kind).image, x, y)[0];
    }
    float shown_red(int x = 0, int y = 0) const {
        return red(*editor->canvas_refresh().shown_document(), layer, x, y);
    }
    float tab_red(int x = 0, int y = 0) const {
        return red(editor->current_tab()->document(), layer, x, y);
    }
    // Finishes every waiting preview and job, as an idle machine would.
    void settle() {
        // Goes round more than once because a job that runs may queue another or start a new
        // delay.
        for (int i = 0; i < 4; ++i) {
            exec.advance(std::chrono::milliseconds(1000));
            exec.drain();
        }
    }
    template <class S>
    S* open_sheet() {
        // Null when no sheet is shown or the one shown is of another type. The pointer owns
        // nothing, so fetch it again after a sheet closes.
        return dynamic_cast<S*>(editor->sheets_host().shown_sheet().get());
    }
};

}  // namespace corvel_app::editor::sheets
