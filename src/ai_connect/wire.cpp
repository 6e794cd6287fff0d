/*
 * Turns AI Connect messages into length-prefixed JSON frames on a descriptor and back. Sending
 * runs from the encoder through the size check to the frame writer; receiving runs from the frame
 * reader through the strict JSON parser to a checker that builds the typed message. Faults in the
 * content start as bare text, gain a line and column, and reach the receiver as Malformed, while
 * transport trouble comes out as Closed, TooLarge or Io. No state is kept between calls, so the
 * position in the stream is all that links one frame to the next.
 */
#include "ai_connect/wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "ai_connect/tools/tool_args.h"

namespace ai_connect {

using common::Json;
using common::JsonWriter;

std::string FrameError::display() const {
    switch (kind) {
        case Kind::Closed:
            return "connection closed";
        case Kind::TooLarge:
            return "frame of " + std::to_string(length) + " bytes is over the limit";
        case Kind::Malformed:
            return "malformed frame: " + text;
        case Kind::Io:
            return text;
    }
    // Reached only when kind holds a value outside the enumerators; the switch has no default, so
    // a compiler can warn when a new kind is left out.
    return text;
}

namespace {

// An empty text means the system's own words for errnum; callers with their own wording pass it
// along, with errnum 0 where no system call failed.
FrameError io_error(int errnum, std::string text = {}) {
    FrameError e;
    e.kind = FrameError::Kind::Io;
    e.errnum = errnum;
    e.text = text.empty() ? std::string(std::strerror(errnum)) : std::move(text);
    return e;
}

// send() keeps a vanished peer from raising SIGPIPE; plain write() serves pipes in tests.
ssize_t write_some(int fd, const char* p, std::size_t n) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    // ENOTSOCK means send() moved nothing, so write() can offer the same bytes again without
    // sending any twice.
    if (w < 0 && errno == ENOTSOCK) w = ::write(fd, p, n);
    return w;
}

// A broken connection reads as the end of input: the other side has gone either way.
ssize_t read_some(int fd, char* p, std::size_t n) {
    for (;;) {
        ssize_t r = ::read(fd, p, n);
        if (r >= 0) return r;
        // Interrupted reads are retried here, so callers never see EINTR; on -1 errno is still the
        // one read() set, and they must use it before another call changes it.
        if (errno == EINTR) continue;
        if (errno == EPIPE || errno == ECONNRESET) return 0;
        return -1;
    }
}

}  // namespace

common::Status<WriteError> write_frame(int fd, std::string_view body) {
    std::string frame;
    frame.reserve(body.size() + 4);
    // The prefix has 32 bits, so a body must stay below 4 GiB; write_message ensures this by
    // checking its much smaller limit first.
    std::uint32_t n = static_cast<std::uint32_t>(body.size());
    // Highest byte first: a body of 300 bytes (0x12C) gets the prefix 0, 0, 1, 44.
    frame.push_back(static_cast<char>(n >> 24));
    frame.push_back(static_cast<char>(n >> 16));
    frame.push_back(static_cast<char>(n >> 8));
    frame.push_back(static_cast<char>(n));
    frame.append(body);
    std::size_t done = 0;
    // The descriptor may take only part of the frame at a time. `done` counts the prefix too, so a
    // failure after 10 bytes means 6 bytes of the body went out.
    while (done < frame.size()) {
        ssize_t w = write_some(fd, frame.data() + done, frame.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            // Saved at once, because building the error text may itself change errno.
            int e = errno;
            return common::err(WriteError{e, std::strerror(e), done});
        }
        // No progress and no error: going on could loop forever, so it is reported with error
        // number 0.
        if (w == 0) return common::err(WriteError{0, "failed to write whole buffer", done});
        done += static_cast<std::size_t>(w);
    }
    return common::ok();
}

common::Result<std::string, FrameError> read_frame(int fd, std::uint64_t limit) {
    unsigned char prefix[4];
    std::size_t got = 0;
    // Even four bytes may arrive in pieces, so the prefix is gathered until it is whole.
    while (got < 4) {
        ssize_t r = read_some(fd, reinterpret_cast<char*>(prefix) + got, 4 - got);
        if (r < 0) return common::err(io_error(errno));
        if (r == 0) {
            // An end before the first byte falls between two frames and is an ordinary close;
            // after one to three bytes the frame is cut off, which is an Io error.
            if (got == 0) return common::err(FrameError{FrameError::Kind::Closed, 0, {}, 0});
            return common::err(io_error(0, "unexpected end of file"));
        }
        got += static_cast<std::size_t>(r);
    }
    // Each byte is widened before the shift; as a plain int, a first byte of 128 or more would be
    // shifted into the sign bit.
    std::uint64_t len = (std::uint64_t(prefix[0]) << 24) | (std::uint64_t(prefix[1]) << 16) |
                        (std::uint64_t(prefix[2]) << 8) | std::uint64_t(prefix[3]);
    // Checked before any of the body is read, so the body stays in the stream and the next read
    // would take its bytes for a prefix. The connection cannot go on after this error.
    if (len > limit) return common::err(FrameError{FrameError::Kind::TooLarge, len, {}, 0});
    // The buffer grows only as bytes arrive, so a large prefix reserves nothing up front.
    std::string body;
    std::size_t have = 0;
    try {
        // A length of 200000 gives buffer sizes of 65536, 131072 and 200000. A length of 0 skips
        // the loop and returns an empty body, which the message reader then refuses.
        body.resize(static_cast<std::size_t>(std::min<std::uint64_t>(len, 65536)));
        while (have < len) {
            if (have == body.size())
                body.resize(
                    static_cast<std::size_t>(std::min<std::uint64_t>(len, body.size() * 2)));
            ssize_t r = read_some(fd, body.data() + have, body.size() - have);
            if (r < 0) return common::err(io_error(errno));
            // The buffer never outgrows `len`, so when the loop ends normally the body is exactly
            // full and needs no trimming.
            if (r == 0) return common::err(io_error(0, "unexpected end of file"));
            have += static_cast<std::size_t>(r);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an ordinary Io error, so the caller gets a result instead
        // of an exception.
        return common::err(io_error(ENOMEM, "out of memory"));
    }
    return body;
}

// ---- writing ----

namespace {

// Writes the one-key object that read_result expects, such as {"Ok":{"text":"done"}} or
// {"Err":{"code":...,"message":...}}. Absent data and image are left out altogether; data that
// holds a JSON null is written, but reads back as absent.
void write_result(JsonWriter& w, const ToolResult& result) {
    w.begin_object();
    if (const auto* out = std::get_if<ToolOutput>(&result)) {
        w.key("Ok").begin_object();
        w.key("text").string(out->text);
        if (out->data) w.key("data").value(*out->data);
        if (out->image) {
            w.key("image").begin_object();
            w.key("mime").string(out->image->mime);
            w.key("data").string(out->image->data);
            w.end_object();
        }
        w.end_object();
    } else {
        const auto& e = std::get<ToolError>(result);
        w.key("Err").begin_object();
        // The name must be one that tool_error_code_from_wire knows, or the receiving side refuses
        // the whole reply.
        w.key("code").string(ai_connect::tools::tool_error_code_wire_name(e.code));
        w.key("message").string(e.message);
        w.end_object();
    }
    w.end_object();
}

}  // namespace

std::string encode_client_message(const ClientMessage& m) {
    JsonWriter w(JsonWriter::Layout::compact);
    w.begin_object();
    if (const auto* h = std::get_if<Hello>(&m)) {
        w.key("type").string("hello");
        w.key("version").u64(h->version);
        w.key("secret").string(h->secret);
        w.key("client").string(h->client);
    } else {
        // Whatever is not a Hello is taken as a Call; a further alternative in ClientMessage needs
        // its own branch, or std::get throws here.
        const auto& c = std::get<Call>(m);
        w.key("type").string("call");
        w.key("id").u64(c.id);
        w.key("tool").string(c.tool);
        // Written even when args is null; the reader treats a null and a missing member alike.
        w.key("args").value(c.args);
    }
    w.end_object();
    return w.take();
}

std::string encode_server_message(const ServerMessage& m) {
    JsonWriter w(JsonWriter::Layout::compact);
    w.begin_object();
    if (const auto* wel = std::get_if<Welcome>(&m)) {
        w.key("type").string("welcome");
        w.key("app").string(wel->app);
        w.key("version").string(wel->version);
    } else if (const auto* r = std::get_if<Refused>(&m)) {
        w.key("type").string("refused");
        w.key("message").string(r->message);
    } else {
        // As with client messages, the last branch assumes the one remaining alternative.
        const auto& rep = std::get<Reply>(m);
        w.key("type").string("reply");
        w.key("id").u64(rep.id);
        w.key("result");
        write_result(w, rep.result);
    }
    w.end_object();
    return w.take();
}

namespace {

common::Status<FrameError> write_message(int fd, const std::string& body, std::uint64_t limit,
                                         std::size_t* written) {
    // Cleared first, so a message refused for its size reports 0 bytes written.
    if (written) *written = 0;
    // The limit covers the JSON body alone, without the prefix, and a body of exactly `limit`
    // bytes passes, the same rule read_frame applies on the other side.
    if (body.size() > limit)
        return common::err(FrameError{FrameError::Kind::TooLarge, body.size(), {}, 0});
    auto r = write_frame(fd, body);
    if (!r.ok()) {
        // On failure the count tells the caller whether part of a frame is already on the stream:
        // 0 means the other side has seen nothing of it.
        if (written) *written = r.error().written;
        return common::err(io_error(r.error().errnum, r.error().text));
    }
    if (written) *written = body.size() + 4;
    return common::ok();
}

}  // namespace

common::Status<FrameError> write_client_message(int fd, const ClientMessage& m,
                                                std::size_t* written) {
    return write_message(fd, encode_client_message(m), client_body_limit, written);
}
common::Status<FrameError> write_server_message(int fd, const ServerMessage& m) {
    return write_message(fd, encode_server_message(m), server_body_limit, nullptr);
}

// ---- reading ----

namespace {

// A fault found while checking the parsed value; reported at the end of the body, which is
// where a streaming reader notices a missing member.
struct Fault {
    // Holds no position; read_message adds one when it turns the fault into the final error.
    std::string text;
};
using Check = common::Status<Fault>;

// Returns the bare error wrapper, which converts both to Check and to the Results of the message
// checkers, so one helper serves them all.
common::Err<Fault> fault(std::string t) {
    return common::Err<Fault>{Fault{std::move(t)}};
}

std::string where(std::string_view body, std::size_t pos) {
    // `pos` is the number of bytes to count, and parse_failure may pass one more than the body
    // has.
    pos = std::min(pos, body.size());
    std::size_t line = 1, col = 0;
    for (std::size_t i = 0; i < pos; ++i) {
        if (body[i] == '\n') {
            ++line;
            col = 0;
        } else {
            ++col;
        }
    }
    // Nothing counted on this line yet, at the start of the body or right after a newline, still
    // reads as column 1. Columns count bytes, not characters.
    if (col == 0) col = 1;
    return " at line " + std::to_string(line) + " column " + std::to_string(col);
}

std::size_t end_of_value(std::string_view body) {
    std::size_t n = body.size();
    while (n > 0 && (body[n - 1] == ' ' || body[n - 1] == '\t' || body[n - 1] == '\n' ||
                     body[n - 1] == '\r'))
        --n;
    return n;
}

// The strict reader's texts are "invalid JSON at byte N: parse error at line L, column C: what";
// keep "what" and place it ourselves.
std::string parse_failure(std::string_view body, const std::string& error) {
    std::string what = error;
    // The fallback position, kept when the error text does not have the expected form.
    std::size_t pos = end_of_value(body);
    const std::string prefix = "invalid JSON at byte ";
    if (what.rfind(prefix, 0) == 0) {
        std::size_t colon = what.find(": ", prefix.size());
        if (colon != std::string::npos) {
            pos = std::strtoull(what.c_str() + prefix.size(), nullptr, 10);
            // For byte 5 `pos` becomes 4, and the pos + 1 passed to where() at the end counts five
            // bytes again, so on the first line the fault lands on column 5.
            if (pos > 0) --pos;  // the byte count includes the offending byte
            what = what.substr(colon + 2);
        }
        std::size_t pe = what.find("parse error");
        if (pe == 0) {
            // Drops the parser's own "parse error at line L, column C: ", since where() adds the
            // position in this format's wording.
            std::size_t c2 = what.find(": ");
            if (c2 != std::string::npos) what = what.substr(c2 + 2);
        }
    }
    if (body.empty()) what = "EOF while parsing a value";
    return what + where(body, pos + 1);
}

std::string found(const Json& v) {
    return ai_connect::tools::describe_found_value(v);
}

Check expect_u64(const Json& v, std::uint64_t max, const char* name, std::uint64_t& out) {
    if (!v.is_number_integer()) return fault("invalid type: " + found(v) + ", expected " + name);
    // Unsigned values are taken first, because those above the int64 range could not pass through
    // the signed branch.
    if (v.is_number_unsigned()) {
        out = v.get<std::uint64_t>();
    } else {
        std::int64_t i = v.get<std::int64_t>();
        if (i < 0) return fault("invalid value: " + found(v) + ", expected " + name);
        out = static_cast<std::uint64_t>(i);
    }
    // With the u32 maximum, 4294967295 passes and 4294967296 is refused. `out` is already set by
    // then, so callers may use it only on success.
    if (out > max) return fault("invalid value: " + found(v) + ", expected " + name);
    return common::ok();
}

Check expect_string(const Json& v, std::string& out) {
    if (!v.is_string()) return fault("invalid type: " + found(v) + ", expected a string");
    out = v.get<std::string>();
    return common::ok();
}

// Two names give "`hello` or `call`", three give "one of `version`, `secret`, `client`", and a
// single name stands alone.
std::string list_of(std::initializer_list<const char*> names) {
    std::string out;
    std::size_t i = 0;
    for (const char* n : names) {
        if (i) out += names.size() == 2 ? " or " : ", ";
        out += "`" + std::string(n) + "`";
        ++i;
    }
    return names.size() > 2 ? "one of " + out : out;
}

// Finds the variant tag of a message object.
common::Result<std::string, Fault> message_type(const Json& v, const char* family,
                                                std::initializer_list<const char*> names) {
    if (!v.is_object())
        return fault("invalid type: " + found(v) + ", expected internally tagged enum " + family);
    auto it = v.find("type");
    if (it == v.end()) return fault("missing field `type`");
    if (!it->is_string())
        return fault("invalid type: " + found(*it) + ", expected variant identifier");
    std::string t = it->get<std::string>();
    // Only a name from the list is ever returned, so the checkers can treat the last type as the
    // remaining case without testing for it.
    for (const char* n : names)
        if (t == n) return t;
    return fault("unknown variant `" + t + "`, expected " + list_of(names));
}

Check read_tool_output(const Json& v, ToolOutput& out) {
    if (!v.is_object()) return fault("invalid type: " + found(v) + ", expected struct ToolOutput");
    auto text = v.find("text");
    if (text == v.end()) return fault("missing field `text`");
    LUMARA_TRY(expect_string(*text, out.text));
    // A null data or image counts as absent. Members with other names are ignored here, unlike in
    // client messages.
    if (auto d = v.find("data"); d != v.end() && !d->is_null()) out.data = *d;
    if (auto im = v.find("image"); im != v.end() && !im->is_null()) {
        if (!im->is_object())
            return fault("invalid type: " + found(*im) + ", expected struct Image");
        // Filled on the side and moved into the output only once both members are read, so the
        // output never holds half an image.
        Image image;
        auto mime = im->find("mime");
        if (mime == im->end()) return fault("missing field `mime`");
        LUMARA_TRY(expect_string(*mime, image.mime));
        auto data = im->find("data");
        if (data == im->end()) return fault("missing field `data`");
        LUMARA_TRY(expect_string(*data, image.data));
        out.image = std::move(image);
    }
    return common::ok();
}

Check read_tool_error(const Json& v, ToolError& out) {
    if (!v.is_object()) return fault("invalid type: " + found(v) + ", expected struct ToolError");
    auto code = v.find("code");
    if (code == v.end()) return fault("missing field `code`");
    std::string name;
    LUMARA_TRY(expect_string(*code, name));
    auto c = ai_connect::tools::tool_error_code_from_wire(name);
    if (!c) return fault("unknown variant `" + name + "`, expected one of the tool error codes");
    out.code = *c;
    auto message = v.find("message");
    if (message == v.end()) return fault("missing field `message`");
    return expect_string(*message, out.message);
}

Check read_result(const Json& v, ToolResult& out) {
    if (!v.is_object()) return fault("invalid type: " + found(v) + ", expected enum Result");
    // Must come before begin() is used: it rules out the empty object and guarantees that the
    // first member is the only one.
    if (v.size() != 1) return fault("invalid value: map, expected map with a single key");
    auto it = v.begin();
    if (it.key() == "Ok") {
        ToolOutput o;
        LUMARA_TRY(read_tool_output(it.value(), o));
        out = std::move(o);
        return common::ok();
    }
    if (it.key() == "Err") {
        ToolError e;
        LUMARA_TRY(read_tool_error(it.value(), e));
        out = std::move(e);
        return common::ok();
    }
    return fault("unknown variant `" + it.key() + "`, expected `Ok` or `Err`");
}

common::Result<ClientMessage, Fault> check_client(const Json& v) {
    std::string type = LUMARA_TRY(message_type(v, "ClientMessage", {"hello", "call"}));
    const bool hello = type == "hello";
    // Client messages are strict: a member that does not belong to their type is refused, and this
    // is reported before any missing one. check_server has no such pass, so extra members in
    // server messages are ignored.
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        if (k == "type") continue;
        bool known = hello ? (k == "version" || k == "secret" || k == "client")
                           : (k == "id" || k == "tool" || k == "args");
        if (!known)
            return (fault("unknown field `" + k + "`, expected " +
                          (hello ? list_of({"version", "secret", "client"})
                                 : list_of({"id", "tool", "args"}))));
    }
    if (hello) {
        Hello h;
        // All three members must be there before the v[...] lookups below, which need an existing
        // member. A missing `client` is therefore reported even when `version` has the wrong type.
        for (const char* f : {"version", "secret", "client"})
            if (!v.contains(f)) return fault("missing field `" + std::string(f) + "`");
        std::uint64_t version = 0;
        // Only the range is checked, which makes the narrowing below lossless; the number is not
        // compared with protocol_version here.
        LUMARA_TRY(expect_u64(v["version"], 0xFFFFFFFFull, "u32", version));
        h.version = static_cast<std::uint32_t>(version);
        LUMARA_TRY(expect_string(v["secret"], h.secret));
        LUMARA_TRY(expect_string(v["client"], h.client));
        return ClientMessage{std::move(h)};
    }
    Call c;
    for (const char* f : {"id", "tool"})
        if (!v.contains(f)) return fault("missing field `" + std::string(f) + "`");
    LUMARA_TRY(expect_u64(v["id"], UINT64_MAX, "u64", c.id));
    LUMARA_TRY(expect_string(v["tool"], c.tool));
    // Any JSON value is accepted, its shape unchecked; without the member args stays null.
    if (auto a = v.find("args"); a != v.end()) c.args = *a;
    return ClientMessage{std::move(c)};
}

common::Result<ServerMessage, Fault> check_server(const Json& v) {
    std::string type =
        LUMARA_TRY(message_type(v, "ServerMessage", {"welcome", "refused", "reply"}));
    // Each branch calls this for its members before looking them up by name.
    auto need = [&](const char* f) -> Check {
        if (!v.contains(f)) return fault("missing field `" + std::string(f) + "`");
        return common::ok();
    };
    if (type == "welcome") {
        Welcome w;
        LUMARA_TRY(need("app"));
        LUMARA_TRY(need("version"));
        LUMARA_TRY(expect_string(v["app"], w.app));
        LUMARA_TRY(expect_string(v["version"], w.version));
        return ServerMessage{std::move(w)};
    }
    if (type == "refused") {
        Refused r;
        LUMARA_TRY(need("message"));
        LUMARA_TRY(expect_string(v["message"], r.message));
        return ServerMessage{std::move(r)};
    }
    Reply r;
    LUMARA_TRY(need("id"));
    LUMARA_TRY(need("result"));
    // The id is handed out only with a valid result: a fault in the result refuses the whole
    // message, and the error does not carry the id.
    LUMARA_TRY(expect_u64(v["id"], UINT64_MAX, "u64", r.id));
    LUMARA_TRY(read_result(v["result"], r.result));
    return ServerMessage{std::move(r)};
}

// The message object is the first level; a 128th level is refused.
constexpr std::size_t message_depth = 127;

template <class Message, class CheckFn>
common::Result<Message> read_message(std::string_view body, CheckFn check) {
    common::JsonReadOptions opts;
    opts.max_depth = message_depth;
    auto parsed = common::parse_json_strict(body, opts);
    if (!parsed.ok()) return common::err(parse_failure(body, parsed.error()));
    auto m = check(parsed.value());
    if (!m.ok()) return common::err(m.error().text + where(body, end_of_value(body)));
    return std::move(m).value();
}

// Moves a reader's error text into a Malformed frame error, so receivers deal with a single error
// type.
template <class Message>
common::Result<Message, FrameError> as_frame_result(common::Result<Message> r) {
    if (!r.ok()) return common::err(FrameError{FrameError::Kind::Malformed, 0, r.error(), 0});
    return std::move(r).value();
}

}  // namespace

common::Result<ClientMessage> read_client_message(std::string_view body) {
    return read_message<ClientMessage>(body, check_client);
}
common::Result<ServerMessage> read_server_message(std::string_view body) {
    return read_message<ServerMessage>(body, check_server);
}

common::Result<ClientMessage, FrameError> receive_client_message(int fd) {
    auto body = read_frame(fd, client_body_limit);
    // Transport errors pass through unchanged. A Malformed error, by contrast, comes after the
    // whole frame was taken from the stream, so the next frame can still be read.
    if (!body.ok()) return common::err(std::move(body).error());
    return as_frame_result(read_client_message(body.value()));
}
common::Result<ServerMessage, FrameError> receive_server_message(int fd) {
    auto body = read_frame(fd, server_body_limit);
    if (!body.ok()) return common::err(std::move(body).error());
    return as_frame_result(read_server_message(body.value()));
}

}  // namespace ai_connect
