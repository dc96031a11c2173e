#pragma once

#include <type_traits>

// The number of a named value, as files, logs and tables indexed by it take it. Named values are
// read from files straight into their enum (its fixed underlying type has the field's width), so
// a number outside the names survives a read and a write unchanged.
template <typename E>
constexpr std::underlying_type_t<E> ValueOf(E value) {
    static_assert(std::is_enum_v<E>);
    return static_cast<std::underlying_type_t<E>>(value);
}
