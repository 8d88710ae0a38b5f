#pragma once
// Result<T>: the outcome of an operation that can fail for reasons outside the program (files,
// packages, network, database, malformed input). The caller must look at it.

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state(std::in_place_index<1>, std::move(error)) {}

    bool Ok() const { return state.index() == 0; }
    explicit operator bool() const { return Ok(); }

    T& Value() & {
        assert(Ok() && "Result::Value() on an error result");
        return std::get<0>(state);
    }
    const T& Value() const& {
        assert(Ok() && "Result::Value() on an error result");
        return std::get<0>(state);
    }
    T&& Value() && {
        assert(Ok() && "Result::Value() on an error result");
        return std::get<0>(std::move(state));
    }
    const std::string& ErrorMessage() const {
        assert(!Ok() && "Result::ErrorMessage() on a success result");
        return std::get<1>(state).message;
    }
    const Error& GetError() const { return std::get<1>(state); }

    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

private:
    std::variant<T, Error> state;
};

// Result of an operation that yields nothing but success or an error.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error(std::move(error)) {}

    bool Ok() const { return !error.has_value(); }
    explicit operator bool() const { return Ok(); }
    const std::string& ErrorMessage() const {
        assert(!Ok() && "Result::ErrorMessage() on a success result");
        return error->message;
    }
    const Error& GetError() const { return *error; }

private:
    std::optional<Error> error;
};

inline Error MakeError(std::string message) { return Error{std::move(message)}; }

}  // namespace engine

// Returns the error of a failed Result from the enclosing function.
#define ORVEX_TRY(expr)                                               \
    do {                                                              \
        auto&& orvexTryResult_ = (expr);                              \
        if (!orvexTryResult_.Ok()) return orvexTryResult_.GetError(); \
    } while (0)
