#pragma once

#include <functional>
#include <type_traits>
#include <utility>
#include <variant>

namespace marvane {

/// Wraps an error value so that Result<T, E> can be built from it even when
/// T and E are the same type.
template <typename E>
struct Err {
  E error;
};

template <typename E>
Err<std::decay_t<E>> make_err(E&& error) {
  return Err<std::decay_t<E>>{std::forward<E>(error)};
}

/// Either a value or an error: the return type of every fallible operation.
/// Dropping one unread is a mistake the compiler reports.
template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Err<E> err) : data_(std::in_place_index<1>, std::move(err.error)) {}  // NOLINT
  /// An error of another type that converts to E (a plain error handed up
  /// to a caller whose error type is richer).
  template <typename E2>
    requires(!std::is_same_v<E2, E> && std::is_convertible_v<E2, E>)
  Result(Err<E2> err) : data_(std::in_place_index<1>, E(std::move(err.error))) {}  // NOLINT

  /// The same outcome with its error converted (see above).
  template <typename E2>
    requires(!std::is_same_v<E2, E> && std::is_convertible_v<E2, E>)
  Result(Result<T, E2>&& other)  // NOLINT
      : data_(other.ok() ? std::variant<T, E>(std::in_place_index<0>, std::move(other).value())
                         : std::variant<T, E>(std::in_place_index<1>, E(std::move(other).error()))) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(data_); }
  const T& value() const& { return std::get<0>(data_); }
  T&& value() && { return std::get<0>(std::move(data_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  E& error() & { return std::get<1>(data_); }
  const E& error() const& { return std::get<1>(data_); }
  E&& error() && { return std::get<1>(std::move(data_)); }

  /// The same outcome with the error, if any, turned into another type.
  template <typename F>
  auto map_error(F&& f) && -> Result<T, std::decay_t<std::invoke_result_t<F, E&&>>> {
    if (ok()) return std::move(*this).value();
    return make_err(std::invoke(std::forward<F>(f), std::move(*this).error()));
  }

 private:
  std::variant<T, E> data_;
};

/// Result of an operation that yields nothing on success.
struct Unit {};

}  // namespace marvane

// The early return of a failed Result, written once:
//
//   MARVANE_TRY(check(x));                 // returns the error of check(x), if any
//   MARVANE_TRY_ASSIGN(auto v, read(x));   // else declares v with the value
//
// The error is handed back as it is; the enclosing function's Result must
// take it (same type, or one it converts to).
#define MARVANE_TRY_CONCAT_INNER(a, b) a##b
#define MARVANE_TRY_CONCAT(a, b) MARVANE_TRY_CONCAT_INNER(a, b)
#define MARVANE_TRY_TEMP MARVANE_TRY_CONCAT(marvane_try_, __LINE__)

#define MARVANE_TRY_ASSIGN_IMPL(tmp, decl, expr)                                  \
  auto tmp = (expr);                                                               \
  if (!tmp.ok()) return ::marvane::make_err(std::move(tmp).error());               \
  decl = std::move(tmp).value()

#define MARVANE_TRY_ASSIGN(decl, expr) MARVANE_TRY_ASSIGN_IMPL(MARVANE_TRY_TEMP, decl, expr)

#define MARVANE_TRY(expr)                                                        \
  do {                                                                            \
    auto marvane_try_result = (expr);                                             \
    if (!marvane_try_result.ok()) {                                               \
      return ::marvane::make_err(std::move(marvane_try_result).error());          \
    }                                                                             \
  } while (false)
