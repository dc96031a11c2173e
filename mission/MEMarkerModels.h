#pragma once

class LitModel;
class ModelManager;
class PathTable;
class String;

// What the mission elements take from the application to show themselves: the model manager
// that loads their marker models, and the path table that names the actor folder. Either is
// null until the application sets it (and in tests without models); the elements then have no
// models but read, write and validate all the same.
ModelManager* CurrentMissionModelManager();
void SetMissionModelManager(ModelManager* manager);
const PathTable* CurrentMissionPathTable();
void SetMissionPathTable(const PathTable* paths);

// The shared marker model of a file of the data tree. A model the manager does not hold yet is
// loaded and lit once by a grey directional light from above, after its placement mode is set
// to the matrix when asked; null when there is no manager or the file is not found or loads.
LitModel* GetLitMarkerModel(const String& fileName, bool placeByMatrix);
// The shared model of a file of the data tree, as the manager holds or loads it; null likewise.
LitModel* GetDataTreeModel(const String& fileName);
