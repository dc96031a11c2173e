/*
 * Looks up program texts by id in one compile-time table. The table is sorted by id so that
 * FindString can search it by halves, and LoadString turns the found text into a QString cut to
 * the wanted length.
 */
#include "editor/Resources.h"

#include <algorithm>
#include <iterator>

#include "editor/UiText.h"

namespace resources {
namespace {

struct Entry {
    int32_t id;
    const char* text;
};

// Sorted by id.
constexpr Entry kStrings[] = {
    {2, "Character"},
    {3, "Vehicle"},
    {4, "Landmark"},
    {5, "Mission Obj"},
    {6, "Touchplate"},
    {7, "Single Plr"},
    {8, "Multi Plr"},
    {9, "Room"},
    {kConfirmCloseMission, "Are you sure you want to close this Mission without saving?"},
    {kConfirmExit, "Are you sure you want to exit the program without saving?"},
    {41, "Sounds"},
    // The EAX environments of the Room page, by preset number.
    {10100, "Generic"},
    {10101, "Padded Cell"},
    {10102, "Room"},
    {10103, "Bathroom"},
    {10104, "Living Room"},
    {10105, "Stone Room"},
    {10106, "Auditorium"},
    {10107, "Concert Hall"},
    {10108, "Cave"},
    {10109, "Arena"},
    {10110, "Hangar"},
    {10111, "Carpeted Hallway"},
    {10112, "Hallway"},
    {10113, "Stone Corridor"},
    {10114, "Alley"},
    {10115, "Forest"},
    {10116, "City"},
    {10117, "Mountains"},
    {10118, "Quarry"},
    {10119, "Plain"},
    {10120, "Parking Lot"},
    {10121, "Sewer Pipe"},
    {10122, "Underwater"},
    {10123, "Drugged"},
    {10124, "Dizzy"},
    {10125, "Psychotic"},
    {40021, "Toggle 3D Mode"},
    {40022, "Translate Object"},
    {40023, "Rotate Object"},
    {40024, "Scale Object"},
    {40026, "X Plane"},
    {40027, "Y Plane"},
    {40028, "Z Plane"},
    {40029, "XZ Plane"},
    {40058, "Snap Rotation"},
};

// Checked while compiling: an entry out of order stops the build, and so do the two confirmation
// ids if they leave the span between 9 and 41.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }));

} // namespace

const char* FindString(int32_t id) {
    // lower_bound finds the first entry whose id is not below the wanted one. Asking for 10 lands
    // on entry 17, whose id differs, so the answer is null.
    const auto* found = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                         [](const Entry& e, int32_t wanted) { return e.id < wanted; });
    return found != std::end(kStrings) && found->id == id ? found->text : nullptr;
}

QString LoadString(int32_t id, int32_t maxLength) {
    // left keeps the first maxLength characters, so a 300-character text comes back as 255 under
    // the default limit.
    return ToQString(FindString(id)).left(maxLength);
}

} // namespace resources
