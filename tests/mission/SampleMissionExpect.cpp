/*
 * Compares what a MissionEditor holds after reading the sample mission with the expected values
 * stored as JSON. ExpectMission checks the header and door states, then for each of the three
 * difficulties checks the teams and characters, then every placed element. Lists are compared by
 * position, so both the editor's container order and the JSON order matter. UseSampleTree must run
 * before a read so that paths, languages and the data index point into the sample tree. FilesOf
 * joins the written files into one string for a byte comparison.
 */
#include "tests/mission/SampleMissionExpect.h"

#include "foundation/DataFile.h"
#include "foundation/LanguageList.h"
#include "foundation/PathTable.h"
#include "mission/MEBasePairData.h"
#include "mission/MECharacterData.h"
#include "mission/MELandmarkData.h"
#include "mission/MEMissionObjectiveData.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanSteps.h"
#include "mission/MESoundEmitterData.h"
#include "mission/METeamMissionData.h"
#include "mission/METouchplateData.h"
#include "mission/MEVehicleData.h"
#include "mission/MEZoneData.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VectorNear.h"

#include <gtest/gtest.h>

namespace missiontest {

using qvtest::JsonValue;

// The result is SampleDataDir/data/mission/sample_mission.mis.
std::filesystem::path SampleMission() {
    return qvtest::SampleDataDir() / "data" / "mission" / (std::string(kSampleMission) + ".mis");
}

// Mission texts come from textRoot, while briefing texts and maps come from the shared tree. The
// index lists actors and models as main folders and the two text folders as localized ones.
void UseSampleTree(PathTable& paths, LanguageList& languages, const std::filesystem::path& textRoot) {
    const std::filesystem::path data = qvtest::SampleDataDir() / "data";
    paths[PathTable::MissionTextPath] = (textRoot / "text" / "mission").string().c_str();
    paths[PathTable::BriefingTextPath] = (data / "text" / "briefing").string().c_str();
    paths[PathTable::MapPath] = (data / "map").string().c_str();
    languages.Read((data / "text").string().c_str());
    DataFile::IndexPaths index;
    index.installation = qvtest::SampleDataDir().string().c_str();
    index.dataDirectory = "\\data";
    index.language = "english";
    index.main = {(data / "actor").string().c_str(), (data / "models").string().c_str()};
    index.localized = {(textRoot / "text" / "mission").string().c_str(),
                       (data / "text" / "briefing").string().c_str()};
    DataFile::BuildIndex(String(), index);
}

// A null text becomes "", so empty names compare equal to empty JSON strings.
std::vector<std::string> Texts(const GrowArray<String>& names) {
    std::vector<std::string> texts;
    for (const String& name : names)
        texts.emplace_back(name.Text() ? name.Text() : "");
    return texts;
}

std::string Text(const String& s) {
    return s.Text() ? s.Text() : "";
}

// The expected value holds at least x, y and z; any fourth number, used by paths and waypoints as
// the hidden flag, is ignored here.
void ExpectPoint(const Vector3& p, const JsonValue& expected, double tolerance) {
    const std::vector<double> v = expected.Numbers();
    qvtest::ExpectVectorNear(p, v[0], v[1], v[2], tolerance);
}

// The points of a path from its first point along the links, with their hidden flags.
void ExpectPath(const MEPlanMapPath& path, const JsonValue& expected) {
    // Each expected entry is [x, y, z, hidden], and a nonzero hidden value means true. The counts
    // are asserted first, and ASSERT_NE stops the walk if the links end before the count does.
    const JsonValue::List& points = expected.Items();
    ASSERT_EQ(path.size(), points.size());
    const MEPlanMapPoint* p = FirstPathPoint(path);
    for (const JsonValue& e : points) {
        ASSERT_NE(p, nullptr);
        ExpectPoint(p->mPosition, e);
        EXPECT_EQ(p->mKeepHidden, e.Numbers()[3] != 0.0);
        p = p->mNext;
    }
}

// All waypoints of a plan's steps, in step order.
MEPlanMapPath Waypoints(const MEPlan& plan) {
    // Steps whose GetPoints returns null add nothing. The result holds the plan's own point
    // pointers rather than copies.
    MEPlanMapPath all;
    for (const auto& step : plan.mSteps)
        if (MEPlanMapPath* points = step->GetPoints())
            for (MEPlanMapPoint* p = FirstPathPoint(*points); p; p = p->mNext)
                all.push_back(p);
    return all;
}

// Every step's points form one flat list. For example, two steps with 2 and 3 points are checked
// against five entries in step order.
void ExpectWaypoints(const MEPlan& plan, const JsonValue& expected) {
    const MEPlanMapPath points = Waypoints(plan);
    const JsonValue::List& items = expected.Items();
    ASSERT_EQ(points.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        ExpectPoint(points[i]->mPosition, items[i]);
        EXPECT_EQ(points[i]->mKeepHidden, items[i].Numbers()[3] != 0.0);
    }
}

// Asserted complete before its points are indexed. Only points 0 and 2 are checked, against the
// first and second expected corners.
void ExpectZone(const MEZoneData& zone, const JsonValue& corners) {
    ASSERT_TRUE(zone.IsComplete());
    ExpectPoint(zone.mPoints[0]->mPosition, corners.Items()[0]);
    ExpectPoint(zone.mPoints[2]->mPosition, corners.Items()[1]);
}

// Pointers in the container's order, so that entry i can be set beside JSON item i.
template <typename T>
std::vector<const T*> InOrder(const std::vector<std::unique_ptr<T>>& list) {
    std::vector<const T*> items;
    for (const auto& e : list)
        items.push_back(e.get());
    return items;
}

// Uses exact comparisons, with a tolerance of 0 even for the satellite and weather vectors.
// Colours compare against the JSON doubles cast to float, and room background colours check only r
// and b.
void ExpectHeader(const MissionEditor& e, const JsonValue& h) {
    EXPECT_EQ(Text(e.mMapFile), h["map_file"].Text());
    EXPECT_EQ(Text(e.mMapDirectory), h["map_directory"].Text());
    EXPECT_EQ(Text(e.mMissionName), h["mission_name"].Text());
    EXPECT_EQ(Text(e.mDefaultPlan), h["default_plan"].Text());
    EXPECT_EQ(Text(e.mStartSound), h["start_sound"].Text());
    const std::vector<double> clip = h["clip"].Numbers();
    EXPECT_EQ(e.mNearHardwareClip, clip[0]);
    EXPECT_EQ(e.mFarHardwareClip, clip[1]);
    EXPECT_EQ(e.mNearSoftwareClip, clip[2]);
    EXPECT_EQ(e.mFarSoftwareClip, clip[3]);
    EXPECT_EQ(e.mFogOn, h["fog_on"].Bool());
    // Each pair copies its colour, so the loop reads a snapshot of the three header colours.
    for (const auto& [colour, key] :
         {std::pair{e.mFogColour, "fog_colour"}, std::pair{e.mAmbientColour, "ambient_colour"},
          std::pair{e.mBackgroundColour, "background_colour"}}) {
        const std::vector<double> c = h[key].Numbers();
        EXPECT_EQ(colour.r, static_cast<float>(c[0])) << key;
        EXPECT_EQ(colour.g, static_cast<float>(c[1])) << key;
        EXPECT_EQ(colour.b, static_cast<float>(c[2])) << key;
        EXPECT_EQ(colour.a, static_cast<float>(c[3])) << key;
    }
    EXPECT_EQ(e.mFogStart, h["fog_start"].Number());
    EXPECT_EQ(e.mFogEnd, h["fog_end"].Number());
    EXPECT_EQ(e.mSkyboxOn, h["skybox_on"].Bool());
    EXPECT_EQ(Text(e.mSkyboxModel), h["skybox_model"].Text());
    EXPECT_EQ(e.mHasSatellite, h["has_satellite"].Bool());
    EXPECT_EQ(Text(e.mSatelliteTexture), h["satellite_texture"].Text());
    ExpectPoint(e.mSatellitePosition, h["satellite_position"], 0.0);
    EXPECT_EQ(e.mSatelliteRadius, h["satellite_radius"].Number());
    ExpectPoint(e.mWeatherDirection, h["weather"], 0.0);
    EXPECT_EQ(e.mMaxLosDistance, h["max_los"].Number());
    EXPECT_EQ(e.mRussianTerrorists, h["russian"].Bool());
    EXPECT_EQ(e.mSurveillance, h["surveillance"].Bool());
    EXPECT_EQ(e.mGoreDisabled, h["gore_disabled"].Bool());
    const std::vector<double> zoom = h["zoom"].Numbers();
    EXPECT_EQ(e.mInitialZoom, zoom[0]);
    EXPECT_EQ(e.mMinimumZoom, zoom[1]);
    EXPECT_EQ(e.mMaximumZoom, zoom[2]);
    EXPECT_EQ(e.mInitialRotation, h["initial_rotation"].Number());
    EXPECT_EQ(e.mRotationToNorth, h["rotation_to_north"].Number());
    // Each of the three scale pairs has exactly two entries.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(e.mWaypointScale[i], h["waypoint_scale"].Numbers()[i]);
        EXPECT_EQ(e.mConnectorScale[i], h["connector_scale"].Numbers()[i]);
        EXPECT_EQ(e.mIconScale[i], h["icon_scale"].Numbers()[i]);
    }
    EXPECT_EQ(e.mWeeksSinceLastMission, h["weeks"].Integer());
    const std::vector<int64_t> kits = h["filtered_kits"].Integers();
    EXPECT_EQ(std::vector<int64_t>(e.mFilteredKits.begin(), e.mFilteredKits.end()), kits);
    EXPECT_EQ(e.mRestrictToPreviousRoster, h["restrict"].Bool());
    EXPECT_EQ(e.mOnlyPreviousRoster, h["only_previous"].Bool());
    std::vector<std::string> add, remove;
    for (const String& s : e.mOperativesToAdd)
        add.push_back(Text(s));
    for (const String& s : e.mOperativesToRemove)
        remove.push_back(Text(s));
    EXPECT_EQ(add, h["operatives_to_add"].Texts());
    EXPECT_EQ(remove, h["operatives_to_remove"].Texts());
    EXPECT_EQ(e.mDifficultySettingsExist, h["difficulty_settings"].Bool());

    const JsonValue::List& rooms = h["rooms"].Items();
    ASSERT_EQ(e.mRooms.size(), rooms.size());
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        SCOPED_TRACE(rooms[i]["name"].Text());
        const MERoomData& r = e.mRooms[i];
        EXPECT_EQ(Text(r.mRoomName), rooms[i]["name"].Text());
        EXPECT_EQ(r.mFlags, static_cast<uint32_t>(rooms[i]["flags"].Integer()));
        EXPECT_EQ(r.mEAXEnvironment, rooms[i]["eax"].Integer());
        EXPECT_EQ(r.mHasBackgroundColour, rooms[i]["has_background"].Bool());
        EXPECT_EQ(r.mBackgroundColour.r, static_cast<float>(rooms[i]["background"].Numbers()[0]));
        EXPECT_EQ(r.mBackgroundColour.b, static_cast<float>(rooms[i]["background"].Numbers()[2]));
        EXPECT_EQ(Text(r.mZoneName), rooms[i]["zone"].Text());
    }
}

// For example, JSON door states [["a",0],["b",2]] expect both entries after a read but only
// ("b",2) after a save.
void ExpectDoorStates(const MissionEditor& e, const JsonValue& h, bool saved) {
    // A door state of 0 is read but not written again.
    std::vector<std::pair<std::string, int64_t>> expected;
    for (const JsonValue& d : h["door_states"].Items())
        if (!saved || d.Items()[1].Integer() != 0)
            expected.emplace_back(d.Items()[0].Text(), d.Items()[1].Integer());
    std::vector<std::pair<std::string, int64_t>> actual;
    for (const DoorState& d : e.mDoorStates)
        actual.emplace_back(Text(d.mName), d.mState);
    EXPECT_EQ(actual, expected);
}

// Slots beyond the JSON lists must be empty. Within a team, plan 0 holds the start locations, plan
// 1 the main plan with its mode, speed and waypoints, and plans from 2 onward the trigger plans in
// order.
void ExpectTeams(const MissionDetails& m, const JsonValue& d) {
    const JsonValue::List& teams = d["teams"].Items();
    for (std::size_t slot = 0; slot < MissionDetails::kTeamSlots; ++slot) {
        const METeamMissionData* team = m.GetTeam(static_cast<int32_t>(slot));
        if (slot >= teams.size()) {
            EXPECT_EQ(team, nullptr);
            continue;
        }
        const JsonValue& t = teams[slot];
        SCOPED_TRACE(t["name"].Text());
        ASSERT_NE(team, nullptr);
        EXPECT_EQ(Text(team->mName), t["name"].Text());
        EXPECT_EQ(team->mKind, t["kind"].Integer());
        const std::vector<int64_t> flags = t["flags"].Integers();
        EXPECT_EQ(team->mStartsActive, flags[0] != 0);
        EXPECT_EQ(team->mIsLocationKnown, flags[1] != 0);
        EXPECT_EQ(team->mIsIconShown, flags[2] != 0);
        EXPECT_EQ(std::vector<int64_t>(team->mMembers.begin(), team->mMembers.end()),
                  t["members"].Integers());
        EXPECT_EQ(Text(team->mLocalizedName), t["localized"].Text());
        EXPECT_EQ(Text(team->mDescription), t["description"].Text());

        const MEPlan& starts = *team->mPlans[0];
        const JsonValue::List& expectedStarts = t["starts"].Items();
        ASSERT_EQ(starts.mStartLocations.size(), expectedStarts.size());
        for (std::size_t i = 0; i < expectedStarts.size(); ++i) {
            ExpectPoint(starts.mStartLocations[i]->mPosition, expectedStarts[i]);
            // The fourth integer of an expected start is the heading that StartLocationHeading
            // derives from the marker model's rotation.
            EXPECT_EQ(MEPlan::StartLocationHeading(starts.mStartLocations[i]->mMarker.mModel->mRotation),
                      expectedStarts[i].Integers()[3]);
        }
        const MEPlan& plan = *team->mPlans[1];
        EXPECT_EQ(plan.mInitialMode, t["mode"].Integer());
        EXPECT_EQ(plan.mInitialSpeed, t["speed"].Integer());
        ExpectWaypoints(plan, t["waypoints"]);

        const JsonValue::List& triggers = t["triggers"].Items();
        // For example, three trigger plans mean five plans in all.
        ASSERT_EQ(team->mPlans.size(), 2 + triggers.size());
        for (std::size_t i = 0; i < triggers.size(); ++i) {
            const MEPlan& tp = *team->mPlans[2 + i];
            EXPECT_TRUE(tp.mTriggerPlan);
            EXPECT_EQ(Text(tp.mName), triggers[i]["name"].Text());
            EXPECT_EQ(tp.mRemoveSamePriorityTriggers, triggers[i]["remove_same"].Bool());
            EXPECT_EQ(tp.mPriority, triggers[i]["priority"].Integer());
            EXPECT_EQ(static_cast<int64_t>(tp.mTriggers.size()), triggers[i]["trigger_count"].Integer());
            ExpectWaypoints(tp, triggers[i]["waypoints"]);
        }
    }
    const JsonValue::List& characters = d["characters"].Items();
    for (std::size_t slot = 0; slot < MissionDetails::kCharacterSlots; ++slot) {
        const MECharacterData* c = m.GetCharacter(static_cast<int32_t>(slot));
        if (slot >= characters.size()) {
            EXPECT_EQ(c, nullptr);
            continue;
        }
        const JsonValue& e = characters[slot];
        SCOPED_TRACE(e["name"].Text());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->mKind, e["kind"].Integer());
        EXPECT_EQ(Text(c->mName), e["name"].Text());
        EXPECT_EQ(Text(c->mActorFile), e["actor"].Text());
        EXPECT_EQ(Text(c->mKitFile), e["kit"].Text());
        EXPECT_EQ(c->mPrimaryObjective, e["primary"].Integer() != 0);
        EXPECT_EQ(c->mInitialAlertness, e["alertness"].Integer());
        EXPECT_EQ(c->mRadioType, e["radio"].Integer());
        EXPECT_EQ(c->mInitialStance, e["stance"].Integer());
        // A character's team is matched by name, and it must exist.
        ASSERT_NE(c->mTeam, nullptr);
        EXPECT_EQ(Text(c->mTeam->mName), e["team"].Text());
    }
}

// Each kind of element is compared item by item in container order. A vehicle must have exactly
// two plan steps, a patrol path followed by a speed change, or the dynamic casts fail the test.
void ExpectPlacedElements(MissionDetails& m, const JsonValue& d) {
    const JsonValue::List& landmarks = d["landmarks"].Items();
    const auto lm = InOrder(m.mLandmarks);
    ASSERT_EQ(lm.size(), landmarks.size());
    for (std::size_t i = 0; i < lm.size(); ++i) {
        SCOPED_TRACE(landmarks[i]["name"].Text());
        EXPECT_EQ(Text(lm[i]->mName), landmarks[i]["name"].Text());
        ASSERT_TRUE(lm[i]->IsComplete());
        ExpectPoint(lm[i]->mPoints[0]->mPosition, landmarks[i]["position"]);
        EXPECT_EQ(lm[i]->mIsPrimaryObjective, landmarks[i]["primary"].Integer() != 0);
        EXPECT_EQ(Text(lm[i]->mLocalizedName), landmarks[i]["localized"].Text());
        EXPECT_EQ(Text(lm[i]->mDescription), landmarks[i]["description"].Text());
    }
    const JsonValue::List& objects = d["objectives"].Items();
    std::vector<MEMissionObjectiveData*> ob;
    for (const auto& p : m.mObjectives)
        ob.push_back(p.get());
    ASSERT_EQ(ob.size(), objects.size());
    for (std::size_t i = 0; i < ob.size(); ++i) {
        const JsonValue& e = objects[i];
        SCOPED_TRACE(e["name"].Text());
        EXPECT_EQ(ob[i]->mType, e["type"].Integer());
        EXPECT_EQ(Text(ob[i]->mName), e["name"].Text());
        EXPECT_EQ(Text(ob[i]->mActorFile), e["actor"].Text());
        ExpectPoint(ob[i]->GetPosition(), e["position"]);
        const Quaternion r = ob[i]->GetRotation();
        const std::vector<double> q = e["rotation"].Numbers();
        // Rotations allow an error of 1e-6 per component.
        EXPECT_NEAR(r.x, q[0], 1e-6);
        EXPECT_NEAR(r.y, q[1], 1e-6);
        EXPECT_NEAR(r.z, q[2], 1e-6);
        EXPECT_NEAR(r.w, q[3], 1e-6);
        EXPECT_EQ(Texts(ob[i]->mDependants), e["dependants"].Texts());
    }
    const JsonValue::List& vehicles = d["vehicles"].Items();
    const auto vh = InOrder(m.mVehicles);
    ASSERT_EQ(vh.size(), vehicles.size());
    for (std::size_t i = 0; i < vh.size(); ++i) {
        const JsonValue& e = vehicles[i];
        const MEVehicleData& v = *vh[i];
        SCOPED_TRACE(e["name"].Text());
        EXPECT_EQ(v.mType, e["type"].Integer());
        EXPECT_EQ(v.mIsIconShown, e["icon"].Integer() != 0);
        EXPECT_EQ(v.mIsPrimaryObjective, e["primary"].Integer() != 0);
        EXPECT_EQ(v.mAvoidsHumans, e["avoids"].Integer() != 0);
        EXPECT_EQ(Text(v.mName), e["name"].Text());
        EXPECT_EQ(Text(v.mVehicleFile), e["file"].Text());
        EXPECT_EQ(Texts(v.mPassengers), e["passengers"].Texts());
        EXPECT_EQ(v.mTimeDelay, e["delay"].Integer());
        EXPECT_EQ(Text(v.mLocalizedName), e["localized"].Text());
        EXPECT_EQ(Text(v.mDescription), e["description"].Text());
        ASSERT_EQ(v.mPlan.size(), 2u);
        const auto* path = dynamic_cast<const MEVehiclePatrolPathPlanStep*>(v.mPlan[0].get());
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->mMode, e["path_mode"].Integer());
        ExpectPath(path->mPoints, e["path"]);
        const auto* speed = dynamic_cast<const MEChangeSpeedPlanStep*>(v.mPlan[1].get());
        ASSERT_NE(speed, nullptr);
        EXPECT_EQ(speed->mSpeed, static_cast<float>(e["speed"].Number()));
    }
    const JsonValue::List& plates = d["touchplates"].Items();
    std::vector<METouchplateData*> tp;
    for (const auto& p : m.mTouchplates)
        tp.push_back(p.get());
    ASSERT_EQ(tp.size(), plates.size());
    for (std::size_t i = 0; i < tp.size(); ++i) {
        const JsonValue& e = plates[i];
        SCOPED_TRACE(e["name"].Text());
        EXPECT_EQ(Text(tp[i]->mName), e["name"].Text());
        const std::vector<int64_t> flags = e["flags"].Integers();
        EXPECT_EQ(tp[i]->mIsPressurePlate, flags[0] != 0);
        EXPECT_EQ(tp[i]->mNotTriggeredByHostages, flags[1] != 0);
        EXPECT_EQ(tp[i]->mNotTriggeredByTerrorists, flags[2] != 0);
        EXPECT_EQ(tp[i]->mNotTriggeredByTeamMembers, flags[3] != 0);
        EXPECT_EQ(Text(tp[i]->mTextFile), e["text"].Text());
        ExpectPoint(tp[i]->GetPosition(), e["position"]);
        ExpectPoint(tp[i]->GetSize(), e["size"]);
        EXPECT_EQ(Texts(tp[i]->mHumansToTrigger), e["humans"].Texts());
        EXPECT_EQ(Texts(tp[i]->mObjectsToTrigger), e["objects"].Texts());
    }
    const JsonValue::List& emitters = d["emitters"].Items();
    std::vector<MESoundEmitterData*> se;
    for (const auto& p : m.mSoundEmitters)
        se.push_back(p.get());
    ASSERT_EQ(se.size(), emitters.size());
    for (std::size_t i = 0; i < se.size(); ++i) {
        const JsonValue& e = emitters[i];
        SCOPED_TRACE(e["name"].Text());
        EXPECT_EQ(Text(se[i]->mName), e["name"].Text());
        ExpectPoint(se[i]->GetPosition(), e["position"]);
        EXPECT_EQ(se[i]->mStartsPlaying, e["starts"].Integer() != 0);
        EXPECT_EQ(se[i]->mSoundTypes, e["types"].Integer());
        EXPECT_EQ(se[i]->mPlaybackType, e["playback"].Integer());
        EXPECT_EQ(Text(se[i]->mSoundFile), e["file"].Text());
        // Interval bounds are checked only for emitters whose expected playback type is Interval.
        if (e["playback"].Integer() == MESoundEmitterData::Interval) {
            EXPECT_EQ(se[i]->mMinimumInterval, e["interval"].Numbers()[0]);
            EXPECT_EQ(se[i]->mMaximumInterval, e["interval"].Numbers()[1]);
        }
    }
    const JsonValue::List& zones = d["insertion_zones"].Items();
    const auto iz = InOrder(m.mInsertionZones);
    ASSERT_EQ(iz.size(), zones.size());
    for (std::size_t i = 0; i < iz.size(); ++i) {
        EXPECT_EQ(Text(iz[i]->mName), zones[i]["name"].Text());
        ExpectZone(*iz[i], zones[i]["corners"]);
    }
    // The extraction zone must always be defined; whether it is required comes from the JSON.
    EXPECT_TRUE(m.mExtractionZoneDefined);
    EXPECT_EQ(m.mExtractionZoneRequired, d["extraction"]["required"].Integer() != 0);
    ExpectZone(m.mExtractionZone, d["extraction"]["corners"]);

    EXPECT_EQ(m.mAdversarial, d["adversarial"].Bool());
    EXPECT_EQ(Text(m.mVictoryConditionsFile), d["victory"].Text());
    const JsonValue::List& spawns = d["spawn_points"].Items();
    ASSERT_EQ(m.mSpawnPoints.size(), spawns.size());
    for (std::size_t i = 0; i < spawns.size(); ++i)
        ExpectPoint(m.mSpawnPoints[i]->mPosition, spawns[i]);
    const JsonValue::List& pairs = d["base_pairs"].Items();
    ASSERT_EQ(m.mBasePairs.size(), pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const MEBasePairData& bp = *m.mBasePairs[i];
        EXPECT_EQ(Text(bp.mName), pairs[i]["name"].Text());
        EXPECT_EQ(Text(bp.mDescription), pairs[i]["description"].Text());
        // Each base pair has two sides, each with a zone and a description.
        for (int side = 0; side < 2; ++side) {
            ExpectZone(bp.mSides[side], pairs[i]["sides"].Items()[static_cast<std::size_t>(side)]);
            EXPECT_EQ(Text(bp.mSideDescriptions[side]),
                      pairs[i]["side_descriptions"].Texts()[static_cast<std::size_t>(side)]);
        }
    }
}

// Difficulty d, from 0 to 2, is read through GetMissionDetails(d) and matched with
// expected["difficulties"][d]. The saved flag only changes which door states are expected.
void ExpectMission(MissionEditor& e, const JsonValue& expected, bool saved) {
    ExpectHeader(e, expected["header"]);
    ExpectDoorStates(e, expected["header"], saved);
    const JsonValue::List& difficulties = expected["difficulties"].Items();
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(MissionEditor::kDifficultyNames[d]);
        MissionDetails& m = *e.GetMissionDetails(d);
        ExpectTeams(m, difficulties[static_cast<std::size_t>(d)]);
        ExpectPlacedElements(m, difficulties[static_cast<std::size_t>(d)]);
    }
}

// The order is sample_mission.mis, then the Easy, Med and Hard .mdf files, then the matching
// English .mtd files under textDir. Each is preceded by "== name" on its own line, so a mismatch
// shows which file differs.
std::string FilesOf(const std::filesystem::path& missionDir, const std::filesystem::path& textDir) {
    std::string all;
    for (const char* suffix : {"", "Easy", "Med", "Hard"}) {
        const std::filesystem::path file =
            missionDir / (std::string(kSampleMission) + suffix + (*suffix ? ".mdf" : ".mis"));
        all += "== " + file.filename().string() + "\n" + qvtest::ReadFileBytes(file);
    }
    for (const char* suffix : {"Easy", "Med", "Hard"}) {
        const std::filesystem::path file =
            textDir / "text" / "mission" / "english" / (std::string(kSampleMission) + suffix + ".mtd");
        all += "== " + file.filename().string() + "\n" + qvtest::ReadFileBytes(file);
    }
    return all;
}

} // namespace missiontest
