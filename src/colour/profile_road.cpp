#include "colour/detail/profile_road.h"

#include <lcms2_plugin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "colour/detail/lcms.h"

namespace colour::detail {

namespace {

// The library's rounding of a float to a 16-bit word, bit for bit: its quick floor adds a
// magic number and reads the low word, which also decides where NaN lands.
cmsUInt16Number saturate_word(double d) {
    d += 0.5;
    if (d <= 0) return 0;
    if (d >= 65535.0) return 0xffff;
    double shifted = d - 32767.0 + 68719476736.0 * 1.5;
    std::uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const auto low = std::int32_t(std::uint32_t(bits & 0xffffffffu));
    return cmsUInt16Number(cmsUInt16Number(low >> 16) + 32767);
}

float eval_curve(const cmsToneCurve* curve, float v) {
    // A table curve is a 16-bit one: the library's float answer is its word answer.
    if (cmsGetToneCurveParametricType(curve) == 0 && cmsIsToneCurveMultisegment(curve) == 0 &&
        cmsGetToneCurveEstimatedTableEntries(curve) > 0)
        return float(cmsEvalToneCurve16(curve, saturate_word(double(v) * 65535.0)) / 65535.0);
    return cmsEvalToneCurveFloat(curve, v);
}

constexpr unsigned most_channels = 16;  // of any stage; a profile's file may claim more

// Whether every stage is one to_xyz evaluates, each taking the channels the one before gives,
// from `channels` device channels into three.
bool supported(const cmsPipeline* p, unsigned channels) {
    if (cmsPipelineInputChannels(p) != channels || cmsPipelineOutputChannels(p) != 3) return false;
    unsigned given = channels;
    for (const cmsStage* s = cmsPipelineGetPtrToFirstStage(p); s; s = cmsStageNext(s)) {
        if (cmsStageInputChannels(s) != given || cmsStageOutputChannels(s) > most_channels)
            return false;
        given = cmsStageOutputChannels(s);
        switch (cmsStageType(s)) {
            case cmsSigCurveSetElemType:
            case cmsSigMatrixElemType:
                break;
            case cmsSigCLutElemType:
                if (static_cast<const _cmsStageCLutData*>(cmsStageData(s))->Params == nullptr)
                    return false;
                break;
            default:
                return false;
        }
    }
    return given == 3;
}

// The 16-bit tables' tag the library reads for `intent` from a device profile used as the
// source, none when it would take float tables or has none.
cmsTagSignature table_tag(cmsHPROFILE h, cmsUInt32Number intent) {
    const cmsTagSignature tables[4] = {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag,
                                       cmsSigAToB1Tag};
    const cmsTagSignature floats[4] = {cmsSigDToB0Tag, cmsSigDToB1Tag, cmsSigDToB2Tag,
                                       cmsSigDToB3Tag};
    if (intent > 3 || cmsIsTag(h, floats[intent])) return cmsTagSignature(0);
    if (cmsIsTag(h, tables[intent])) return tables[intent];
    return cmsIsTag(h, tables[0]) ? tables[0] : cmsTagSignature(0);
}

// Whether the tag is stored as a 16-bit lut ("mft2"), whose Lab is the older encoding.
bool stored_as_lut16(cmsHPROFILE h, cmsTagSignature tag) {
    unsigned char type[4] = {};
    if (cmsReadRawTag(h, tag, type, 4) < 4) return false;
    return std::memcmp(type, "mft2", 4) == 0;
}

}  // namespace

std::shared_ptr<const ProfileRoad> ProfileRoad::build(cmsHPROFILE source, cmsHPROFILE target,
                                                      cmsUInt32Number intent, bool bpc) {
    if (intent > INTENT_SATURATION) return nullptr;
    std::shared_ptr<ProfileRoad> road(new ProfileRoad);
    std::lock_guard g(creation_lock());
    const cmsColorSpaceSignature pcs = cmsGetPCS(source);
    if (pcs != cmsSigLabData && pcs != cmsSigXYZData) return nullptr;
    if (cmsGetDeviceClass(source) == cmsSigLinkClass ||
        cmsGetDeviceClass(source) == cmsSigAbstractClass)
        return nullptr;
    const cmsTagSignature tag = table_tag(source, intent);
    if (tag == cmsTagSignature(0)) return nullptr;
    const auto* tables = static_cast<const cmsPipeline*>(cmsReadTag(source, tag));
    if (!tables || !supported(tables, cmsChannelsOf(cmsGetColorSpace(source)))) return nullptr;
    road->tables_ = cmsPipelineDup(tables);
    if (!road->tables_) return nullptr;
    road->in_channels_ = cmsPipelineInputChannels(road->tables_);
    road->shaped_ = shape(road->tables_);
    road->lab_ = pcs == cmsSigLabData;
    if (road->lab_ && stored_as_lut16(source, tag)) road->v2_to_v4_ = 65535.0 / 65280.0;
    // The library's rule for the pair: asked for, and always for a newer screen profile at
    // perceptual or saturation; the black points as it finds them.
    const bool v4_rule = (intent == INTENT_PERCEPTUAL || intent == INTENT_SATURATION) &&
                         cmsGetEncodedICCversion(target) >= 0x4000000;
    if (bpc || v4_rule) {
        cmsCIEXYZ in{}, out{};
        cmsDetectBlackPoint(&in, source, intent, 0);
        cmsDetectDestinationBlackPoint(&out, target, intent, 0);
        if (in.X != out.X || in.Y != out.Y || in.Z != out.Z) {
            const cmsCIEXYZ* white = cmsD50_XYZ();
            const double bi[3] = {in.X, in.Y, in.Z}, bo[3] = {out.X, out.Y, out.Z};
            const double w[3] = {white->X, white->Y, white->Z};
            double scale[3], offset[3], off_by = 0;
            for (int c = 0; c < 3; ++c) {
                const double t = bi[c] - w[c];
                scale[c] = (bo[c] - w[c]) / t;
                offset[c] = -w[c] * (bo[c] - bi[c]) / t;
                // The library leaves out a scaling this close to none, its offset judged in
                // its own XYZ encoding.
                off_by += std::abs(scale[c] - 1) + std::abs(offset[c] / (1 + 32767.0 / 32768.0));
            }
            if (off_by >= 0.002)
                for (int c = 0; c < 3; ++c) {
                    road->bpc_scale_[c] = scale[c];
                    road->bpc_offset_[c] = offset[c];
                }
        }
    }
    return road;
}

ProfileRoad::~ProfileRoad() {
    if (tables_) cmsPipelineFree(tables_);
}

namespace {

// A curve stage of table curves only (a 16-bit table each), its words by word; empty else.
// `straight` when every curve gives each word back.
std::vector<cmsUInt16Number> curve_words(const cmsStage* s, bool& straight) {
    std::vector<cmsUInt16Number> words;
    straight = true;
    if (cmsStageType(s) != cmsSigCurveSetElemType) return words;
    const auto* d = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(s));
    for (unsigned c = 0; c < d->nCurves; ++c)
        if (cmsGetToneCurveParametricType(d->TheCurves[c]) != 0 ||
            cmsIsToneCurveMultisegment(d->TheCurves[c]))
            return {};
    words.resize(std::size_t(d->nCurves) << 16);
    for (unsigned c = 0; c < d->nCurves; ++c)
        for (std::uint32_t w = 0; w < 65536; ++w) {
            const cmsUInt16Number v = cmsEvalToneCurve16(d->TheCurves[c], cmsUInt16Number(w));
            words[(std::size_t(c) << 16) + w] = v;
            straight = straight && v == w;
        }
    return words;
}

}  // namespace

std::unique_ptr<ProfileRoad::Shaped> ProfileRoad::shape(const cmsPipeline* tables) {
    const cmsStage* in = cmsPipelineGetPtrToFirstStage(tables);
    const cmsStage* grid = in ? cmsStageNext(in) : nullptr;
    const cmsStage* out = grid ? cmsStageNext(grid) : nullptr;
    if (!out || cmsStageNext(out) || cmsStageType(grid) != cmsSigCLutElemType) return nullptr;
    const auto* g = static_cast<const _cmsStageCLutData*>(cmsStageData(grid));
    if (g->HasFloatValues) return nullptr;
    auto s = std::make_unique<Shaped>();
    bool straight_in = false, straight_out = false;
    s->in = curve_words(in, straight_in);
    s->out = curve_words(out, straight_out);
    if (s->in.empty() || s->out.empty()) return nullptr;
    if (straight_out) s->out.clear();
    s->grid = g->Params;
    return s;
}

namespace {

// The connection space's three values as XYZ relative to D50.
void pcs_to_xyz(const float* pcs, bool lab, double v2_to_v4, double* xyz) {
    if (lab) {
        const cmsCIELab l{double(float(pcs[0] * v2_to_v4)) * 100.0,
                          double(float(pcs[1] * v2_to_v4)) * 255.0 - 128.0,
                          double(float(pcs[2] * v2_to_v4)) * 255.0 - 128.0};
        cmsCIEXYZ r;
        cmsLab2XYZ(nullptr, &r, &l);
        xyz[0] = r.X;
        xyz[1] = r.Y;
        xyz[2] = r.Z;
    } else {
        for (int c = 0; c < 3; ++c) xyz[c] = double(pcs[c]) * (1 + 32767.0 / 32768.0);
    }
}

}  // namespace

void ProfileRoad::to_xyz(const float* device, std::size_t pixels, float* xyz) const {
    for (std::size_t p = 0; p < pixels; ++p, device += in_channels_, xyz += 3) {
        float pcs[3];
        if (shaped_)
            shaped(device, pcs);
        else
            walk(device, pcs);
        double v[3];
        pcs_to_xyz(pcs, lab_, v2_to_v4_, v);
        for (int c = 0; c < 3; ++c) xyz[c] = float(bpc_scale_[c] * v[c] + bpc_offset_[c]);
    }
}

void ProfileRoad::shaped(const float* device, float* pcs) const {
    const Shaped& s = *shaped_;
    cmsUInt16Number in16[most_channels], out16[most_channels];
    for (unsigned i = 0; i < in_channels_; ++i)
        in16[i] = s.in[(std::size_t(i) << 16) + saturate_word(double(device[i]) * 65535.0)];
    const auto* params = static_cast<const cmsInterpParams*>(s.grid);
    params->Interpolation.Lerp16(in16, out16, params);
    for (std::size_t c = 0; c < 3; ++c)
        pcs[c] = s.out.empty() ? float(out16[c]) / 65535.0f
                               : float(s.out[(c << 16) + out16[c]] / 65535.0);
}

void ProfileRoad::walk(const float* device, float* pcs) const {
    {
        float a[most_channels], b[most_channels];
        std::copy_n(device, in_channels_, a);
        float *x = a, *y = b;
        for (const cmsStage* s = cmsPipelineGetPtrToFirstStage(tables_); s; s = cmsStageNext(s)) {
            const unsigned ni = cmsStageInputChannels(s), no = cmsStageOutputChannels(s);
            switch (cmsStageType(s)) {
                case cmsSigCurveSetElemType: {
                    const auto* d = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(s));
                    for (unsigned i = 0; i < ni; ++i) y[i] = eval_curve(d->TheCurves[i], x[i]);
                    break;
                }
                case cmsSigCLutElemType: {
                    const auto* d = static_cast<const _cmsStageCLutData*>(cmsStageData(s));
                    if (d->HasFloatValues) {
                        d->Params->Interpolation.LerpFloat(x, y, d->Params);
                    } else {
                        cmsUInt16Number in16[most_channels], out16[most_channels];
                        for (unsigned i = 0; i < ni; ++i) in16[i] = saturate_word(x[i] * 65535.0);
                        d->Params->Interpolation.Lerp16(in16, out16, d->Params);
                        for (unsigned i = 0; i < no; ++i) y[i] = float(out16[i]) / 65535.0f;
                    }
                    break;
                }
                default: {  // a matrix, as supported() left no other
                    const auto* d = static_cast<const _cmsStageMatrixData*>(cmsStageData(s));
                    for (unsigned i = 0; i < no; ++i) {
                        double v = 0;
                        for (unsigned j = 0; j < ni; ++j) v += double(x[j]) * d->Double[i * ni + j];
                        if (d->Offset) v += d->Offset[i];
                        y[i] = float(v);
                    }
                    break;
                }
            }
            std::swap(x, y);
        }
        std::copy_n(x, 3, pcs);
    }
}

}  // namespace colour::detail
