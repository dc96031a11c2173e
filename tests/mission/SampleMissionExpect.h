#pragma once

#include "foundation/GrowArray.h"
#include "foundation/String.h"
#include "foundation/maths/Vector3.h"
#include "mission/MEPlanMapPoint.h"
#include "tests/support/ExpectedValues.h"

#include <filesystem>
#include <string>
#include <vector>

class LanguageList;
class MEPlan;
class MEZoneData;
class MissionDetails;
class MissionEditor;
class PathTable;

// What a read of the sample mission must give, as the generator's expected values say, for the
// suites that open it over a stand-in level and over the real one.
namespace missiontest {

inline constexpr const char* kSampleMission = "sample_mission";

std::filesystem::path SampleMission();
// The paths, languages and data index of the sample tree, with the localized mission texts read
// from and written under textRoot; the index stays until DataFile::ClearIndex. The map path is the
// shared tree's: a caller that loads the real level points it at a copy, since loading writes
// the level's cache beside its map.
void UseSampleTree(PathTable& paths, LanguageList& languages, const std::filesystem::path& textRoot);
std::vector<std::string> Texts(const GrowArray<String>& names);
std::string Text(const String& s);
void ExpectPoint(const Vector3& p, const qvtest::JsonValue& expected, double tolerance = 1e-3);
// The points of a path from its first point along the links, with their hidden flags.
void ExpectPath(const MEPlanMapPath& path, const qvtest::JsonValue& expected);
// All waypoints of a plan's steps, in step order.
MEPlanMapPath Waypoints(const MEPlan& plan);
void ExpectWaypoints(const MEPlan& plan, const qvtest::JsonValue& expected);
void ExpectZone(const MEZoneData& zone, const qvtest::JsonValue& corners);
void ExpectHeader(const MissionEditor& e, const qvtest::JsonValue& h);
// A door state of 0 is read but not written again: saved leaves those out.
void ExpectDoorStates(const MissionEditor& e, const qvtest::JsonValue& h, bool saved);
void ExpectTeams(const MissionDetails& m, const qvtest::JsonValue& d);
void ExpectPlacedElements(MissionDetails& m, const qvtest::JsonValue& d);
void ExpectMission(MissionEditor& e, const qvtest::JsonValue& expected, bool saved);
// The mission file, its three detail files and the three localized texts, each after a title.
std::string FilesOf(const std::filesystem::path& missionDir, const std::filesystem::path& textDir);

} // namespace missiontest
