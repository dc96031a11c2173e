#include "app/GraphicalSession.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string_view>

namespace {

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// The value of the last "-name value" on the command line, which the toolkit also takes as
// "--name value"; null when there is none.
const char* OptionValue(int argc, const char* const* argv, const char* name) {
    const char* value = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        const char* argument = argv[i];
        if (argument[0] != '-')
            continue;
        if (argument[1] == '-')
            ++argument;
        if (std::strcmp(argument + 1, name) == 0)
            value = argv[++i];
    }
    return value;
}

// True when the toolkit would start on the X server and nothing else: a platform named by the
// command line or QT_QPA_PLATFORM that is "xcb" with no other to fall back on, or none named and
// no Wayland display, where the toolkit's default is the X server.
bool StartsOnTheXServerAlone(int argc, const char* const* argv) {
    const char* platform = OptionValue(argc, argv, "platform");
    if (platform == nullptr)
        platform = Variable("QT_QPA_PLATFORM");
    if (platform == nullptr)
        return Variable("WAYLAND_DISPLAY") == nullptr;
    // "name:arguments", and ';' before each further platform to try.
    const std::string_view list(platform);
    if (list.find(';') != std::string_view::npos)
        return false;
    const std::string_view name = list.substr(0, list.find(':'));
    constexpr std::string_view kX = "xcb";
    if (name.size() != kX.size())
        return false;
    for (std::size_t i = 0; i < kX.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kX[i])
            return false;
    return true;
}

// Connects to the display as the toolkit's X plugin does, through the same library (so with the
// same display names and authorisation), and lets go at once. True also when the library is
// missing, so that the toolkit reports that itself.
bool CanConnect(const char* display) {
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return true;
    const auto connect = reinterpret_cast<Connect>(dlsym(library, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(library, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "xcb_disconnect"));
    bool connected = true;
    if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
        // Never null: a failed connection is an object that carries its error.
        void* connection = connect(display, nullptr);
        connected = connection != nullptr && hasError(connection) == 0;
        if (connection != nullptr)
            disconnect(connection);
    }
    dlclose(library);
    return connected;
}

} // namespace

std::string MissingGraphicalSession(int argc, const char* const* argv) {
    if (!StartsOnTheXServerAlone(argc, argv))
        return {};
    const char* option = OptionValue(argc, argv, "display");
    const char* display = option != nullptr ? option : Variable("DISPLAY");
    if (display == nullptr)
        return Variable("WAYLAND_DISPLAY") == nullptr ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                                                      : "DISPLAY is not set";
    if (!CanConnect(display))
        return std::string("no connection could be made to the X display ") + display + " named by " +
               (option != nullptr ? "-display" : "DISPLAY");
    return {};
}
