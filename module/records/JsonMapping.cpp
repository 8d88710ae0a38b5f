#include "module/records/JsonMapping.h"

#include <charconv>
#include <cstring>
#include <type_traits>

#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace orvex::json {

namespace dom = simdjson::dom;

// Values and cursors hold the parser's own small handles in their storage.
static_assert(sizeof(dom::element) <= 16 && std::is_trivially_copyable_v<dom::element>);
static_assert(sizeof(dom::array::iterator) <= 16 && std::is_trivially_copyable_v<dom::array::iterator>);
static_assert(sizeof(dom::object::iterator) <= 16 && std::is_trivially_copyable_v<dom::object::iterator>);

struct Access {
    static Value Wrap(dom::element element) {
        Value value;
        value.kind = KindOf(element.type());
        std::memcpy(value.storage, &element, sizeof(element));
        return value;
    }
    static Kind KindOf(dom::element_type type) {
        switch (type) {
            case dom::element_type::BOOL: return Kind::Bool;
            case dom::element_type::INT64:
            case dom::element_type::UINT64: return Kind::Integer;
            case dom::element_type::DOUBLE: return Kind::Float;
            case dom::element_type::STRING: return Kind::String;
            case dom::element_type::ARRAY: return Kind::Array;
            case dom::element_type::OBJECT: return Kind::Object;
            case dom::element_type::NULL_VALUE: return Kind::Null;
        }
        return Kind::Null;
    }
    static dom::element Element(const Value& value) {
        dom::element element;
        std::memcpy(&element, value.storage, sizeof(element));
        return element;
    }
    template <class Iterator>
    static void Store(unsigned char* to, const Iterator& it) {
        std::memcpy(to, &it, sizeof(it));
    }
    template <class Iterator>
    static Iterator Load(const unsigned char* from) {
        Iterator it;
        std::memcpy(&it, from, sizeof(it));
        return it;
    }
};

bool Value::AsBool() const { return Access::Element(*this).get_bool().value_unsafe(); }

bool Value::AsInt64(int64_t& out) const {
    const dom::element element = Access::Element(*this);
    // An unsigned value is one above the signed range; get_int64 refuses it.
    int64_t value = 0;
    if (element.get_int64().get(value) != simdjson::SUCCESS) return false;
    out = value;
    return true;
}

double Value::AsDouble() const {
    double value = 0;
    // Integers convert too; the value is 0 only for a non-number, which callers never ask.
    if (Access::Element(*this).get_double().get(value) != simdjson::SUCCESS) return 0.0;
    return value;
}

std::string_view Value::AsString() const { return Access::Element(*this).get_string().value_unsafe(); }

std::size_t Value::Size() const {
    const dom::element element = Access::Element(*this);
    if (kind == Kind::Array) return element.get_array().value_unsafe().size();
    if (kind == Kind::Object) return element.get_object().value_unsafe().size();
    return 0;
}

Members::Members(const Value& container) {
    const dom::element element = Access::Element(container);
    isObject = container.GetKind() == Kind::Object;
    if (isObject) {
        const dom::object object = element.get_object().value_unsafe();
        Access::Store(at, object.begin());
        Access::Store(end, object.end());
    } else {
        const dom::array array = element.get_array().value_unsafe();
        Access::Store(at, array.begin());
        Access::Store(end, array.end());
    }
}

bool Members::Done() const {
    if (isObject)
        return !(Access::Load<dom::object::iterator>(at) != Access::Load<dom::object::iterator>(end));
    return !(Access::Load<dom::array::iterator>(at) != Access::Load<dom::array::iterator>(end));
}

void Members::Next() {
    if (isObject) {
        auto it = Access::Load<dom::object::iterator>(at);
        ++it;
        Access::Store(at, it);
    } else {
        auto it = Access::Load<dom::array::iterator>(at);
        ++it;
        Access::Store(at, it);
    }
}

Value Members::Current() const {
    if (isObject) return Access::Wrap(Access::Load<dom::object::iterator>(at).value());
    return Access::Wrap(*Access::Load<dom::array::iterator>(at));
}

std::string_view Members::Key() const { return Access::Load<dom::object::iterator>(at).key(); }

bool DecodeObject(const Value& object, const FieldEntry* fields, std::size_t count, void* record,
                  mapping::DecodeFailure& failure) {
    const dom::object members = Access::Element(object).get_object().value_unsafe();
    std::size_t next = 0;
    for (auto it = members.begin(); it != members.end(); ++it) {
        const std::string_view key = it.key();
        for (std::size_t tried = 0; tried < count; ++tried) {
            const std::size_t i = next + tried < count ? next + tried : next + tried - count;
            if (fields[i].key != key) continue;
            if (!fields[i].decode(Access::Wrap(it.value()), record, failure)) {
                failure.path.insert(0, std::string(".") + std::string(key));
                return false;
            }
            next = i + 1 < count ? i + 1 : 0;
            break;
        }
    }
    return true;
}

struct Document::Impl {
    dom::document document;
    dom::element root;
};

namespace {

// Parsed documents of this thread that are no longer used: the next parse reuses one and its
// buffers, so reading an answer allocates nothing but the records' own strings and lists.
constexpr size_t KEPT_DOCUMENTS = 4;

std::vector<std::unique_ptr<Document::Impl>>& SpareDocuments() {
    thread_local std::vector<std::unique_ptr<Document::Impl>> spare;
    return spare;
}

}  // namespace

Document::Document(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&& other) noexcept {
    std::swap(impl, other.impl);  // this document's own parse goes back with `other`
    return *this;
}
Document::~Document() {
    if (!impl) return;
    auto& spare = SpareDocuments();
    if (spare.size() < KEPT_DOCUMENTS) spare.push_back(std::move(impl));
}

namespace {

// The text with every integer that fits no 64-bit type written as a fraction ("1.0e30" style):
// the parser refuses such integers, while JSON allows them and the mapping reads them as
// fractional numbers (a range fault for an integer property, a value for a fractional one, and
// nothing at all under a key the record does not declare). Empty when there is none.
std::string WithWideIntegersAsFractions(std::string_view text) {
    std::string out;
    bool changed = false;
    bool inString = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < text.size()) out += text[++i];
            else if (c == '"') inString = false;
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
            ++i;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            out += c;
            ++i;
            continue;
        }
        // A whole number token: sign, digits, fraction, exponent.
        auto digits = [&](size_t at) {
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
            return at;
        };
        size_t end = digits(i + (c == '-' ? 1 : 0));
        bool integer = true;
        if (end < text.size() && text[end] == '.') {
            integer = false;
            end = digits(end + 1);
        }
        if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
            integer = false;
            ++end;
            if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
            end = digits(end);
        }
        const std::string_view token = text.substr(i, end - i);
        out += token;
        if (integer) {
            int64_t asSigned = 0;
            uint64_t asUnsigned = 0;
            const char* first = token.data();
            const char* last = token.data() + token.size();
            const bool fits = std::from_chars(first, last, asSigned).ec == std::errc() ||
                              std::from_chars(first, last, asUnsigned).ec == std::errc();
            if (!fits && token.size() > 1) {
                out += ".0";
                changed = true;
            }
        }
        i = end;
    }
    return changed ? out : std::string();
}

}  // namespace

engine::Result<Document> Document::Parse(std::string_view text) {
    // One parser per thread keeps its working buffers from answer to answer; each Document owns
    // the parsed values, so documents stay valid while later ones are parsed.
    thread_local dom::parser parser;
    auto& spare = SpareDocuments();
    std::unique_ptr<Impl> impl;
    if (spare.empty()) {
        impl = std::make_unique<Impl>();
    } else {
        impl = std::move(spare.back());
        spare.pop_back();
    }
    simdjson::error_code error = parser.parse_into_document(impl->document, text.data(), text.size()).get(impl->root);
    if (error == simdjson::NUMBER_ERROR) {
        if (const std::string widened = WithWideIntegersAsFractions(text); !widened.empty())
            error = parser.parse_into_document(impl->document, widened.data(), widened.size()).get(impl->root);
    }
    if (error != simdjson::SUCCESS)
        return engine::MakeError(std::string("JSON text is malformed: ") + simdjson::error_message(error));
    return Document(std::move(impl));
}

Value Document::Root() const { return Access::Wrap(impl->root); }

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
