/*
 * Carries either a value or an error in one variant, whose index alone tells which it is. A
 * function returns a plain value for success or wraps its error with err(), and both convert
 * implicitly to the result type. The caller checks ok() before it takes value() or error(); the
 * macro at the end does this check and returns the error onwards.
 */
#pragma once
// The one result type of the program: a value or an error, never an exception across modules.
#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace common {

template <class E>
struct Err {
    E error;
};

// Decay strips reference and const, so the Err owns its error: an lvalue is copied in, an rvalue
// moved.
template <class E>
Err<std::decay_t<E>> err(E&& e) {
    return Err<std::decay_t<E>>{std::forward<E>(e)};
}
// Chosen over the template for a string literal, so the error is an owned string and not a bare
// pointer.
inline Err<std::string> err(const char* e) {
    return Err<std::string>{std::string(e)};
}

template <class T, class E = std::string>
class [[nodiscard]] Result {
  public:
    using value_type = T;
    using error_type = E;

    // The alternative is named by index, not by type, so T and E may be the same, as in
    // Result<std::string>.
    Result(T v) : v_(std::in_place_index<0>, std::move(v)) {}
    template <class E2, class = std::enable_if_t<std::is_constructible_v<E, E2&&>>>
    Result(Err<E2> e) : v_(std::in_place_index<1>, E(std::move(e.error))) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // With NDEBUG the assert is gone, and std::get throws std::bad_variant_access on the wrong
    // alternative.
    T& value() & {
        assert(ok());
        return std::get<0>(v_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(v_);
    }
    // The reference points into the expiring Result: move the value out before the full expression
    // ends.
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(v_));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& error() const& {
        assert(!ok());
        return std::get<1>(v_);
    }
    E&& error() && {
        assert(!ok());
        return std::get<1>(std::move(v_));
    }

    // Copies the held value, even out of a temporary, so T must be copyable.
    T value_or(T fallback) const& { return ok() ? std::get<0>(v_) : std::move(fallback); }

  private:
    std::variant<T, E> v_;
};

// Success without a value.
struct Ok {};
template <class E = std::string>
using Status = Result<Ok, E>;
inline Ok ok() {
    return {};
}

}  // namespace common

// Propagates the error of an expression that yields a Result; evaluates to its value.
#define LUMARA_TRY(expr)                                                                 \
    ({                                                                                   \
        auto&& lumara_try_r_ = (expr);                                                   \
        if (!lumara_try_r_.ok()) return ::common::err(std::move(lumara_try_r_).error()); \
        std::move(lumara_try_r_).value();                                                \
    })
