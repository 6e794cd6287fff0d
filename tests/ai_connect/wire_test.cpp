/*
 * Checks the framing and the JSON messages that two ends of a stream socket exchange: a four-byte
 * big-endian length, then a body of that many bytes. Tests send through the write functions, or as
 * raw bytes, on one end of a SocketPair and take the result from the other through read_frame or
 * the receive functions. The body readers are also tried directly on text, with no socket between.
 * The two directions have their own message sets and size limits. A frame larger than the socket
 * buffer needs its reader running before the write, or the write would block.
 */
#include "ai_connect/wire.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "support/corpus.h"

namespace wire_test {

using namespace ai_connect;
using common::Json;

namespace {

// Two connected stream sockets, owned for the length of one scope. Bytes written to one end come
// out of the other in order, with no message boundaries, so the length prefix is all that
// separates frames.
struct SocketPair {
    int a = -1, b = -1;
    SocketPair() {
        int fds[2];
        // EXPECT and not ASSERT, since a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        a = fds[0];
        b = fds[1];
    }
    ~SocketPair() {
        if (a >= 0) ::close(a);
        if (b >= 0) ::close(b);
    }
    // Gives the reader on b an end of file once it has taken the bytes already sent. The
    // descriptor goes back to -1 so that the destructor does not close the same number again,
    // which might by then belong to another file.
    void close_a() {
        ::close(a);
        a = -1;
    }
};

// Sends bytes as they are, with no prefix added, so that a test can build broken frames. One write
// must take everything, which suits the short inputs used here. A failed ASSERT leaves only this
// helper; the calling test goes on.
void write_raw(int fd, std::string_view bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
}

// The length prefix, highest byte first: 262145 is 0x00040001 and gives the bytes 0, 4, 0, 1. The
// braces build the string from four separate characters, so zero bytes stay part of it.
std::string be32(std::uint32_t n) {
    return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
}

// The example exchange: a call of list_layers and the refusal of an unknown tool.
TEST(Wire, ExampleFramesByteForByte) {
    Call c{7, "list_layers", Json::object()};
    std::string body = encode_client_message(c);
    EXPECT_EQ(body, R"({"type":"call","id":7,"tool":"list_layers","args":{}})");
    EXPECT_EQ(body.size(), 53u);
    Reply r{7, ToolError{ToolErrorCode::UnknownTool, "There is no tool of that name."}};
    std::string reply = encode_server_message(r);
    EXPECT_EQ(
        reply,
        R"({"type":"reply","id":7,"result":{"Err":{"code":"unknown_tool","message":"There is no tool of that name."}}})");
    EXPECT_EQ(reply.size(), 107u);

    SocketPair p;
    ASSERT_TRUE(write_client_message(p.a, c).ok());
    char buf[57];
    // 57 is the 4-byte prefix plus the 53-byte body. The prefix counts the body alone, so its last
    // byte is 0x35, which is 53. The explicit length 4 is needed because a plain literal would end
    // at its first zero byte.
    ASSERT_EQ(::read(p.b, buf, sizeof buf), 57);
    EXPECT_EQ(std::string(buf, 4), std::string("\0\0\0\x35", 4));
}

// Every message written is read back as the same value (the round trip is exact).
TEST(Wire, MessagesRoundTrip) {
    Json args =
        common::parse_json_strict(R"({"b":[1,-2,2.5,1e300,"x\u0001\"",null,true],"a":{}})").value();
    // The values sit at the edges: the largest unsigned 64-bit id, which a double could not hold
    // exactly, a tab and non-ASCII letters in a client name, and null in place of an args object.
    std::vector<ClientMessage> clients = {
        Hello{1, std::string(64, 'f'), "Claude\tDesktop ünï"},
        Call{18446744073709551615ull, "crop", args},
        Call{1, "app_status", nullptr},
    };
    for (const auto& m : clients) {
        // A new pair for each message, so bytes left unread by one cannot be taken for the start
        // of the next.
        SocketPair p;
        ASSERT_TRUE(write_client_message(p.a, m).ok());
        auto back = receive_client_message(p.b);
        ASSERT_TRUE(back.ok()) << back.error().display();
        EXPECT_EQ(back.value(), m);
        // The texts are compared as well as the values, which also catches a change in member
        // order or in how a number is written.
        EXPECT_EQ(encode_client_message(back.value()), encode_client_message(m));
    }
    ToolOutput full{"done", common::parse_json_strict(R"({"w":10,"h":[1.5]})").value(),
                    Image{"image/png", "iVBOR"}};
    std::vector<ServerMessage> servers = {
        Welcome{"Orvane Lumara", "1.2.1"},
        Refused{"This program may not use the app."},
        Reply{3, ToolOutput{"", std::nullopt, std::nullopt}},
        Reply{4, full},
        Reply{5, ToolError{ToolErrorCode::RateLimited, "slow down"}},
    };
    for (const auto& m : servers) {
        SocketPair p;
        ASSERT_TRUE(write_server_message(p.a, m).ok());
        auto back = receive_server_message(p.b);
        ASSERT_TRUE(back.ok()) << back.error().display();
        EXPECT_EQ(back.value(), m);
    }
    // Data and image appear in the body only when they are set. The second check, with both empty,
    // has just the text member and no nulls.
    EXPECT_EQ(
        encode_server_message(Reply{4, full}),
        R"({"type":"reply","id":4,"result":{"Ok":{"text":"done","data":{"w":10,"h":[1.5]},"image":{"mime":"image/png","data":"iVBOR"}}}})");
    EXPECT_EQ(encode_server_message(Reply{3, ToolOutput{"t", std::nullopt, std::nullopt}}),
              R"({"type":"reply","id":3,"result":{"Ok":{"text":"t"}}})");
}

// A Call whose body is exactly `n` bytes.
Call call_of_size(std::size_t n) {
    Call c{1, "crop", Json::object()};
    // The size without padding, including the "p" member that is about to be added. For id 1 and
    // "crop" that is 46 + 6 = 52 bytes, so a body of 262144 takes 262092 letters. A size under 52
    // would wrap round in the unsigned subtraction.
    std::size_t base = encode_client_message(c).size() + std::string(R"("p":"")").size();
    c.args["p"] = std::string(n - base, 'x');
    EXPECT_EQ(encode_client_message(c).size(), n);
    return c;
}

TEST(Wire, ClientLimitIsInclusive) {
    SocketPair p;
    // 262,144 bytes pass both ways; the reader runs beside the writer since the socket
    // buffer holds less than a frame.
    Call ok = call_of_size(262144);
    // The thread uses the pair and the expected call by reference, so it has to be joined before
    // either goes out of scope. An ASSERT that fails inside it ends the lambda, not the test.
    std::thread reader([&] {
        auto back = receive_client_message(p.b);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(std::get<Call>(back.value()), ok);
    });
    ASSERT_TRUE(write_client_message(p.a, ok).ok());
    reader.join();

    auto over = write_client_message(p.a, call_of_size(262145));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().kind, FrameError::Kind::TooLarge);
    EXPECT_EQ(over.error().length, 262145u);
    EXPECT_EQ(over.error().display(), "frame of 262145 bytes is over the limit");

    // Nothing was written, and a reader meeting such a prefix stops before the body.
    write_raw(p.a, be32(262145));
    // No body follows the prefix and the other end stays open, so a reader that went on to fetch
    // the body would wait here for good.
    auto r = read_frame(p.b, client_body_limit);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, FrameError::Kind::TooLarge);
    EXPECT_EQ(r.error().length, 262145u);
}

TEST(Wire, ServerLimitIsInclusive) {
    auto reply_of_size = [](std::size_t n) {
        // Measures the reply with an empty text, 51 bytes, and fills the rest with letters that
        // need no escaping, so each one adds exactly one byte.
        std::string base =
            encode_server_message(Reply{1, ToolOutput{"", std::nullopt, std::nullopt}});
        return Reply{1, ToolOutput{std::string(n - base.size(), 'y'), std::nullopt, std::nullopt}};
    };
    SocketPair p;
    // 8388608 bytes is 32 times the client limit; a reply of this size would be refused in the
    // other direction.
    Reply ok = reply_of_size(8388608);
    ASSERT_EQ(encode_server_message(ok).size(), 8388608u);
    std::thread reader([&] {
        auto back = receive_server_message(p.b);
        ASSERT_TRUE(back.ok()) << back.error().display();
    });
    ASSERT_TRUE(write_server_message(p.a, ok).ok());
    reader.join();
    auto over = write_server_message(p.a, reply_of_size(8388609));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().kind, FrameError::Kind::TooLarge);
}

TEST(Wire, EndsOfInput) {
    struct Case {
        const char* name;
        std::string bytes;
        FrameError::Kind kind;
        const char* display;
    };
    // An end between frames is Closed; an end after a frame has begun is Io, whether 2 of the 4
    // prefix bytes came or 4 of the 10 body bytes. The prefix case gives its length, as its bytes
    // are zeros.
    const Case cases[] = {
        {"closed_before_first_byte", "", FrameError::Kind::Closed, "connection closed"},
        {"closed_after_two_prefix_bytes", std::string("\0\0", 2), FrameError::Kind::Io,
         "unexpected end of file"},
        {"closed_inside_body", be32(10) + "{\"a\"", FrameError::Kind::Io, "unexpected end of file"},
    };
    for (const auto& c : cases) {
        SocketPair p;
        write_raw(p.a, c.bytes);
        // Closing comes after the write, so the reader first gets the bytes that were sent and
        // then the end of file.
        p.close_a();
        auto r = read_frame(p.b, client_body_limit);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().kind, c.kind) << c.name;
        EXPECT_EQ(r.error().display(), c.display) << c.name;
    }
    // A frame that comes in single bytes is whole all the same.
    SocketPair p;
    std::string frame = be32(2) + "{}";
    // Six bytes arrive about 2 ms apart, so a single read may return less than the prefix or the
    // body. The reader has to keep going until it has the full count.
    std::thread slow([&] {
        for (char ch : frame) {
            write_raw(p.a, std::string(1, ch));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    auto r = read_frame(p.b, client_body_limit);
    slow.join();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), "{}");
    // An empty body is a frame, and an invalid message.
    write_raw(p.a, be32(0));
    auto empty = receive_client_message(p.b);
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().kind, FrameError::Kind::Malformed);
    EXPECT_EQ(empty.error().display().rfind("malformed frame: ", 0), 0u);
}

std::string nested_call(int array_levels) {
    // The message object is itself one level, so nested_call(126) is 127 deep and nested_call(127)
    // is 128 deep, the first depth refused.
    std::string args(array_levels, '[');
    args += std::string(array_levels, ']');
    return R"({"type":"call","id":1,"tool":"crop","args":)" + args + "}";
}

struct ReadCase {
    const char* name;
    bool client;
    std::string body;
    const char* fault;  // nullptr: reads; otherwise a part of the description
};

TEST(Wire, MessageReaderRules) {
    // Extra members are refused in a hello but skipped in a welcome or a reply. Members may come
    // in any order, so the type can be last. Number faults differ: -1 as an id and 4294967296 as a
    // version are invalid values, while 1.5 and 18446744073709551616 as an id are invalid types.
    // Version 2 reads, since judging the version is not the reader's work.
    const ReadCase cases[] = {
        {"hello_with_type_last", true, R"({"version":1,"secret":"s","client":"c","type":"hello"})",
         nullptr},
        {"hello_with_extra_member", true,
         R"({"type":"hello","version":1,"secret":"s","client":"c","x":1})", "unknown field `x`"},
        {"welcome_with_extra_member", false,
         R"({"type":"welcome","app":"A","version":"1","extra":[1]})", nullptr},
        {"call_without_args", true, R"({"type":"call","id":2,"tool":"crop"})", nullptr},
        {"call_without_id", true, R"({"type":"call","tool":"crop"})", "missing field `id`"},
        {"call_id_negative", true, R"({"type":"call","id":-1,"tool":"crop"})", "invalid value"},
        {"call_id_fraction", true, R"({"type":"call","id":1.5,"tool":"crop"})", "invalid type"},
        {"call_id_over_u64", true, R"({"type":"call","id":18446744073709551616,"tool":"crop"})",
         "invalid type"},
        {"hello_version_over_u32", true,
         R"({"type":"hello","version":4294967296,"secret":"s","client":"c"})", "invalid value"},
        {"hello_version_two_reads", true,
         R"({"type":"hello","version":2,"secret":"s","client":"c"})", nullptr},
        {"no_type", true, R"({"id":1})", "missing field `type`"},
        {"unknown_variant", true, R"({"type":"welcome","app":"a","version":"1"})",
         "unknown variant `welcome`"},
        {"duplicate_type", true, R"({"type":"call","type":"call","id":1,"tool":"x"})", "duplicate"},
        {"duplicate_field", true, R"({"type":"call","id":1,"id":2,"tool":"x"})", "duplicate"},
        {"not_an_object", true, R"("hello")", "invalid type: string"},
        {"array_form_refused", true, R"(["hello",1,"s","c"])", "invalid type: sequence"},
        {"trailing_white_space", true, "{\"type\":\"call\",\"id\":1,\"tool\":\"x\"} \t\r\n",
         nullptr},
        {"trailing_characters", true, R"({"type":"call","id":1,"tool":"x"}x)",
         " at line 1 column "},
        {"reply_ok_data_null", false,
         R"({"type":"reply","id":1,"result":{"Ok":{"text":"done","data":null}}})", nullptr},
        {"reply_ok_and_err", false,
         R"({"type":"reply","id":1,"result":{"Ok":{"text":"a"},"Err":{"code":"failed","message":"b"}}})",
         "single key"},
        {"reply_result_empty", false, R"({"type":"reply","id":1,"result":{}})", "single key"},
        {"reply_result_string", false, R"({"type":"reply","id":1,"result":"Ok"})", "invalid type"},
        {"reply_unknown_code", false,
         R"({"type":"reply","id":1,"result":{"Err":{"code":"nope","message":"b"}}})",
         "unknown variant `nope`"},
        {"reply_extra_members_skipped", false,
         R"({"type":"reply","id":1,"z":0,"result":{"Ok":{"text":"a","q":1,"image":{"mime":"m","data":"d","w":2}}}})",
         nullptr},
        {"image_without_mime", false,
         R"({"type":"reply","id":1,"result":{"Ok":{"text":"a","image":{"data":"d"}}}})",
         "missing field `mime`"},
        {"depth_127_reads", true, nested_call(126), nullptr},
        {"depth_128_refused", true, nested_call(127), "deep"},
        {"line_and_column", true, "{\"type\":\"call\",\n\"id\":x}", " at line 2 column "},
    };
    for (const auto& c : cases) {
        // Stays empty when the body reads. A row that expects a fault then fails too, because the
        // search finds nothing in an empty string.
        std::string fault;
        if (c.client) {
            auto r = read_client_message(c.body);
            if (!r.ok()) fault = r.error();
        } else {
            auto r = read_server_message(c.body);
            if (!r.ok()) fault = r.error();
        }
        if (!c.fault) {
            EXPECT_EQ(fault, "") << c.name;
        } else {
            EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
            // Each refusal must also give a position, whichever fault it names.
            EXPECT_NE(fault.find(" at line "), std::string::npos) << c.name << ": " << fault;
        }
    }
    auto call = read_client_message(R"({"type":"call","id":2,"tool":"crop"})");
    // Args left out come back as null, not as an empty object. In the reply below, a null data
    // member counts as no data.
    EXPECT_TRUE(std::get<Call>(call.value()).args.is_null());
    auto ok = read_server_message(
        R"({"type":"reply","id":1,"result":{"Ok":{"text":"done","data":null}}})");
    EXPECT_FALSE(std::get<ToolOutput>(std::get<Reply>(ok.value()).result).data.has_value());
}

TEST(Wire, MalformedFrameIsConsumedWhole) {
    SocketPair p;
    // The first frame has a correct length, 5, around text that is not JSON. If the reader stopped
    // at the fault and left some of the body behind, those bytes would be taken for the next
    // prefix.
    write_raw(p.a, be32(5) + "{oops" + be32(2) + "{}");
    auto bad = receive_client_message(p.b);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().kind, FrameError::Kind::Malformed);
    auto next = read_frame(p.b, client_body_limit);
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next.value(), "{}");
}

// The fuzz corpus replays here: the readers never crash and whatever they accept re-encodes
// to a body they accept again.
TEST(Wire, FuzzCorpusReplays) {
    test_support::replay_corpus("ai_connect_messages", [](const std::uint8_t* d, std::size_t n) {
        // The same input goes to both readers, and a refusal by either is fine. The view carries
        // the length, so zero bytes inside the input are kept.
        std::string_view body(reinterpret_cast<const char*>(d), n);
        if (auto c = read_client_message(body); c.ok()) {
            EXPECT_TRUE(read_client_message(encode_client_message(c.value())).ok());
        }
        if (auto s = read_server_message(body); s.ok()) {
            EXPECT_TRUE(read_server_message(encode_server_message(s.value())).ok());
        }
    });
}

}  // namespace
}  // namespace wire_test
