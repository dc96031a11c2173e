#pragma once

#include "foundation/String.h"

class PathTable;

// The data folders the tool editors read, write and browse in.
struct ToolPaths {
    String actor;
    String equipment;
    String bitmap;
    String model;
    String sound;
    String character;

    static ToolPaths FromPathTable(const PathTable& paths);
};
