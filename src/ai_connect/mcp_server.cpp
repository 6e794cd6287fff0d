/*
 * Turns a stream of bytes into JSON-RPC answers and tool calls to forward. McpServer::feed cuts
 * the stream into lines, handle_line checks the envelope and handle_request acts on the method;
 * buf_ and discarding_ carry an unfinished line from one feed to the next. A client must send
 * "initialize" before the tool methods, and its name from that request goes along with later
 * calls. An accepted "tools/call" gets no answer here: the caller carries it out and can write the
 * outcome through tool_result_to_mcp and mcp_result_line.
 */
#include "ai_connect/mcp_server.h"

#include "common/utf8.h"

namespace ai_connect {

using ai_connect::tools::ToolErrorCode;
using common::Json;

namespace {

// Arguments nest at most this deep in an MCP message, so they still fit a pipe frame.
constexpr std::size_t mcp_depth = 128;

constexpr const char* newest_protocol = "2026-07-28";
constexpr const char* known_protocols[] = {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25",
                                           "2026-07-28"};

std::string instructions(const AiConnectAppInfo& app) {
    return "Tools that work in " + app.display_name +
           ", which must be running with AI Connect turned on. " +
           "The user approves every change in " + app.display_name +
           ", and every change can be undone there. The tools work on the picture the user is "
           "looking at.";
}

Json server_info(const AiConnectAppInfo& app, const std::string& version) {
    Json r = Json::object();
    r["protocolVersion"] = version;
    // The empty "tools" object is enough to announce tools. listChanged is left out, so a client
    // is not told to expect notices about a changed table.
    r["capabilities"] = Json::object();
    r["capabilities"]["tools"] = Json::object();
    Json info = Json::object();
    info["name"] = app.server_name;
    info["title"] = app.display_name;
    info["version"] = app.version;
    r["serverInfo"] = std::move(info);
    r["instructions"] = instructions(app);
    return r;
}

Json tool_list(std::span<const ai_connect::tools::AiToolSpec> table) {
    Json tools = Json::array();
    for (const auto& t : table) {
        Json e = Json::object();
        e["name"] = std::string(t.name);
        e["title"] = std::string(t.title);
        e["description"] = std::string(t.description);
        e["inputSchema"] = t.schema();
        Json ann = Json::object();
        ann["title"] = std::string(t.title);
        ann["readOnlyHint"] = t.kind == ai_connect::tools::AiToolKind::ReadOnly;
        e["annotations"] = std::move(ann);
        tools.push_back(std::move(e));
    }
    Json r = Json::object();
    r["tools"] = std::move(tools);
    return r;
}

}  // namespace

// The closing line feed is the only one in the line, because the compact layout adds none and
// those inside strings are escaped; the reader can therefore split on it.
std::string mcp_line(const Json& message) {
    std::string line = common::write_json(message, common::JsonWriter::Layout::compact);
    // The writer escapes control characters but passes other bytes through; outside strings it
    // writes ASCII only, so replacing invalid sequences keeps the line JSON.
    if (!common::is_valid_utf8(line)) line = common::utf8_lossy(line);
    line.push_back('\n');
    return line;
}

std::string mcp_result_line(const Json& id, Json result) {
    Json m = Json::object();
    m["jsonrpc"] = "2.0";
    m["id"] = id;
    m["result"] = std::move(result);
    return mcp_line(m);
}

std::string mcp_error_line(const Json& id, int code, std::string_view message) {
    Json m = Json::object();
    m["jsonrpc"] = "2.0";
    m["id"] = id;
    m["error"] = Json::object();
    m["error"]["code"] = code;
    m["error"]["message"] = common::utf8_lossy(message);
    return mcp_line(m);
}

// Takes the outcome by value so that the text, image and data, which may be large, are moved out
// and not copied. A ToolError becomes an ordinary result with isError true, so the assistant gets
// to read its message.
Json tool_result_to_mcp(ToolResult outcome) {
    Json r = Json::object();
    Json content = Json::array();
    auto text_item = [](std::string text) {
        Json item = Json::object();
        item["type"] = "text";
        item["text"] = std::move(text);
        return item;
    };
    if (auto* out = std::get_if<ToolOutput>(&outcome)) {
        content.push_back(text_item(std::move(out->text)));
        if (out->image) {
            Json img = Json::object();
            img["type"] = "image";
            img["data"] = std::move(out->image->data);
            img["mimeType"] = std::move(out->image->mime);
            content.push_back(std::move(img));
        }
        r["content"] = std::move(content);
        // MCP carries structured content only as an object; other data stays with the text.
        if (out->data && out->data->is_object()) r["structuredContent"] = std::move(*out->data);
        r["isError"] = false;
    } else {
        content.push_back(text_item(std::move(std::get<ToolError>(outcome).message)));
        r["content"] = std::move(content);
        r["isError"] = true;
    }
    return r;
}

McpServer::McpServer(AiConnectAppInfo app, std::span<const ai_connect::tools::AiToolSpec> tools,
                     std::size_t max_line_bytes)
    : app_(std::move(app)), tools_(tools), max_line_(max_line_bytes) {}

// A line may arrive in pieces. Given "ab" and then "c\nd", the first call keeps "ab", the second
// handles "abc" and keeps "d" for the next.
void McpServer::feed(std::string_view bytes, std::string& out, std::vector<ForwardCall>& calls) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t nl = bytes.find('\n', start);
        std::string_view piece =
            bytes.substr(start, nl == std::string_view::npos ? nl : nl - start);
        if (!discarding_) {
            // The length is tested before appending, so buf_ never holds more than max_line_
            // bytes. A line of exactly that length passes; a carriage return counts, the line feed
            // does not.
            if (buf_.size() + piece.size() > max_line_) {
                buf_.clear();
                buf_.shrink_to_fit();
                discarding_ = true;
                // The id was not read, so null stands in its place. discarding_ stays set across
                // calls, which keeps one long line from being answered more than once.
                out += mcp_error_line(nullptr, -32700,
                                      "Parse error: a message is longer than " +
                                          std::to_string(max_line_) + " bytes");
            } else {
                buf_.append(piece);
            }
        }
        if (nl == std::string_view::npos) return;
        if (!discarding_) {
            if (!buf_.empty() && buf_.back() == '\r') buf_.pop_back();
            if (!buf_.empty()) handle_line(buf_, out, calls);
        }
        // The line feed ends a skipped line too, so the next line is read normally.
        discarding_ = false;
        buf_.clear();
        start = nl + 1;
    }
}

void McpServer::handle_line(std::string_view line, std::string& out,
                            std::vector<ForwardCall>& calls) {
    common::JsonReadOptions opts;
    opts.max_depth = mcp_depth;
    auto parsed = common::parse_json_strict(line, opts);
    // The parser quotes what it read last, which may be any bytes at all.
    if (!parsed.ok()) {
        out += mcp_error_line(nullptr, -32700, "Parse error: " + parsed.error());
        return;
    }
    const Json& m = parsed.value();
    if (!m.is_object()) {
        out += mcp_error_line(nullptr, -32600, "Invalid Request: a message is a JSON object");
        return;
    }
    auto idit = m.find("id");
    bool has_id = idit != m.end();
    Json id = has_id ? *idit : Json(nullptr);
    // An id of null, 1.5 or an object is refused, and the answer carries null because such an id
    // is not one to echo.
    if (has_id && !id.is_string() && !id.is_number_integer()) {
        out += mcp_error_line(nullptr, -32600, "Invalid Request: the id is a string or an integer");
        return;
    }
    auto jr = m.find("jsonrpc");
    if (jr == m.end() || *jr != "2.0") {
        // From here on a message without an id counts as a notification. JSON-RPC allows no answer
        // to one, so faults in it are dropped silently.
        if (has_id) out += mcp_error_line(id, -32600, "Invalid Request: jsonrpc must be \"2.0\"");
        return;
    }
    auto mit = m.find("method");
    if (mit == m.end()) return;  // a response to us; we send no requests
    if (!mit->is_string()) {
        if (has_id) out += mcp_error_line(id, -32600, "Invalid Request: the method is a string");
        return;
    }
    std::string method = mit->get<std::string>();
    Json params = m.contains("params") ? m["params"] : Json(nullptr);
    if (!has_id) {
        // Notifications: the initialised one completes the start; the rest need nothing.
        if (method == "notifications/initialized" && init_answered_) initialized_ = true;
        return;
    }
    handle_request(id, method, params, out, calls);
}

void McpServer::handle_request(const Json& id, const std::string& method, const Json& params,
                               std::string& out, std::vector<ForwardCall>& calls) {
    // "ping" stands before the initialisation check, so it is answered at any time.
    if (method == "ping") {
        out += mcp_result_line(id, Json::object());
        return;
    }
    if (method == "initialize") {
        if (init_answered_) {
            out += mcp_error_line(id, -32600, "Invalid Request: already initialized");
            return;
        }
        // A refused "initialize" leaves init_answered_ false, so the client may try again with
        // proper params.
        if (!params.is_object() || !params.contains("protocolVersion") ||
            !params["protocolVersion"].is_string()) {
            out += mcp_error_line(id, -32602, "Invalid params: protocolVersion is required");
            return;
        }
        std::string asked = params["protocolVersion"].get<std::string>();
        // A version from the list is echoed and any other gets the newest: "2025-03-26" stays as
        // it is, "2020-01-01" yields "2026-07-28". It is then up to the client whether to go on.
        std::string version = newest_protocol;
        for (const char* v : known_protocols)
            if (asked == v) version = v;
        // The title wins over the name, and with neither as a string client_name_ keeps "AI". A
        // missing or misshapen clientInfo is not an error.
        if (auto ci = params.find("clientInfo"); ci != params.end() && ci->is_object()) {
            auto title = ci->find("title");
            auto name = ci->find("name");
            if (title != ci->end() && title->is_string())
                client_name_ = title->get<std::string>();
            else if (name != ci->end() && name->is_string())
                client_name_ = name->get<std::string>();
        }
        init_answered_ = true;
        out += mcp_result_line(id, server_info(app_, version));
        return;
    }
    // Tests init_answered_ and not initialized_, so the tool methods are served as soon as
    // "initialize" was answered, even before the client's notification arrives.
    if (!init_answered_) {
        out += mcp_error_line(id, -32600, "Invalid Request: the server is not initialized yet");
        return;
    }
    if (method == "tools/list") {
        out += mcp_result_line(id, tool_list(tools_));
        return;
    }
    if (method == "tools/call") {
        if (!params.is_object() || !params.contains("name") || !params["name"].is_string()) {
            out += mcp_error_line(id, -32602, "Invalid params: the tool name is required");
            return;
        }
        Json args = Json::object();
        // Missing and null arguments both become an empty object, which keeps ForwardCall::args an
        // object. The fields inside are not checked here.
        if (auto a = params.find("arguments"); a != params.end() && !a->is_null()) {
            if (!a->is_object()) {
                out += mcp_error_line(id, -32602, "Invalid params: arguments must be an object");
                return;
            }
            args = *a;
        }
        std::string name = params["name"].get<std::string>();
        const ai_connect::tools::AiToolSpec* found = nullptr;
        for (const auto& t : tools_)
            if (t.name == name) found = &t;
        // An unknown tool is reported as a tool result with isError true, not as a JSON-RPC error,
        // so it reaches the assistant like other tool failures.
        if (!found) {
            out += mcp_result_line(
                id, tool_result_to_mcp(
                        ToolError{ToolErrorCode::UnknownTool, "There is no tool of that name."}));
            return;
        }
        calls.push_back(ForwardCall{id, std::string(found->name), std::move(args), client_name_});
        return;
    }
    out += mcp_error_line(id, -32601, "Method not found: " + method);
}

}  // namespace ai_connect
