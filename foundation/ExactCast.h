#pragma once

#include <type_traits>
#include <typeinfo>

// dynamic_cast for loops over objects that are nearly always of exactly the type asked for: the
// type_info comparison costs a few instructions where the cast walks the class hierarchy, and
// anything else (a derived type, another type, null) still goes through the cast.
template <typename To, typename From>
To* ExactOrDynamicCast(From* from) {
    using Target = std::remove_cv_t<To>;
    if (from != nullptr && typeid(*from) == typeid(Target))
        return static_cast<To*>(from);
    return dynamic_cast<To*>(from);
}
