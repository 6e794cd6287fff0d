/*
 * Turns a picture into a normalised float tensor, runs it through an open session and scales the
 * answer back into one byte per picture pixel. Control enters at run_model_on_picture, which
 * prepares the input first, runs the model under the session's lock, and checks the output's type,
 * location and shape before any value is read. Both scaling steps use the same tables of sample
 * positions, computed once per axis and then only read. The parallel workers write separate rows,
 * so they need no lock between them.
 */
#include "models/picture_model.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/pool.h"
#include "models/detail/session_detail.h"

namespace models {
namespace {

// Where one output position samples its source: two neighbours and the weight of the second.
struct Tap {
    // Both indices stay within 0 to src - 1 and f within 0 to 1. At the far edge i0 and i1 are the
    // same sample, so a reader never needs a bounds check.
    std::uint32_t i0, i1;
    float f;
};

// For `n` positions over a source of `src` samples, centres aligned.
std::vector<Tap> taps(std::uint32_t n, std::uint32_t src) {
    std::vector<Tap> out(n);
    // src must be at least 1, since 0 - 1 would wrap to a huge index. The picture checks and the
    // output shape checks ensure this before the call.
    const float last = static_cast<float>(src - 1);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The half-pixel shifts line up centres. Shrinking 4 samples to 2 gives s = 0.5 and 2.5,
        // so each position averages two neighbours; growing 2 to 4 starts at s = -0.25.
        float s =
            (static_cast<float>(i) + 0.5f) * static_cast<float>(src) / static_cast<float>(n) - 0.5f;
        // Positions outside the source repeat the edge sample. Clamping must come before the cast,
        // because converting a float such as -1.5 to unsigned is undefined.
        s = std::clamp(s, 0.0f, last);
        std::uint32_t i0 = static_cast<std::uint32_t>(s);
        out[i] = {i0, std::min(i0 + 1, src - 1), s - static_cast<float>(i0)};
    }
    return out;
}

// Rounds the scaled side to a whole number, then up to a multiple. A 3000 x 2000 picture with long
// side 1024 and multiple 32 has height 682.67, then 683, then 704. The multiple must not be 0, as
// it is a divisor.
std::uint32_t scaled_side(std::uint32_t side, float scale, std::uint32_t multiple) {
    float r = std::round(static_cast<float>(side) * scale);
    // Range is tested before the cast because converting a float that does not fit the integer
    // type is undefined.
    std::uint64_t w = r <= 0               ? 0
                      : r >= 4294967295.0f ? 4294967295ull
                                           : static_cast<std::uint64_t>(r);
    std::uint64_t up = (w + multiple - 1) / multiple * multiple;
    // A very thin picture can round to 0 here; it still gets one full multiple, so the tensor has
    // no empty side.
    up = std::max<std::uint64_t>(up, multiple);
    // The cap is the largest multiple that fits 32 bits, so the narrowing cannot wrap and the
    // result stays a multiple.
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(up, 4294967295ull / multiple * multiple));
}

// Formats a shape for error messages, for example [1, 1, 256, 256]; an empty shape gives [].
std::string dims_text(const std::vector<std::int64_t>& dims) {
    std::string s = "[";
    for (std::size_t i = 0; i < dims.size(); ++i) s += (i ? ", " : "") + std::to_string(dims[i]);
    return s + "]";
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> model_input_size(const PictureModelSpec& spec,
                                                         std::uint32_t width,
                                                         std::uint32_t height) {
    if (spec.resize_mode == 1) return {spec.width, spec.height};
    // One scale for both sides keeps the proportions, and the longer side lands on long_side
    // before rounding to the multiple. Width and height must not both be 0; prepare_model_input
    // rejects such pictures first.
    const float scale =
        static_cast<float>(spec.long_side) / static_cast<float>(std::max(width, height));
    return {scaled_side(width, scale, spec.size_multiple),
            scaled_side(height, scale, spec.size_multiple)};
}

common::Result<ModelInput, ModelError> prepare_model_input(const PictureModelSpec& spec,
                                                           const ModelPicture& pic) {
    const std::uint64_t w = pic.width, h = pic.height;
    // Both limits matter: 30000 x 30000 passes the side limit but its 900 million pixels fail the
    // pixel limit.
    if (w < 1 || h < 1 || w > max_picture_side || h > max_picture_side ||
        w * h > max_picture_pixels)
        return common::err(
            ModelError::input(std::to_string(w) + " x " + std::to_string(h) + " pixels"));
    // Rows are taken as tightly packed, width x 4 bytes each. Surplus bytes after the last row are
    // accepted and ignored.
    if (!pic.bytes || pic.byte_count < w * h * 4)
        return common::err(ModelError::input("the picture data is shorter than its size"));

    ModelInput in;
    std::tie(in.width, in.height) = model_input_size(spec, pic.width, pic.height);
    const std::size_t plane = std::size_t(in.width) * in.height;
    in.data.assign(plane * 3, 0.0f);
    const std::vector<Tap> xs = taps(in.width, pic.width);
    const std::vector<Tap> ys = taps(in.height, pic.height);
    float* out = in.data.data();
    const std::uint8_t* src = pic.bytes;
    const std::size_t stride = std::size_t(pic.width) * 4;
    // Each chunk writes only output rows r0 to r1 - 1. The lambda captures locals by reference, so
    // the call has to finish every chunk before it returns.
    common::parallel_for_chunks(in.height, [&](std::size_t r0, std::size_t r1) {
        for (std::size_t r = r0; r < r1; ++r) {
            const Tap ty = ys[r];
            const std::uint8_t* row0 = src + ty.i0 * stride;
            const std::uint8_t* row1 = src + ty.i1 * stride;
            for (std::uint32_t c = 0; c < in.width; ++c) {
                const Tap tx = xs[c];
                const std::size_t a = std::size_t(tx.i0) * 4, b = std::size_t(tx.i1) * 4;
                for (int k = 0; k < 3; ++k) {
                    // Bilinear blend: first across the columns in the upper and lower source rows,
                    // then between those two results by ty.f.
                    const float top = float(row0[a + k]) * (1 - tx.f) + float(row0[b + k]) * tx.f;
                    const float bottom =
                        float(row1[a + k]) * (1 - tx.f) + float(row1[b + k]) * tx.f;
                    const float v = top * (1 - ty.f) + bottom * ty.f;
                    // The index puts whole colour planes one after another, not interleaved as in
                    // the source. With mean 0.485 and deviation 0.229, a byte of 255 becomes (1 -
                    // 0.485) / 0.229, about 2.25.
                    out[k * plane + r * in.width + c] =
                        (v / 255.0f - spec.mean[k]) / spec.std_dev[k];
                }
            }
        }
    });
    return in;
}

common::Result<ModelMask, ModelError> mask_from_model_output(bool squash, const float* values,
                                                             std::size_t count, std::uint32_t out_w,
                                                             std::uint32_t out_h,
                                                             std::uint32_t picture_w,
                                                             std::uint32_t picture_h) {
    const std::size_t n = std::size_t(out_w) * out_h;
    // n counts one plane only. A longer answer, such as several planes, is accepted and just its
    // first plane is used.
    if (count < n || !values)
        return common::err(ModelError::model("the model answered with too little"));
    // Each answer value turned into a share 0 to 1 once, not four times per pixel.
    std::vector<float> p(n);
    common::parallel_for_chunks(n, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i) {
            float v = values[i];
            // The logistic function maps 0 to 0.5 and sends large positive or negative values
            // towards 1 or 0.
            if (squash) v = 1.0f / (1.0f + std::exp(-v));
            // NaN would pass through clamp and make the later cast to a byte undefined, so it
            // becomes 0. Without squash, an infinite value becomes 0 as well, not 1.
            p[i] = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
        }
    });
    ModelMask mask;
    mask.width = picture_w;
    mask.height = picture_h;
    mask.bytes.assign(std::size_t(picture_w) * picture_h, 0);
    // The roles are swapped compared with preparing the input: picture positions now sample the
    // model's output grid. Stretched proportions are undone here because each axis has its own
    // scale.
    const std::vector<Tap> xs = taps(picture_w, out_w);
    const std::vector<Tap> ys = taps(picture_h, out_h);
    std::uint8_t* dst = mask.bytes.data();
    common::parallel_for_chunks(picture_h, [&](std::size_t y0, std::size_t y1) {
        for (std::size_t y = y0; y < y1; ++y) {
            const Tap ty = ys[y];
            const float* r0 = p.data() + std::size_t(ty.i0) * out_w;
            const float* r1 = p.data() + std::size_t(ty.i1) * out_w;
            std::uint8_t* row = dst + y * picture_w;
            for (std::uint32_t x = 0; x < picture_w; ++x) {
                const Tap tx = xs[x];
                const float m = (r0[tx.i0] * (1 - tx.f) + r0[tx.i1] * tx.f) * (1 - ty.f) +
                                (r1[tx.i0] * (1 - tx.f) + r1[tx.i1] * tx.f) * ty.f;
                // Adding 0.5 before the truncating cast rounds to the nearest byte: a share of 0.5
                // gives 127.5 + 0.5 = 128.
                row[x] = static_cast<std::uint8_t>(std::clamp(m * 255.0f + 0.5f, 0.0f, 255.0f));
            }
        }
    });
    return mask;
}

common::Result<ModelMask, ModelError> run_model_on_picture(ModelSession& session,
                                                           const ModelPicture& picture) {
    auto prepared = prepare_model_input(session.spec, picture);
    if (!prepared) return common::err(std::move(prepared).error());
    // The input tensor created below borrows this buffer instead of copying it. It is declared
    // before the guard that releases the tensor, so it outlives it.
    ModelInput& in = prepared.value();
    const ort::Api& api = runtime_api();
    // The runtime returns null for success. A status that is not null goes through here, which
    // copies its text and releases it.
    auto fail = [&](ort::OrtStatus* st) {
        return common::err(ModelError::model(take_status_message(api, st)));
    };

    ort::OrtMemoryInfo* memory = nullptr;
    if (auto* st =
            api.CreateMemoryInfo("Cpu", ort::allocator_device, 0, ort::mem_type_default, &memory))
        return fail(st);
    // Releases the runtime objects on every return path, the early errors included. The memory
    // description goes last, after the values.
    struct Owned {
        const ort::Api& api;
        ort::OrtMemoryInfo* memory;
        ort::OrtValue* input = nullptr;
        std::vector<ort::OrtValue*> outputs;
        ~Owned() {
            for (auto* v : outputs) api.ReleaseValue(v);
            api.ReleaseValue(input);
            api.ReleaseMemoryInfo(memory);
        }
    } owned{api, memory, nullptr, {}};
    // A batch of one, then channels, height and width. Height comes before width to match the
    // row-by-row layout of each plane.
    const std::int64_t shape[4] = {1, 3, in.height, in.width};
    if (auto* st = api.CreateTensorWithDataAsOrtValue(memory, in.data.data(),
                                                      in.data.size() * sizeof(float), shape, 4,
                                                      ort::element_float, &owned.input))
        return fail(st);

    // Taken only after the picture is prepared, so that work can overlap between callers. It is
    // held until the function returns, which covers reading the output too.
    std::lock_guard run_guard(session.lock);
    std::vector<const char*> output_names;
    for (const auto& o : session.outputs) output_names.push_back(o.name.c_str());
    // Null entries tell Run to allocate the outputs itself; the guard then owns whatever it fills
    // in.
    owned.outputs.assign(output_names.size(), nullptr);
    const char* input_name = session.input_name.c_str();
    const ort::OrtValue* inputs[1] = {owned.input};
    if (auto* st = api.Run(session.session, nullptr, &input_name, inputs, 1, output_names.data(),
                           output_names.size(), owned.outputs.data()))
        return fail(st);
    // All outputs are requested but only the last is used as the mask.
    if (owned.outputs.empty() || !owned.outputs.back())
        return common::err(ModelError::model("no output"));
    ort::OrtValue* out = owned.outputs.back();

    int type = 0;
    if (auto* st = api.GetValueType(out, &type)) return fail(st);
    if (type != ort::onnx_type_tensor)
        return common::err(ModelError::model("the output is not a tensor"));
    ort::OrtTensorTypeAndShapeInfo* info = nullptr;
    if (auto* st = api.GetTensorTypeAndShape(out, &info)) return fail(st);
    int element = 0;
    std::size_t rank = 0;
    std::vector<std::int64_t> dims;
    // The calls are chained through one status so that the shape info is released in one place,
    // whether they succeed or fail, before the error is returned.
    ort::OrtStatus* st = api.GetTensorElementType(info, &element);
    if (!st) st = api.GetDimensionsCount(info, &rank);
    if (!st) {
        dims.assign(rank, 0);
        st = api.GetDimensions(info, dims.data(), rank);
    }
    api.ReleaseTensorTypeAndShapeInfo(info);
    if (st) return fail(st);
    if (element != ort::element_float)
        return common::err(ModelError::model("the output is not 32-bit floats"));
    // Borrowed from the output value, so it is not released here.
    const ort::OrtMemoryInfo* where = nullptr;
    if (auto* s2 = api.GetTensorMemoryInfo(out, &where)) return fail(s2);
    int device = -1;
    api.MemoryInfoGetDeviceType(where, &device);
    // The data pointer is read directly further down, which only works for memory the CPU can
    // address.
    if (device != ort::device_cpu)
        return common::err(ModelError::model("the output is not in CPU memory"));

    // The last two dimensions are height and width. Both must be at least 1, or the sampling
    // tables would have no source.
    if (dims.size() < 2 || dims[dims.size() - 1] < 1 || dims[dims.size() - 2] < 1)
        return common::err(ModelError::model("unexpected output shape " + dims_text(dims)));
    // Multiplies all dimensions: [1, 1, 256, 256] gives 65536 values. A negative or zero leading
    // dimension leaves 0, which mask_from_model_output then refuses as too little.
    std::size_t count = 1;
    for (std::int64_t d : dims) {
        if (d < 0) {
            count = 0;
            break;
        }
        // A product past the address space cannot be a real tensor: treat it as unreadable.
        if (d != 0 && count > SIZE_MAX / static_cast<std::size_t>(d))
            return common::err(ModelError::model("unexpected output shape " + dims_text(dims)));
        count *= static_cast<std::size_t>(d);
    }
    const std::int64_t oh = dims[dims.size() - 2], ow = dims[dims.size() - 1];
    // Checked before the casts below, which would otherwise silently cut the sizes to 32 bits.
    if (ow > UINT32_MAX || oh > UINT32_MAX)
        return common::err(ModelError::model("the model answered with too little"));
    void* data = nullptr;
    if (auto* s3 = api.GetTensorMutableData(out, &data)) return fail(s3);
    return mask_from_model_output(session.spec.squash_output, static_cast<const float*>(data),
                                  count, static_cast<std::uint32_t>(ow),
                                  static_cast<std::uint32_t>(oh), picture.width, picture.height);
}

}  // namespace models
