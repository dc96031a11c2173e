#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/FastSqrt.h"
#include "foundation/Parser.h"
#include "tests/mission/ElementBlocks.h"
#include "tests/mission/FakePlanMap.h"
#include "tests/mission/FakeScene.h"

namespace missiontest {

// One room for x from -1000 to 1000 and z from -1000 to 1000; outside it no room.
class OneRoomTest : public testing::Test {
protected:
    OneRoomTest() {
        InitSqrtTables();
        scene.AddLevel(-1000, -1000, 1000, 1000, 0);
    }
    Room* TheRoom() { return scene.levels[0].room.get(); }
    FakeScene scene;
    FakePlanMap map;
};

template <class Element>
bool ReadText(Element& e, const std::string& text) {
    std::istringstream in(text);
    Parser parser(in);
    return e.Read(parser);
}

template <class Element>
std::string Written(Element& e) {
    std::ostringstream out;
    e.Write(out);
    return out.str();
}

// Reads `count` elements in a row and writes them.
template <class Element>
ReadWrite Sequence(int count) {
    return [count](const std::string& text) {
        std::istringstream in(text);
        Parser parser(in);
        std::ostringstream out;
        for (int i = 0; i < count; ++i) {
            Element e;
            EXPECT_TRUE(e.Read(parser));
            e.Write(out);
        }
        return out.str();
    };
}

} // namespace missiontest
