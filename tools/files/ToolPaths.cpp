/*
 * Fills each of the six ToolPaths folders from the path-table entry of the matching name.
 */
#include "tools/files/ToolPaths.h"

#include "foundation/PathTable.h"

ToolPaths ToolPaths::FromPathTable(const PathTable& paths) {
    ToolPaths tools;
    tools.actor = paths[PathTable::ActorPath];
    tools.equipment = paths[PathTable::EquipmentPath];
    tools.bitmap = paths[PathTable::BitmapPath];
    tools.model = paths[PathTable::ModelPath];
    tools.sound = paths[PathTable::SoundPath];
    tools.character = paths[PathTable::CharacterPath];
    return tools;
}
