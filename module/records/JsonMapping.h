#pragma once
// The JSON mapping every record of the module shares, in both directions.
//
// A record is a plain struct whose properties are named exactly as their JSON keys, followed by
// one ORVEX_RECORD line that lists the properties in declaration order:
//
//     struct UserInfoBean {
//         NullableString userId;
//         NullableString token;
//         bool isDebug = false;
//
//         ORVEX_RECORD(UserInfoBean,
//             userId,
//             token,
//             isDebug)
//     };
//
// Property types and their JSON form:
//   NullableString (std::optional<std::string>)  JSON string; null or a missing key is nullopt,
//                                                 which stays distinct from "".
//   bool                                          true / false only.
//   int32_t, int64_t                              JSON integers only ("1.5" and "1.0" are rejected,
//                                                 as are integers outside the type's range).
//   double, float                                 any JSON number.
//   std::optional<Record>                         JSON object; null or missing is nullopt.
//   NullableList<E> (std::optional<std::vector>)  JSON array; null or missing is nullopt, which
//                                                 stays distinct from an empty array.
//   std::string, Record, std::vector<E>           the same without null: used for list elements
//                                                 and for values that are never absent.
// Elements of a list carry no null: a JSON null inside an array fails the decoding, as does a
// JSON null given to a number or a bool (those properties have no null to hold it).
//
// Decoding: keys a record does not declare are skipped; a declared key that is missing leaves
// the property at its default; a value of the wrong JSON type fails the whole decoding with a
// message that names the key path ("$.config.trayList[2].key: expected a string, got a number").
// Encoding: every property in declaration order, null as null, compact text.

#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Result.h"

namespace orvex {

// A string that can be null: null and "" are different values on the wire.
using NullableString = std::optional<std::string>;
// A list that can be null: a missing list and an empty list are different values on the wire.
template <class E>
using NullableList = std::optional<std::vector<E>>;

// One property of a record: its JSON key and the member that holds it.
template <class R, class M>
struct Field {
    std::string_view key;
    M R::*member;
};

template <class R, class M>
constexpr Field<R, M> MakeField(std::string_view key, M R::*member) {
    return Field<R, M>{key, member};
}

// ---- ORVEX_RECORD(Type, property, ...): declares the field list of a record ----------------
#define ORVEX_MAP_PARENS_ ()
#define ORVEX_MAP_EXPAND_(...) ORVEX_MAP_EXPAND3_(ORVEX_MAP_EXPAND3_(ORVEX_MAP_EXPAND3_(__VA_ARGS__)))
#define ORVEX_MAP_EXPAND3_(...) ORVEX_MAP_EXPAND2_(ORVEX_MAP_EXPAND2_(ORVEX_MAP_EXPAND2_(__VA_ARGS__)))
#define ORVEX_MAP_EXPAND2_(...) ORVEX_MAP_EXPAND1_(ORVEX_MAP_EXPAND1_(ORVEX_MAP_EXPAND1_(__VA_ARGS__)))
#define ORVEX_MAP_EXPAND1_(...) __VA_ARGS__
#define ORVEX_MAP_FIELDS_(R, name, ...) \
    ::orvex::MakeField(#name, &R::name) __VA_OPT__(, ORVEX_MAP_AGAIN_ ORVEX_MAP_PARENS_(R, __VA_ARGS__))
#define ORVEX_MAP_AGAIN_() ORVEX_MAP_FIELDS_

// Lists the properties of record R in declaration order; each JSON key is the property's name.
// Up to 40 properties per record (more would need a deeper ORVEX_MAP_EXPAND_).
#define ORVEX_RECORD(R, ...)                                                          \
    static constexpr auto Fields() {                                                  \
        return std::make_tuple(ORVEX_MAP_EXPAND_(ORVEX_MAP_FIELDS_(R, __VA_ARGS__))); \
    }

template <class T>
concept Record = requires { T::Fields(); };

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
concept JsonInteger = std::same_as<T, int32_t> || std::same_as<T, int64_t>;
template <class T>
concept JsonFloat = std::same_as<T, float> || std::same_as<T, double>;

namespace mapping {
struct DecodeFailure;
}

// ---- Reading: a borrowed view into a parsed JSON document ---------------------------------
namespace json {

enum class Kind { Null, Bool, Integer, Float, String, Array, Object };

struct Access;

// Points into a Document and is valid as long as the Document lives.
class Value {
public:
    Kind GetKind() const { return kind; }
    // Each accessor requires the matching kind.
    bool AsBool() const;
    // False when the integer does not fit in 64 signed bits.
    bool AsInt64(int64_t& out) const;
    double AsDouble() const;  // Integer or Float
    std::string_view AsString() const;  // valid as long as the Document lives
    std::size_t Size() const;  // Array

private:
    friend struct Access;
    Value() = default;
    Kind kind = Kind::Null;
    // The parser's own handle on the value (a position in the parsed document).
    alignas(8) unsigned char storage[16];
};

// Walks the elements of an array or the members of an object in document order:
//     for (json::Members m(value); !m.Done(); m.Next()) use(m.Key(), m.Current());
class Members {
public:
    // `container` must be an array or an object.
    explicit Members(const Value& container);
    bool Done() const;
    void Next();
    Value Current() const;
    std::string_view Key() const;  // objects only

private:
    friend struct Access;
    bool isObject;
    alignas(8) unsigned char at[16];
    alignas(8) unsigned char end[16];
};

class Document {
public:
    // Parses JSON text; the error names the position of the fault.
    static engine::Result<Document> Parse(std::string_view text);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    Value Root() const;

    // The parser's side of a document (opaque here).
    struct Impl;

private:
    explicit Document(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

const char* KindName(Kind kind);

// One property of a record for DecodeObject: its key and how to decode a value into it.
struct FieldEntry {
    std::string_view key;
    bool (*decode)(Value value, void* record, mapping::DecodeFailure& failure);
};

// One pass over the members of `object` (an object) in document order: each member whose key is
// one of `fields` is decoded into `record` through it, others are skipped. The search for the
// next key starts after the last one matched, as answers list their keys in the record's order.
// False on the first failure, with the member's key put in front of the failure's path.
bool DecodeObject(const Value& object, const FieldEntry* fields, std::size_t count, void* record,
                  mapping::DecodeFailure& failure);

// Appends s as a JSON string literal (quoted and escaped; invalid UTF-8 becomes U+FFFD).
void AppendQuoted(std::string& out, std::string_view s);

}  // namespace json

// ---- Decoding ------------------------------------------------------------------------------
namespace mapping {

// The innermost fault and the path to it, filled while the recursion unwinds.
struct DecodeFailure {
    std::string path;
    std::string reason;
};

inline bool Mismatch(DecodeFailure& failure, const char* expected, json::Value value) {
    failure.reason = std::string("expected ") + expected + ", got " + json::KindName(value.GetKind());
    return false;
}

template <class T>
bool DecodeValue(json::Value value, T& out, DecodeFailure& failure);

// The properties of record R as a table: each key with the function that decodes its value.
template <Record R>
struct FieldTable {
    static constexpr std::size_t SIZE = std::tuple_size_v<decltype(R::Fields())>;

    template <std::size_t... I>
    static constexpr std::array<json::FieldEntry, SIZE> Make(std::index_sequence<I...>) {
        return {json::FieldEntry{std::get<I>(R::Fields()).key, [](json::Value value, void* record, DecodeFailure& failure) {
                                     constexpr auto field = std::get<I>(R::Fields());
                                     return DecodeValue(value, static_cast<R*>(record)->*(field.member), failure);
                                 }}...};
    }
    static constexpr std::array<json::FieldEntry, SIZE> entries = Make(std::make_index_sequence<SIZE>{});
};

// Keys the record does not declare are skipped; a declared key that is missing leaves the
// property at its default.
template <Record R>
bool DecodeRecord(json::Value value, R& out, DecodeFailure& failure) {
    if (value.GetKind() != json::Kind::Object) return Mismatch(failure, "an object", value);
    return json::DecodeObject(value, FieldTable<R>::entries.data(), FieldTable<R>::SIZE, &out, failure);
}

template <class T>
bool DecodeValue(json::Value value, T& out, DecodeFailure& failure) {
    // Values are decoded in place: a failure fails the whole decoding, so a half-filled property
    // is never seen.
    if constexpr (IsOptional<T>::value) {
        if (value.GetKind() == json::Kind::Null) {
            out.reset();
            return true;
        }
        if constexpr (std::same_as<typename T::value_type, std::string>) {
            if (value.GetKind() != json::Kind::String) return Mismatch(failure, "a string", value);
            out.emplace(value.AsString());
            return true;
        } else {
            out.emplace();
            return DecodeValue(value, *out, failure);
        }
    } else if constexpr (std::same_as<T, std::string>) {
        if (value.GetKind() != json::Kind::String) return Mismatch(failure, "a string", value);
        out = value.AsString();
        return true;
    } else if constexpr (std::same_as<T, bool>) {
        if (value.GetKind() != json::Kind::Bool) return Mismatch(failure, "true or false", value);
        out = value.AsBool();
        return true;
    } else if constexpr (JsonInteger<T>) {
        if (value.GetKind() != json::Kind::Integer) return Mismatch(failure, "an integer", value);
        int64_t wide = 0;
        if (!value.AsInt64(wide) || wide < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            wide > static_cast<int64_t>(std::numeric_limits<T>::max())) {
            failure.reason = sizeof(T) == 4 ? "integer out of the 32-bit range"
                                            : "integer out of the 64-bit range";
            return false;
        }
        out = static_cast<T>(wide);
        return true;
    } else if constexpr (JsonFloat<T>) {
        if (value.GetKind() != json::Kind::Integer && value.GetKind() != json::Kind::Float) {
            return Mismatch(failure, "a number", value);
        }
        out = static_cast<T>(value.AsDouble());
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (value.GetKind() != json::Kind::Array) return Mismatch(failure, "an array", value);
        out.clear();
        out.reserve(value.Size());
        std::size_t i = 0;
        for (json::Members element(value); !element.Done(); element.Next(), ++i) {
            if (!DecodeValue(element.Current(), out.emplace_back(), failure)) {
                failure.path.insert(0, "[" + std::to_string(i) + "]");
                return false;
            }
        }
        return true;
    } else if constexpr (Record<T>) {
        return DecodeRecord(value, out, failure);
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON mapping");
    }
}

// ---- Encoding ------------------------------------------------------------------------------

template <class T>
void EncodeValue(const T& value, std::string& out);

template <class N>
void AppendNumber(N number, std::string& out) {
    if constexpr (JsonFloat<N>) {
        // JSON has no NaN or infinity; such a value goes out as null.
        if (!std::isfinite(number)) {
            out += "null";
            return;
        }
    }
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), number);
    out.append(buffer, end);
}

template <class T>
void EncodeValue(const T& value, std::string& out) {
    if constexpr (IsOptional<T>::value) {
        if (!value) {
            out += "null";
        } else {
            EncodeValue(*value, out);
        }
    } else if constexpr (std::same_as<T, std::string>) {
        json::AppendQuoted(out, value);
    } else if constexpr (std::same_as<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (JsonInteger<T> || JsonFloat<T>) {
        AppendNumber(value, out);
    } else if constexpr (IsVector<T>::value) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ',';
            first = false;
            EncodeValue(item, out);
        }
        out += ']';
    } else if constexpr (Record<T>) {
        out += '{';
        bool first = true;
        std::apply(
            [&](const auto&... field) {
                auto one = [&](const auto& f) {
                    if (!first) out += ',';
                    first = false;
                    json::AppendQuoted(out, f.key);
                    out += ':';
                    EncodeValue(value.*(f.member), out);
                };
                (one(field), ...);
            },
            T::Fields());
        out += '}';
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON mapping");
    }
}

// ---- Text forms (debug log only) -----------------------------------------------------------

template <class T>
concept HasToString = requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string>;
};

template <class T>
void AppendText(const T& value, std::string& out);

// "{key=value, key=value}" over a record's properties in declaration order.
template <Record R>
void AppendFieldsText(const R& record, std::string& out) {
    out += '{';
    bool first = true;
    std::apply(
        [&](const auto&... field) {
            auto one = [&](const auto& f) {
                if (!first) out += ", ";
                first = false;
                out += f.key;
                out += '=';
                AppendText(record.*(f.member), out);
            };
            (one(field), ...);
        },
        R::Fields());
    out += '}';
}

template <class T>
void AppendText(const T& value, std::string& out) {
    if constexpr (IsOptional<T>::value) {
        if (value) AppendText(*value, out);  // null reads as nothing
    } else if constexpr (std::same_as<T, std::string>) {
        out += value;
    } else if constexpr (std::same_as<T, bool>) {
        out += value ? "True" : "False";
    } else if constexpr (JsonInteger<T> || JsonFloat<T>) {
        AppendNumber(value, out);
    } else if constexpr (IsVector<T>::value) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ", ";
            first = false;
            AppendText(item, out);
        }
        out += ']';
    } else if constexpr (HasToString<T>) {
        out += value.ToString();
    } else if constexpr (Record<T>) {
        AppendFieldsText(value, out);
    } else {
        static_assert(sizeof(T) == 0, "type has no text form");
    }
}

}  // namespace mapping

// Reads JSON text as a T (a record, a list, a string, a number, a bool, or an optional of one
// of them). Never throws; the error names the key path of the first mismatch.
template <class T>
engine::Result<T> DecodeJson(std::string_view text) {
    try {
        engine::Result<json::Document> document = json::Document::Parse(text);
        if (!document) return document.GetError();
        T value{};
        mapping::DecodeFailure failure;
        if (!mapping::DecodeValue(document->Root(), value, failure)) {
            return engine::MakeError("JSON decoding failed at $" + failure.path + ": " + failure.reason);
        }
        return value;
    } catch (const std::exception& e) {
        return engine::MakeError(std::string("JSON decoding failed: ") + e.what());
    }
}

// Writes value as compact JSON text: every property in declaration order, null as null.
template <class T>
std::string EncodeJson(const T& value) {
    std::string out;
    mapping::EncodeValue(value, out);
    return out;
}

// The debug text form of a value: a record's own ToString() when it has one, otherwise its
// properties as "{key=value, ...}"; bools read "True"/"False", null reads as nothing, lists as
// "[a, b]". For logs only: the text is no contract.
template <class T>
std::string ToText(const T& value) {
    std::string out;
    mapping::AppendText(value, out);
    return out;
}

// The "{key=value, ...}" form of a record, for records that define ToString() with it.
template <Record R>
std::string FieldsText(const R& record) {
    std::string out;
    mapping::AppendFieldsText(record, out);
    return out;
}

}  // namespace orvex
