#pragma once

#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapClock.h"
#include "editor/planmap/PlanMapHost.h"
#include "editor/planmap/PlanMapLoader.h"
#include "foundation/PathTable.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// A frame clock that does not move: tick 5000, 0.05 s a frame.
class StillClock : public PlanMapClock {
public:
    uint32_t GetTickCount() override { return 5000; }
    float GetFrameSeconds() override { return 0.05f; }
};

// The plan map of a sample level, loaded through the loader as the editor loads it. The level
// is loaded from a copy: loading writes its cache and room light file beside it.
class SampleMapFixture : public ::testing::Test {
protected:
    // `map` names a file of data/map.
    explicit SampleMapFixture(const std::string& map) : tree{"data/map/" + map}, loader(&paths, nullptr) {
        paths[PathTable::MapPath] = tree.Data().string().c_str();
        qvtest::LogCapture log;
        loader.LoadMap(map.c_str(), "map");
        widget = loader.GetWidget();
    }

    // A 640 by 480 view at the screen's corner, its camera set up over the level, telling the
    // given host (none when null) and timed by the given clock.
    void SetUpView(PlanMapHost* host, PlanMapClock& clock) {
        if (!widget)
            return;
        widget->SetHost(host);
        widget->SetClock(&clock);
        widget->SetOrigin(0, 0);
        widget->SetSize(640, 480);
        widget->SetupCamera();
    }

    const qvtest::SampleTreeCopy tree;
    PathTable paths;
    PlanMapLoader loader;
    MEPlanMapWidget* widget = nullptr;
};
