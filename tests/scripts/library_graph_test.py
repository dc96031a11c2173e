#!/usr/bin/env python3
"""The configure-time checks of the library graph, on small projects with a stand-in Qt target.

Usage: library_graph_test.py <cmake> <source dir>
"""

import os
import subprocess
import sys
import tempfile
import unittest

CMAKE = "cmake"
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(graph LANGUAGES CXX)
set(Python3_EXECUTABLE "{python}")
include("{source}/cmake/QvEditor.cmake")
add_library(Qt6::Core INTERFACE IMPORTED)
add_library(Qt6::Gui INTERFACE IMPORTED)
set_target_properties(Qt6::Gui PROPERTIES INTERFACE_LINK_LIBRARIES Qt6::Core)
qveditor_library(qv_platform DIRS platform/files)
qveditor_library(qv_platform_present QT DIRS platform/present LINKS qv_platform)
qveditor_library(qv_foundation DIRS foundation LINKS qv_platform)
qveditor_library(qv_renderer DIRS renderer LINKS qv_foundation qv_platform)
{extra}
qveditor_check_library_graph()
"""


class LibraryGraphTest(unittest.TestCase):
    def configure(self, extra):
        with tempfile.TemporaryDirectory() as top:
            source = os.path.join(top, "src")
            os.mkdir(source)
            with open(os.path.join(source, "CMakeLists.txt"), "w", encoding="utf-8") as f:
                f.write(PROJECT.format(python=sys.executable, source=os.path.abspath(SOURCE_DIR),
                                       extra=extra))
            result = subprocess.run([CMAKE, "-S", source, "-B", os.path.join(top, "build"),
                                     "-G", "Ninja"], capture_output=True, text=True)
            # CMake wraps long messages; compare the words only.
            return result.returncode, " ".join(result.stderr.split())

    def test_the_graph_as_declared_configures(self):
        status, errors = self.configure(
            "target_link_libraries(qv_platform_present PUBLIC Qt6::Gui)")
        self.assertEqual((status, errors), (0, ""))

    def test_each_break_of_the_graph_fails_the_configure(self):
        cases = [
            # Qt reaching the foundation through the stand-ins, whichever way it is linked.
            ("target_link_libraries(qv_platform PUBLIC Qt6::Gui)",
             "qv_foundation must not link Qt: qv_foundation -> qv_platform -> Qt6::Gui"),
            ("target_link_libraries(qv_platform PRIVATE Qt6::Gui)",
             "qv_renderer must not link Qt: qv_renderer -> qv_platform -> Qt6::Gui"),
            ("add_library(helper INTERFACE)\n"
             "target_link_libraries(helper INTERFACE $<$<CONFIG:Release>:Qt6::Core>)\n"
             "target_link_libraries(qv_platform PRIVATE helper)",
             "qv_foundation must not link Qt: qv_foundation -> qv_platform -> helper -> Qt6::Core"),
            # The presenting part is off limits even before it links Qt.
            ("target_link_libraries(qv_foundation PUBLIC qv_platform_present)",
             "qv_foundation must not link qv_platform_present, which may link Qt"),
            ("target_link_libraries(qv_platform PUBLIC qv_renderer)",
             "The libraries link in a cycle: qv_platform -> qv_renderer -> qv_foundation ->"
             " qv_platform"),
            ("qveditor_library(qv_other DIRS foundation)",
             "qv_other: the folder foundation belongs to another library"),
        ]
        for extra, message in cases:
            with self.subTest(extra=extra):
                status, errors = self.configure(extra)
                self.assertNotEqual(status, 0)
                self.assertIn(message, errors)


if __name__ == "__main__":
    if len(sys.argv) >= 3:
        CMAKE, SOURCE_DIR = sys.argv[1], sys.argv[2]
        del sys.argv[1:3]
    unittest.main()
