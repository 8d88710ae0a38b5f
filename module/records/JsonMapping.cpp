#include "module/records/JsonMapping.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace orvex::json {

namespace dom = simdjson::dom;

namespace {

// The JSON form of a value, as the failure messages name it.
const char* KindName(dom::element_type type) {
    switch (type) {
        case dom::element_type::NULL_VALUE: return "null";
        case dom::element_type::BOOL: return "a bool";
        case dom::element_type::INT64:
        case dom::element_type::UINT64: return "an integer";
        case dom::element_type::DOUBLE: return "a fractional number";
        case dom::element_type::STRING: return "a string";
        case dom::element_type::ARRAY: return "an array";
        case dom::element_type::OBJECT: return "an object";
    }
    return "an unknown value";
}

bool Mismatch(mapping::DecodeFailure& failure, const char* expected, dom::element value) {
    failure.reason.assign("expected ").append(expected).append(", got ").append(KindName(value.type()));
    return false;
}

bool ReadValue(dom::element value, const TypeInfo& type, void* out, mapping::DecodeFailure& failure);

// Keys are short: compared a word at a time in place rather than through a library call, which
// costs more than the comparison itself at these lengths.
inline bool SameKey(std::string_view a, std::string_view b) {
    std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    auto same = [](const char* p, const char* q, auto word) {
        decltype(word) u, v;
        std::memcpy(&u, p, sizeof(u));
        std::memcpy(&v, q, sizeof(v));
        return u == v;
    };
    for (; n >= 8; n -= 8, x += 8, y += 8)
        if (!same(x, y, uint64_t{})) return false;
    if (n >= 4) return same(x, y, uint32_t{}) && same(x + n - 4, y + n - 4, uint32_t{});
    for (; n > 0; --n, ++x, ++y)
        if (*x != *y) return false;
    return true;
}

bool ReadContainer(dom::element value, const TypeInfo& type, void* out, mapping::DecodeFailure& failure);

// Values are read in place: a failure fails the whole decoding, so a half-filled property is
// never seen. Strings, bools and numbers are read here; optionals, lists and records by
// ReadContainer.
[[gnu::always_inline]] inline bool ReadMember(dom::element value, const TypeInfo& type, void* out, mapping::DecodeFailure& failure) {
    switch (type.shape) {
        case Shape::String: {
            std::string_view text;
            if (value.get_string().get(text) != simdjson::SUCCESS) return Mismatch(failure, "a string", value);
            static_cast<std::string*>(out)->assign(text);
            return true;
        }
        case Shape::NullableString: {
            auto& held = *static_cast<NullableString*>(out);
            std::string_view text;
            if (value.get_string().get(text) == simdjson::SUCCESS) {
                if (held)
                    held->assign(text);
                else
                    held.emplace(text);
                return true;
            }
            if (!value.is_null()) return Mismatch(failure, "a string", value);
            held.reset();
            return true;
        }
        case Shape::Bool: {
            bool flag = false;
            if (value.get_bool().get(flag) != simdjson::SUCCESS) return Mismatch(failure, "true or false", value);
            *static_cast<bool*>(out) = flag;
            return true;
        }
        case Shape::Int32:
        case Shape::Int64: {
            const dom::element_type kind = value.type();
            if (kind != dom::element_type::INT64 && kind != dom::element_type::UINT64) return Mismatch(failure, "an integer", value);
            // An unsigned value lies above the signed range: the parser keeps only those apart.
            int64_t wide = 0;
            const bool fits = kind == dom::element_type::INT64 && value.get_int64().get(wide) == simdjson::SUCCESS;
            if (type.shape == Shape::Int32) {
                if (!fits || wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
                    failure.reason = "integer out of the 32-bit range";
                    return false;
                }
                *static_cast<int32_t*>(out) = static_cast<int32_t>(wide);
            } else {
                if (!fits) {
                    failure.reason = "integer out of the 64-bit range";
                    return false;
                }
                *static_cast<int64_t*>(out) = wide;
            }
            return true;
        }
        case Shape::Float:
        case Shape::Double: {
            // Integers convert too.
            double number = 0;
            if (value.get_double().get(number) != simdjson::SUCCESS) return Mismatch(failure, "a number", value);
            if (type.shape == Shape::Float) {
                // A number beyond the float's range would hold infinity, which JSON cannot carry
                // back: refused like an integer beyond its type.
                // Numbers up to half a step past the largest float round to it ("3.4028235e38",
                // which floats are written as, among them).
                constexpr double FLOAT_OVERFLOW = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
                if (!(std::fabs(number) < FLOAT_OVERFLOW)) {
                    failure.reason = "number out of the 32-bit floating-point range";
                    return false;
                }
                *static_cast<float*>(out) = static_cast<float>(number);
            } else {
                *static_cast<double*>(out) = number;
            }
            return true;
        }
        case Shape::Optional:
        case Shape::List:
        case Shape::Record: break;
    }
    return ReadContainer(value, type, out, failure);
}

// One pass over the members of an object in document order: each member whose key is one of the
// record's properties is read into it, others are skipped. The search for the next key starts
// after the last one matched, as answers list their keys in the record's order; a key given
// twice is read twice, so the last one wins.
bool ReadRecord(dom::object members, const TypeInfo& type, unsigned char* record, mapping::DecodeFailure& failure) {
    const FieldInfo* fields = type.fields;
    const std::size_t count = type.fieldCount;
    std::size_t next = 0;
    for (auto it = members.begin(); it != members.end(); ++it) {
        const std::string_view key = it.key();
        for (std::size_t tried = 0; tried < count; ++tried) {
            const std::size_t i = next + tried < count ? next + tried : next + tried - count;
            const FieldInfo& field = fields[i];
            if (!SameKey(field.key, key)) continue;
            if (!ReadMember(it.value(), *field.type, record + field.offset, failure)) {
                failure.path.insert(0, std::string(1, '.').append(key));
                return false;
            }
            next = i + 1 < count ? i + 1 : 0;
            break;
        }
    }
    return true;
}

bool ReadValue(dom::element value, const TypeInfo& type, void* out, mapping::DecodeFailure& failure) {
    return ReadMember(value, type, out, failure);
}

bool ReadContainer(dom::element value, const TypeInfo& type, void* out, mapping::DecodeFailure& failure) {
    switch (type.shape) {
        case Shape::Optional:
            if (value.is_null()) {
                type.clear(out);
                return true;
            }
            return ReadValue(value, *type.inner, type.emplace(out), failure);
        case Shape::List: {
            dom::array elements;
            if (value.get_array().get(elements) != simdjson::SUCCESS) return Mismatch(failure, "an array", value);
            // All elements are made at once, then each is read in place.
            auto* at = static_cast<unsigned char*>(type.assignDefaults(out, elements.size()));
            std::size_t i = 0;
            for (dom::element element : elements) {
                if (!ReadValue(element, *type.inner, at, failure)) {
                    failure.path.insert(0, std::string(1, '[').append(std::to_string(i)).append(1, ']'));
                    return false;
                }
                at += type.elementSize;
                ++i;
            }
            return true;
        }
        case Shape::Record: {
            // Keys the record does not declare are skipped; a declared key that is missing leaves
            // the property at its default.
            dom::object members;
            if (value.get_object().get(members) != simdjson::SUCCESS) return Mismatch(failure, "an object", value);
            return ReadRecord(members, type, static_cast<unsigned char*>(out), failure);
        }
        default: break;
    }
    return false;
}

}  // namespace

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
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                inString = false;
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
            const bool fits =
                std::from_chars(first, last, asSigned).ec == std::errc() || std::from_chars(first, last, asUnsigned).ec == std::errc();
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
    if (error != simdjson::SUCCESS) return engine::MakeError(std::string("JSON text is malformed: ") + simdjson::error_message(error));
    return Document(std::move(impl));
}

bool Document::Read(const TypeInfo& type, void* out, mapping::DecodeFailure& failure) const {
    return ReadValue(impl->root, type, out, failure);
}

void AppendQuoted(std::string& out, std::string_view s) {
    out += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvex::json
