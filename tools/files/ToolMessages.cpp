/*
 * Maps numeric message ids to texts by a linear scan of one table. Ids 19 to 40 are confirmations
 * and notices; ids 10000 to 10011 are formats whose "%.2f" and "%s" slots FormatRangeMessage
 * fills. Several ids share the same text, such as the quit and cannot-delete messages, so that
 * each editor keeps its own id.
 */
#include "tools/files/ToolMessages.h"

namespace {

struct Message {
    int32_t id;
    const char* text;
};

// The lookup does not depend on the order of entries. Formats 10001 to 10011 take the value, low
// bound and high bound in that order; 10006 also takes a name through its "%s".
constexpr Message kMessages[] = {
    {19, "Are you sure you want to delete this armor file?"},
    {20, "Are you sure you want to quit without saving?"},
    {21, "That armor file already exists.  Please choose another name."},
    {22, "You cannot delete that file."},
    {23, "Are you sure you want to quit without saving?"},
    {24, "Are you sure you want to delete this weapon file?"},
    {25, "That weapon file already exists.  Please choose another name."},
    {26, "You cannot delete that file."},
    {27, "Are you sure you want to switch weapons without saving your changes?"},
    {28, "Are you sure you want to switch armor without saving your changes?"},
    {29, "Are you sure you want to quit without saving?"},
    {30, "Are you sure you want to switch without saving changes?"},
    {31, "That Terrorist already exists.  Please choose another name."},
    {32, "That Hostage already exists.  Please choose another name."},
    {33, "Are you sure you want to delete this file?"},
    {34, "You cannot delete that file."},
    {35, "Are you sure you want to quit without saving?"},
    {36, "Are you sure you want to switch kits without saving your changes?"},
    {37, "That kit file already exists.  Please choose another name."},
    {38, "Are you sure you want to delete that kit file?"},
    {39, "You cannot delete that file."},
    {40, "That is not an armor file.  Please choose another one."},
    {10000, "Name cannot be empty.\n"},
    {10001, "Scale width of %.2f is out of range (%.2f, %.2f)\n"},
    {10002, "Scale height of %.2f is out of range (%.2f, %.2f)\n"},
    {10003, "Gun tip X of %.2f is out of range (%.2f, %.2f)\n"},
    {10004, "Gun tip Y of %.2f is out of range (%.2f, %.2f)\n"},
    {10005, "Gun tip Z of %.2f is out of range (%.2f, %.2f)\n"},
    {10006, "Accuracy %s multiplier of %.2f is out of range (%.2f, %.2f)\n"},
    {10007, "Accuracy change of %.2f is out of range (%.2f, %.2f)\n"},
    {10008, "Reticule time of %.2f is out of range (%.2f, %.2f)\n"},
    {10009, "Muzzle flash multiplier of %.2f is out of range (%.2f, %.2f)\n"},
    {10010, "Zoom multiplier 1 of %.2f is out of range (%.2f, %.2f)\n"},
    {10011, "Zoom multiplier 2 of %.2f is out of range (%.2f, %.2f)\n"},
};

} // namespace

// Returns the first entry with that id; an unknown id gives an empty string rather than null, so
// the result can be formatted or shown directly.
const char* ToolMessage(int32_t id) {
    for (const Message& m : kMessages) {
        if (m.id == id)
            return m.text;
    }
    return "";
}
