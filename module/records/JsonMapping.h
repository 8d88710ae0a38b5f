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
//   double, float                                 any JSON number within the type's range
//                                                 (1e39 is refused for a float). Written so
//                                                 that it reads back the same: -0 as "-0.0",
//                                                 an infinity as the type's largest number of
//                                                 its sign, NaN as 0.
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
#define ORVEX_MAP_FIELDS_(R, name, ...) ::orvex::MakeField(#name, &R::name) __VA_OPT__(, ORVEX_MAP_AGAIN_ ORVEX_MAP_PARENS_(R, __VA_ARGS__))
#define ORVEX_MAP_AGAIN_() ORVEX_MAP_FIELDS_

// Lists the properties of record R in declaration order; each JSON key is the property's name.
// Up to 40 properties per record (more would need a deeper ORVEX_MAP_EXPAND_).
#define ORVEX_RECORD(R, ...) \
    static constexpr auto Fields() { return std::make_tuple(ORVEX_MAP_EXPAND_(ORVEX_MAP_FIELDS_(R, __VA_ARGS__))); }

template <class T>
concept Record = requires {
    T::Fields();
};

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

// ---- Reading: a parsed JSON document and the shapes of the values read from it ------------
namespace json {

// How a property is held, as the reader sees it: one of the JSON forms of the table above.
enum class Shape : unsigned char { String, NullableString, Bool, Int32, Int64, Float, Double, Optional, List, Record };

struct TypeInfo;

// One property of a record: its JSON key, where it lies in the record and what it holds.
struct FieldInfo {
    std::string_view key;
    std::size_t offset = 0;
    const TypeInfo* type = nullptr;
};

// What the reader needs to know of a property type to fill one in place. Scalars and strings
// are written directly; optionals and lists are reached through their own small operations.
struct TypeInfo {
    Shape shape = Shape::String;
    // Optional: the held value's type. List: the element's type.
    const TypeInfo* inner = nullptr;
    // Optional: engages the value and returns it.
    void* (*emplace)(void* self) = nullptr;
    // Optional: makes it null.
    void (*clear)(void* self) = nullptr;
    // List: replaces its elements with `count` default ones and returns the first; the
    // elements lie `elementSize` bytes apart.
    void* (*assignDefaults)(void* self, std::size_t count) = nullptr;
    std::size_t elementSize = 0;
    // Record: its properties in declaration order.
    const FieldInfo* fields = nullptr;
    std::size_t fieldCount = 0;
};

class Document {
public:
    // Parses JSON text; the error names the position of the fault.
    static engine::Result<Document> Parse(std::string_view text);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    // Fills `out`, a value of the described type, from the root of the document. False on the
    // first mismatch, with its key path and reason in `failure`.
    bool Read(const TypeInfo& type, void* out, mapping::DecodeFailure& failure) const;

    // The parser's side of a document (opaque here).
    struct Impl;

private:
    explicit Document(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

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

template <class T>
const json::TypeInfo& TypeOf();

template <class T>
json::TypeInfo MakeTypeInfo() {
    using json::Shape;
    json::TypeInfo info;
    if constexpr (std::same_as<T, NullableString>) {
        // The most common property of all, read without a detour through its value's shape.
        info.shape = Shape::NullableString;
    } else if constexpr (IsOptional<T>::value) {
        info.shape = Shape::Optional;
        info.inner = &TypeOf<typename T::value_type>();
        info.emplace = [](void* self) -> void* { return &static_cast<T*>(self)->emplace(); };
        info.clear = [](void* self) { static_cast<T*>(self)->reset(); };
    } else if constexpr (std::same_as<T, std::string>) {
        info.shape = Shape::String;
    } else if constexpr (std::same_as<T, bool>) {
        info.shape = Shape::Bool;
    } else if constexpr (std::same_as<T, int32_t>) {
        info.shape = Shape::Int32;
    } else if constexpr (std::same_as<T, int64_t>) {
        info.shape = Shape::Int64;
    } else if constexpr (std::same_as<T, float>) {
        info.shape = Shape::Float;
    } else if constexpr (std::same_as<T, double>) {
        info.shape = Shape::Double;
    } else if constexpr (IsVector<T>::value) {
        info.shape = Shape::List;
        info.inner = &TypeOf<typename T::value_type>();
        static_assert(!std::same_as<typename T::value_type, bool>, "a list of bools has no elements to point at");
        info.assignDefaults = [](void* self, std::size_t count) -> void* {
            T& list = *static_cast<T*>(self);
            list.clear();
            list.resize(count);
            return list.data();
        };
        info.elementSize = sizeof(typename T::value_type);
    } else if constexpr (Record<T>) {
        constexpr std::size_t count = std::tuple_size_v<decltype(T::Fields())>;
        // The offsets are read off one default record: each property's address within it.
        static const std::array<json::FieldInfo, count> fields = [] {
            std::array<json::FieldInfo, count> out{};
            const T probe{};
            const auto* base = reinterpret_cast<const unsigned char*>(&probe);
            std::size_t i = 0;
            std::apply(
                [&](const auto&... field) {
                    auto one = [&](const auto& f) {
                        using M = std::remove_cvref_t<decltype(probe.*(f.member))>;
                        const auto* at = reinterpret_cast<const unsigned char*>(&(probe.*(f.member)));
                        out[i++] = json::FieldInfo{f.key, static_cast<std::size_t>(at - base), &TypeOf<M>()};
                    };
                    (one(field), ...);
                },
                T::Fields());
            return out;
        }();
        info.shape = Shape::Record;
        info.fields = fields.data();
        info.fieldCount = count;
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON mapping");
    }
    return info;
}

// The shape of T, made once. A record may not hold itself (directly or through a list).
template <class T>
const json::TypeInfo& TypeOf() {
    static const json::TypeInfo info = MakeTypeInfo<T>();
    return info;
}

// ---- Encoding ------------------------------------------------------------------------------

template <class T>
void EncodeValue(const T& value, std::string& out);

template <class N>
void AppendNumber(N number, std::string& out) {
    if constexpr (JsonFloat<N>) {
        // Whatever goes out reads back in: JSON has no NaN or infinity, so an infinity goes out
        // as the largest number of its sign and NaN as 0; a negative zero keeps its sign with a
        // fraction ("-0" would read back as the integer 0).
        if (std::isnan(number)) {
            number = 0;
        } else if (std::isinf(number)) {
            number = std::copysign(std::numeric_limits<N>::max(), number);
        } else if (number == 0 && std::signbit(number)) {
            out += "-0.0";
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

// Reads the root of a parsed document as a T. Never throws; the error names the key path of the
// first mismatch. One document can be read more than once, as different types.
template <class T>
engine::Result<T> DecodeJson(const json::Document& document) {
    try {
        T value{};
        mapping::DecodeFailure failure;
        if (!document.Read(mapping::TypeOf<T>(), &value, failure)) {
            return engine::MakeError("JSON decoding failed at $" + failure.path + ": " + failure.reason);
        }
        return value;
    } catch (const std::exception& e) {
        return engine::MakeError(std::string("JSON decoding failed: ") + e.what());
    }
}

// Reads JSON text as a T (a record, a list, a string, a number, a bool, or an optional of one
// of them). Never throws; the error names the key path of the first mismatch.
template <class T>
engine::Result<T> DecodeJson(std::string_view text) {
    try {
        engine::Result<json::Document> document = json::Document::Parse(text);
        if (!document) return document.GetError();
        return DecodeJson<T>(document.Value());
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
