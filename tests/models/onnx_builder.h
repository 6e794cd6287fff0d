/*
 * Builds ONNX models as byte strings from the inside out: small messages are finished first, then
 * copied into the larger one that holds them, up to the model itself. Message knows only the wire
 * format, while the functions below it supply the field numbers, which have to match the ONNX
 * schema because nothing here checks them. The model functions at the end return the serialized
 * bytes, ready to be written to a file.
 */
#pragma once
// A hand-written protobuf encoder for the few ONNX messages the tests need, so the tests build
// their own tiny models instead of shipping binary files.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace test_onnx {

// An append-only buffer of encoded fields. Calls chain and write in call order; calling again with
// the same field number adds another entry, which is how repeated fields are made.
class Message {
  public:
    // A negative number arrives here cast to unsigned 64-bit and takes ten bytes, as protobuf
    // expects for int64.
    Message& varint(int field, std::uint64_t v) {
        key(field, 0);
        raw_varint(v);
        return *this;
    }
    // Key, length, then the raw bytes. Strings, nested messages and packed arrays share this form.
    Message& bytes(int field, const std::string& s) {
        key(field, 2);
        raw_varint(s.size());
        out_ += s;
        return *this;
    }
    // Copies what m holds now, so m must be complete; later additions to it would not show up
    // here.
    Message& message(int field, const Message& m) { return bytes(field, m.out_); }
    Message& packed_floats(int field, const std::vector<float>& fs) {
        std::string b(fs.size() * 4, '\0');
        // Copies the floats in the host's byte order; protobuf wants little-endian, so the host
        // has to be little-endian too.
        std::memcpy(b.data(), fs.data(), b.size());
        return bytes(field, b);
    }
    const std::string& str() const { return out_; }

  private:
    // The low three bits hold the wire type: field 4 with wire type 2 gives 0x22, and field 20
    // with type 0 gives 160, which itself needs two bytes.
    void key(int field, int wire) { raw_varint((std::uint64_t(field) << 3) | unsigned(wire)); }
    // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
    // 0x02. Zero still writes one byte.
    void raw_varint(std::uint64_t v) {
        while (v >= 0x80) {
            out_ += char((v & 0x7f) | 0x80);
            v >>= 7;
        }
        out_ += char(v);
    }
    std::string out_;
};

constexpr int float_type = 1;

// A dimension: a fixed size (>= 0) or a symbolic name.
struct Dim {
    // Not explicit, so that dimension lists can be written as {{1}, {3}, {-1, "h"}}.
    Dim(std::int64_t v) : value(v) {}
    Dim(std::int64_t v, std::string p) : value(v), param(std::move(p)) {}
    std::int64_t value = -1;
    std::string param;
};

inline Message value_info(const std::string& name, const std::vector<Dim>& dims) {
    Message shape;
    for (const Dim& d : dims) {
        Message dm;
        // A name wins over the number: {-1, "h"} writes just "h", and the -1 does not reach the
        // bytes.
        if (d.param.empty())
            dm.varint(1, std::uint64_t(d.value));
        else
            dm.bytes(2, d.param);
        shape.message(1, dm);
    }
    Message tensor;
    tensor.varint(1, float_type).message(2, shape);
    Message type;
    type.message(1, tensor);
    Message vi;
    vi.bytes(1, name).message(2, type);
    return vi;
}

// The product of dims has to equal the number of values; this is left to the caller.
inline Message tensor(const std::vector<std::int64_t>& dims, const std::vector<float>& values) {
    Message t;
    for (auto d : dims) t.varint(1, std::uint64_t(d));
    t.varint(2, float_type);
    t.packed_floats(4, values);
    return t;
}

// Each builder ends with field 20, the attribute's kind, which must agree with the field that
// holds the value: 7 goes with field 8, 2 with field 3, 4 with field 5.
struct Attr {
    static Message ints(const std::string& name, const std::vector<std::int64_t>& v) {
        Message a;
        a.bytes(1, name);
        for (auto x : v) a.varint(8, std::uint64_t(x));
        a.varint(20, 7);
        return a;
    }
    static Message integer(const std::string& name, std::int64_t v) {
        Message a;
        a.bytes(1, name).varint(3, std::uint64_t(v)).varint(20, 2);
        return a;
    }
    static Message tensor_value(const std::string& name, const Message& t) {
        Message a;
        a.bytes(1, name).message(5, t).varint(20, 4);
        return a;
    }
};

inline Message node(const std::string& op, const std::vector<std::string>& in,
                    const std::vector<std::string>& out, const std::vector<Message>& attrs = {}) {
    Message n;
    for (const auto& i : in) n.bytes(1, i);
    for (const auto& o : out) n.bytes(2, o);
    // The node is named after its operator and first output, such as "ReduceMean_mask", so out
    // must not be empty; in may be.
    n.bytes(3, op + "_" + out.front());
    n.bytes(4, op);
    for (const auto& a : attrs) n.message(5, a);
    return n;
}

// Nodes must be listed with producers before their users, and the order of outputs is kept, which
// matters to callers that read the last one.
inline std::string model(const std::vector<Message>& nodes, const std::vector<Message>& inputs,
                         const std::vector<Message>& outputs) {
    Message g;
    for (const auto& n : nodes) g.message(1, n);
    g.bytes(2, "test");
    for (const auto& i : inputs) g.message(11, i);
    for (const auto& o : outputs) g.message(12, o);
    Message opset;
    // At operator set 13 ReduceMean takes its axes as an attribute, the way the models below pass
    // them; from 18 on they are an input.
    opset.bytes(1, "").varint(2, 13);
    Message m;
    m.varint(1, 8).bytes(2, "lumara-tests").message(7, g).message(8, opset);
    return m.str();
}

// Input "image" 1x3xHxW; output "mask" 1x1xHxW, the mean of the three channels.
inline std::string channel_mean_model() {
    return model({node("ReduceMean", {"image"}, {"mask"},
                       {Attr::ints("axes", {1}), Attr::integer("keepdims", 1)})},
                 {value_info("image", {{1}, {3}, {-1, "h"}, {-1, "w"}})},
                 {value_info("mask", {{1}, {1}, {-1, "h"}, {-1, "w"}})});
}

// Two outputs: "first" the channel mean, "second" its negation.
inline std::string two_output_model() {
    return model({node("ReduceMean", {"image"}, {"first"},
                       {Attr::ints("axes", {1}), Attr::integer("keepdims", 1)}),
                  node("Neg", {"first"}, {"second"})},
                 {value_info("image", {{1}, {3}, {-1, "h"}, {-1, "w"}})},
                 {value_info("first", {{1}, {1}, {-1, "h"}, {-1, "w"}}),
                  value_info("second", {{1}, {1}, {-1, "h"}, {-1, "w"}})});
}

// No input: one Constant node with a 1x1x2x2 output.
inline std::string constant_model() {
    return model({node("Constant", {}, {"c"},
                       {Attr::tensor_value("value", tensor({1, 1, 2, 2}, {0, 1, 2, 3}))})},
                 {}, {value_info("c", {{1}, {1}, {2}, {2}})});
}

// Input "image"; output "vector", a flat tensor of H*W*3 values (Flatten with axis 0 gives
// [1, N], so a Reshape to one dimension is used instead).
inline std::string one_dim_output_model() {
    Message shape_tensor;
    // Written by hand because tensor() emits floats. The -1 lets Reshape work out the length: a
    // 1x3x2x4 image becomes 24 values.
    shape_tensor.varint(1, 1).varint(2, 7).varint(7, std::uint64_t(-1));  // int64 tensor {-1}
    return model({node("Constant", {}, {"shape"}, {Attr::tensor_value("value", shape_tensor)}),
                  node("Reshape", {"image", "shape"}, {"vector"})},
                 {value_info("image", {{1}, {3}, {-1, "h"}, {-1, "w"}})},
                 {value_info("vector", {{-1, "n"}})});
}

}  // namespace test_onnx
