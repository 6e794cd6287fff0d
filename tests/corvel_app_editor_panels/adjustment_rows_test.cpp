// The adjustment menu's entries as the one table of kinds gives them: each entry's id, name,
// starting record and settings, and the entry and layer name a record goes by.
#include <gtest/gtest.h>

#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/panels/adjust_settings.h"

namespace corvel_app::editor::panels {
namespace {

// Builds one line of text for each menu entry and compares it whole, so a change to a name, a JSON
// field, a starting value or a row label shows up in a single readable difference.
TEST(AdjustmentRows, EveryEntryKeepsItsIdNameStartAndSettings) {
    // Entries follow the menu order, and their positions are the numbers other tests use: 5 is hue
    // and saturation, 13 the gradient map, 17 desaturate. A missing entry still compiles and
    // leaves a null pointer at the end, so add the text together with the kind. The values after
    // the last bar are shown values, not stored ones: a threshold of 0.5 appears as 127.5, and the
    // photo filter's hue comes from its colour, 60 * (0.54 - 0.1) / (0.93 - 0.1) = 31.807. Digits
    // such as 60.000004 are float rounding, so even reordering the arithmetic can change the text.
    const char* expected[adjustment_choice_count] = {
        "brightness_contrast | Brightness and contrast | "
        "{\"kind\":\"brightness-contrast\",\"brightness\":0.0,\"contrast\":0.0,\"legacy\":false} | "
        "Brightness=0.000000 Contrast=0.000000",
        "levels | Levels | "
        "{\"kind\":\"levels\",\"channels\":[{\"in_black\":0.0,\"in_white\":1.0,\"gamma\":1.0,\"out_"
        "black\":0.0,\"out_white\":1.0}]} | Darkest input=0.000000 Midtones=1.000000 Brightest "
        "input=255.000000 Darkest output=0.000000 Brightest output=255.000000",
        "curves | Curves | {\"kind\":\"curves\",\"curves\":[[[0.0,0.0],[1.0,1.0]]]} |",
        "exposure | Exposure | "
        "{\"kind\":\"exposure\",\"exposure\":0.0,\"offset\":0.0,\"gamma\":1.0} | Exposure=0.000000 "
        "Offset=0.000000 Gamma=1.000000",
        "vibrance | Vibrance | {\"kind\":\"vibrance\",\"vibrance\":0.0,\"saturation\":0.0} | "
        "Vibrance=0.000000 Saturation=0.000000",
        "hue_saturation | Hue and saturation | "
        "{\"kind\":\"hue-saturation\",\"hue\":0.0,\"saturation\":0.0,\"lightness\":0.0,"
        "\"colorize\":false} | Hue=0.000000 Saturation=0.000000 Lightness=0.000000 Tint in one "
        "colour=0.000000",
        "color_balance | Colour balance | "
        "{\"kind\":\"color-balance\",\"shadows\":[0.0,0.0,0.0],\"midtones\":[0.0,0.0,0.0],"
        "\"highlights\":[0.0,0.0,0.0],\"preserve_luminosity\":true} | Cyan to red=0.000000 Magenta "
        "to green=0.000000 Yellow to blue=0.000000 Cyan to red=0.000000 Magenta to green=0.000000 "
        "Yellow to blue=0.000000 Cyan to red=0.000000 Magenta to green=0.000000 Yellow to "
        "blue=0.000000 Keep brightness=1.000000",
        "black_white | Black and white | "
        "{\"kind\":\"black-white\",\"weights\":[40.0,60.0,40.0,60.0,20.0,80.0],\"tint\":null} | "
        "Reds=40.000000 Yellows=60.000000 Greens=40.000000 Cyans=60.000000 Blues=20.000000 "
        "Magentas=80.000000",
        "photo_filter | Photo filter | "
        "{\"kind\":\"photo-filter\",\"color\":[0.93,0.54,0.1],\"density\":0.25,\"preserve_"
        "luminosity\":true} | Hue=31.807234 Strength=25.000000 Keep brightness=1.000000",
        "channel_mixer | Mix colour channels | "
        "{\"kind\":\"channel-mixer\",\"rows\":[[100.0,0.0,0.0,0.0],[0.0,100.0,0.0,0.0],[0.0,0.0,"
        "100.0,0.0]],\"monochrome\":false} | Red from red=100.000000 Red from green=0.000000 Red "
        "from blue=0.000000 Green from red=0.000000 Green from green=100.000000 Green from "
        "blue=0.000000 Blue from red=0.000000 Blue from green=0.000000 Blue from blue=100.000000 "
        "One colour only=0.000000",
        "invert | Invert colours | {\"kind\":\"invert\"} |",
        "posterize | Fewer colours | {\"kind\":\"posterize\",\"levels\":4} | Steps=4.000000",
        "threshold | Black or white | {\"kind\":\"threshold\",\"level\":0.5} | Level=127.500000",
        "gradient_map | Colour by brightness | "
        "{\"kind\":\"gradient-map\",\"stops\":[{\"position\":0.0,\"color\":[0.06,0.075,0.15]},{"
        "\"position\":1.0,\"color\":[1.0,0.8333334,0.5]}],\"reverse\":false} | Dark "
        "colour=230.000000 Dark colour strength=60.000004 Light colour=40.000004 Light colour "
        "strength=50.000000",
        "selective_color | Adjust one colour | "
        "{\"kind\":\"selective-color\",\"family\":0,\"cmyk\":[0.0,0.0,0.0,0.0]} | Colour "
        "family=0.000000 Cyan=0.000000 Magenta=0.000000 Yellow=0.000000 Black=0.000000",
        "shadows_highlights | Shadows and highlights | "
        "{\"kind\":\"shadows-highlights\",\"shadows\":35.0,\"highlights\":0.0} | Shadows=35.000000 "
        "Highlights=0.000000",
        "replace_color | Replace a colour | "
        "{\"kind\":\"replace-color\",\"hue\":0.0,\"tolerance\":30.0,\"shift\":0.0,\"saturation\":0."
        "0,\"brightness\":0.0} | Colour to replace=0.000000 How close=30.000000 Shift the "
        "hue=0.000000 Saturation=0.000000 Brightness=0.000000",
        "desaturate | Remove colour | "
        "{\"kind\":\"hue-saturation\",\"hue\":0.0,\"saturation\":-100.0,\"lightness\":0.0,"
        "\"colorize\":false} | Hue=0.000000 Saturation=-100.000000 Lightness=0.000000 Tint in one "
        "colour=0.000000",
    };
    for (AdjustmentChoice c = 0; c < adjustment_choice_count; ++c) {
        const records::Adjustment a = adjustment_default_for_kind(c);
        // A new writer for each entry keeps one record's JSON out of the next. The compact layout
        // puts no spaces or line breaks in the text, which the expected strings rely on.
        common::JsonWriter w(common::JsonWriter::Layout::compact);
        records::write_adjustment_json(w, a);
        // Ends with a bar and no space, because each setting adds its own leading space. An entry
        // without rows, such as curves or invert, therefore ends right at the bar.
        std::string line = std::string(adjustment_ids[c]) + " | " +
                           std::string(adjustment_display_name(c)) + " | " + w.take() + " |";
        // std::to_string always prints six decimals, whatever the row's own decimals say, so 4
        // steps appear as 4.000000.
        for (const AdjustmentSetting& s : adjustment_settings(a))
            line += " " + std::string(s.label) + "=" + std::to_string(s.value);
        EXPECT_EQ(line, expected[c]) << int(c);
        // The way back from record to entry. It matters most for entries 5 and 17, which both
        // write the kind hue-saturation and differ only in a saturation of 0 or -100.
        EXPECT_EQ(adjustment_name_index(a), c);
        // A layer made from the record must carry the menu's wording, so the desaturating record
        // is called Remove colour here too, not Hue and saturation.
        EXPECT_EQ(actions::adjustment_layer_name(a), adjustment_display_name(c));
    }
}

}  // namespace
}  // namespace corvel_app::editor::panels
