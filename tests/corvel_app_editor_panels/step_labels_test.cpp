// The text of a recorded step in the History tab, and the formats folder runs offer.
#include <gtest/gtest.h>

#include "corvel_app/editor/panels/step_labels.h"
#include "l10n/l10n.h"

namespace corvel_app::editor::panels {
namespace {

namespace adj = records::adjust;
using namespace actions;

// Wraps the four values in an Adjust step, so that the cases below can change one at a time. The
// label depends on all of them: (0, -100, 0, false) reads "Remove colour", while the same numbers
// with colorize on, or with a hue of 10, read "Hue and saturation".
Step hue_saturation(float hue, float saturation, float lightness, bool colorize) {
    adj::HueSaturation h;
    h.hue = hue;
    h.saturation = saturation;
    h.lightness = lightness;
    h.colorize = colorize;
    return step::Adjust{records::Adjustment{h}, true};
}

// Labels come from a step's values as well as its kind. An angle is written with one decimal, so
// 90 reads "90.0°". An angle of -0.04 rounds to zero and must then lose its minus sign, giving
// "0.0°" and not "-0.0°".
TEST(StepLabels, EachKindOfStepReadsAsTheMenuNamesIt) {
    const struct {
        Step step;
        std::string text;
    } cases[] = {
        {hue_saturation(0, -100, 0, false), "Remove colour"},
        {hue_saturation(0, -100, 0, true), "Hue and saturation"},
        {hue_saturation(10, -100, 0, false), "Hue and saturation"},
        {step::Adjust{Local{local::ShadowsHighlights{}}, false}, "Shadows and highlights"},
        {step::Filter{AnyFilter{0, {}}}, "Blur"},
        {step::Auto{AutoHow::improve}, "Auto improve"},
        {step::Auto{AutoHow::color}, "Auto colour"},
        {step::Turn{TurnHow::counter_clockwise}, "Turn Left"},
        {step::Turn{TurnHow::flip_vertical}, "Mirror Picture Top to Bottom"},
        {step::ImageSize{1920, 1080, raster::ResampleFilter::bicubic}, "Picture size 1920 × 1080"},
        {step::ImageSize{1200, 800, raster::ResampleFilter::lanczos3, KeptSide::width},
         "Picture size: 1200 px wide, proportions kept"},
        {step::ImageSize{1200, 800, raster::ResampleFilter::bicubic, KeptSide::height},
         "Picture size: 800 px high, proportions kept"},
        {step::Rotate{90}, "Turn by an angle 90.0°"},
        {step::Rotate{12.5}, "Turn by an angle 12.5°"},
        {step::Rotate{-0.04}, "Turn by an angle 0.0°"},
        {step::Grayscale{}, "Greyscale"},
        {step::Flatten{}, "Flatten Picture"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports each wrong label.
    for (const auto& c : cases) EXPECT_EQ(step_label(c.step), c.text);
}

// With a kept side, the label names that side's measure alone, because the other follows from the
// proportions: width gives 1200, height gives 800.
TEST(StepLabels, AKeptSideReadsInTheUsersLanguage) {
    l10n::set_ui_language(1);
    EXPECT_EQ(
        step_label(step::ImageSize{1200, 800, raster::ResampleFilter::bicubic, KeptSide::width}),
        "Bildgröße: 1200 px breit, Proportionen beibehalten");
    EXPECT_EQ(
        step_label(step::ImageSize{1200, 800, raster::ResampleFilter::bicubic, KeptSide::height}),
        "Bildgröße: 800 px hoch, Proportionen beibehalten");
    // No kept side is passed here, so both measures appear, without the colon.
    EXPECT_EQ(step_label(step::ImageSize{1200, 800}), "Bildgröße 1200 × 800");
    // The language is shared by the whole process, so it goes back to English for the tests that
    // run after this one.
    l10n::set_ui_language(0);
}

// HEIC is added at the end, so the first five formats keep their places whether it is offered or
// not.
TEST(StepLabels, FolderRunsOfferFiveFormatsOrSixWithHeic) {
    const auto five = batch_formats(false);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[4].name, "PSD");
    const auto six = batch_formats(true);
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(six[5].format, 5);
    // A format's number equals its place in the list, so a chosen segment's index can serve as the
    // format.
    for (std::size_t i = 0; i < six.size(); ++i) EXPECT_EQ(six[i].format, i);
}

}  // namespace
}  // namespace corvel_app::editor::panels
