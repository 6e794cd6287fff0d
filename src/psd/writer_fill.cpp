// Fill layers as the descriptors "SoCo" and "GdFl" hold them, in the item order other
// applications write.
#include <algorithm>
#include <cmath>
#include <memory>

#include "psd/writer_fill.h"

namespace psd {

namespace {

void add_object(Descriptor& d, const char* key, Descriptor inner) {
    add(d, key, std::make_unique<Descriptor>(std::move(inner)));
}

// A stop position as 0..4096; a position that is not a number counts as 0.
std::int32_t stop_location(double position) {
    // Clamping lets a NaN through, and converting one to an integer is undefined, so it is caught
    // first. Infinities need no such care: they clamp to 0 or 1. A position of 0.25 gives 1024,
    // and 1.5 gives 4096.
    if (std::isnan(position)) return 0;
    return std::int32_t(std::round(std::clamp(position, 0.0, 1.0) * 4096));
}

// The kinds are numbered as PsdGradient::kind lists them. 0 and any number above 4 are written as
// linear, so an unknown kind still yields a valid key. Keys are four characters long, hence the
// trailing spaces.
const char* gradient_type_key(std::uint8_t kind) {
    switch (kind) {
        case 1:
            return "Rdl ";
        case 2:
            return "Angl";
        case 3:
            return "Rflc";
        case 4:
            return "Dmnd";
        default:
            return "Lnr ";
    }
}

}  // namespace

// Looks up the form for the colour's space in psd_colour_forms, which gives the class, the item
// keys and the factor from `colour.c` to the written value. A space without a form there would
// leave the descriptor with neither class nor items.
Descriptor colour_descriptor(const PsdColour& colour) {
    Descriptor d;
    for (const PsdColourForm& form : psd_colour_forms) {
        if (form.space != colour.space) continue;
        d.class_id = form.class_id;
        for (std::size_t k = 0; k < form.count; ++k) add(d, form.keys[k], colour.c[k] * form.scale);
    }
    return d;
}

Descriptor solid_fill_descriptor(const PsdColour& colour) {
    Descriptor d;
    d.class_id = "null";
    add_object(d, "Clr ", colour_descriptor(colour));
    return d;
}

// Builds from the inside out: the stops, then the "Grdn" object that takes them over, then the
// outer descriptor with the geometry. The order of the add calls is the item order in the file, so
// keep it when adding an item.
Descriptor gradient_fill_descriptor(const PsdGradient& g) {
    DescriptorList colours;
    for (const auto& s : g.stops) {
        Descriptor stop;
        stop.class_id = "Clrt";
        add_object(stop, "Clr ", colour_descriptor(s.colour));
        add(stop, "Type", EnumValue{"Clry", "UsrS"});
        add(stop, "Lctn", stop_location(s.position));
        add(stop, "Mdpn", std::int32_t(50));
        colours.push_back(DescriptorValue{std::make_unique<Descriptor>(std::move(stop))});
    }
    // Other readers expect transparency stops: without any, the gradient is opaque end to end.
    std::vector<PsdOpacityStop> opacity = g.opacity;
    // The two stops land at locations 0 and 4096, each with an opacity of 100 percent. They go
    // into a local copy because `g` is the caller's.
    if (opacity.empty()) opacity = {{0, 1}, {1, 1}};
    DescriptorList transparency;
    for (const auto& o : opacity) {
        Descriptor stop;
        stop.class_id = "TrnS";
        add(stop, "Opct", UnitFloat{key_of("#Prc"), o.opacity * 100});
        add(stop, "Lctn", stop_location(o.position));
        add(stop, "Mdpn", std::int32_t(50));
        transparency.push_back(DescriptorValue{std::make_unique<Descriptor>(std::move(stop))});
    }

    Descriptor grad;
    grad.class_id = "Grdn";
    add(grad, "Nm  ", std::string("Custom"));
    add(grad, "GrdF", EnumValue{"GrdF", "CstS"});
    add(grad, "Intr", 4096.0);
    add(grad, "Clrs", std::move(colours));
    add(grad, "Trns", std::move(transparency));

    Descriptor d;
    d.class_id = "null";
    add(d, "Angl", UnitFloat{key_of("#Ang"), g.angle});
    add(d, "Type", EnumValue{"GrdT", gradient_type_key(g.kind)});
    add(d, "Rvrs", g.reverse);
    add(d, "Scl ", UnitFloat{key_of("#Prc"), g.scale});
    // A NaN compares unequal to 0, so the finite tests are needed to keep it out of the file.
    // Offsets of 0 and 25 write both items; 0 and 0, or NaN and 25, write no "Ofst" at all.
    if ((g.offset_x != 0 || g.offset_y != 0) && std::isfinite(g.offset_x) &&
        std::isfinite(g.offset_y)) {
        Descriptor point;
        point.class_id = "Pnt ";
        add(point, "Hrzn", UnitFloat{key_of("#Prc"), g.offset_x});
        add(point, "Vrtc", UnitFloat{key_of("#Prc"), g.offset_y});
        add_object(d, "Ofst", std::move(point));
    }
    add_object(d, "Grad", std::move(grad));
    return d;
}

PsdColour psd_colour_from_mode(raster::ColourMode mode, std::span<const float> samples) {
    // Reads past the end give 0 before the mode's formula is applied, so a missing grey or CMYK
    // sample becomes 1 - 0 = 1, full ink.
    auto s = [&](std::size_t i) { return i < samples.size() ? double(samples[i]) : 0.0; };
    PsdColour out;
    switch (mode) {
        case raster::ColourMode::rgb:
            out.space = PsdColour::Space::rgb;
            out.c = {s(0), s(1), s(2), 0};
            break;
        case raster::ColourMode::cmyk:
            out.space = PsdColour::Space::cmyk;
            // Stored CMYK samples run opposite to ink: a sample of 0.25 becomes 0.75 ink, and 1
            // means no ink.
            out.c = {1 - s(0), 1 - s(1), 1 - s(2), 1 - s(3)};
            break;
        case raster::ColourMode::lab:
            out.space = PsdColour::Space::lab;
            // Samples of 0..1 spread over L 0..100 and a, b -128..127. A stored 128/255 is the
            // neutral 0, while a missing a or b comes out as -128.
            out.c = {100 * s(0), 255 * s(1) - 128, 255 * s(2) - 128, 0};
            break;
        case raster::ColourMode::gray:
            out.space = PsdColour::Space::gray;
            out.c = {1 - s(0), 0, 0, 0};
            break;
    }
    return out;
}

}  // namespace psd
