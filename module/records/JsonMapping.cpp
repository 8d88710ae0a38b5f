#include "module/records/JsonMapping.h"

#include <nlohmann/json.hpp>

namespace orvex::json {

namespace {

const nlohmann::json& Node(const void* node) { return *static_cast<const nlohmann::json*>(node); }

}  // namespace

Kind Value::GetKind() const {
    switch (Node(node).type()) {
        case nlohmann::json::value_t::boolean: return Kind::Bool;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return Kind::Integer;
        case nlohmann::json::value_t::number_float: return Kind::Float;
        case nlohmann::json::value_t::string: return Kind::String;
        case nlohmann::json::value_t::array: return Kind::Array;
        case nlohmann::json::value_t::object: return Kind::Object;
        default: return Kind::Null;  // null; a parsed document holds no discarded or binary value
    }
}

bool Value::AsBool() const { return *Node(node).get_ptr<const nlohmann::json::boolean_t*>(); }

bool Value::AsInt64(int64_t& out) const {
    const nlohmann::json& n = Node(node);
    if (const auto* u = n.get_ptr<const nlohmann::json::number_unsigned_t*>()) {
        if (*u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        out = static_cast<int64_t>(*u);
        return true;
    }
    if (const auto* i = n.get_ptr<const nlohmann::json::number_integer_t*>()) {
        out = *i;
        return true;
    }
    return false;
}

double Value::AsDouble() const {
    const nlohmann::json& n = Node(node);
    if (const auto* f = n.get_ptr<const nlohmann::json::number_float_t*>()) return *f;
    if (const auto* u = n.get_ptr<const nlohmann::json::number_unsigned_t*>()) return static_cast<double>(*u);
    if (const auto* i = n.get_ptr<const nlohmann::json::number_integer_t*>()) return static_cast<double>(*i);
    return 0.0;
}

const std::string& Value::AsString() const { return *Node(node).get_ptr<const nlohmann::json::string_t*>(); }

std::size_t Value::Size() const { return Node(node).size(); }

Value Value::At(std::size_t index) const {
    return Value(&(*Node(node).get_ptr<const nlohmann::json::array_t*>())[index]);
}

std::optional<Value> Value::Find(std::string_view key) const {
    const auto* object = Node(node).get_ptr<const nlohmann::json::object_t*>();
    if (object == nullptr) return std::nullopt;
    auto it = object->find(key);
    if (it == object->end()) return std::nullopt;
    return Value(&it->second);
}

struct Document::Impl {
    nlohmann::json root;
};

Document::Document(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

engine::Result<Document> Document::Parse(std::string_view text) {
    auto impl = std::make_unique<Impl>();
    try {
        impl->root = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        return engine::MakeError(std::string("JSON text is malformed: ") + e.what());
    }
    return Document(std::move(impl));
}

Value Document::Root() const { return Value(&impl->root); }

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::Bool: return "a bool";
        case Kind::Integer: return "an integer";
        case Kind::Float: return "a fractional number";
        case Kind::String: return "a string";
        case Kind::Array: return "an array";
        case Kind::Object: return "an object";
    }
    return "an unknown value";
}

void AppendQuoted(std::string& out, std::string_view s) {
    out += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvex::json
