# Shared build settings for every qveditor target.

add_library(qv_options INTERFACE)
target_include_directories(qv_options INTERFACE "${CMAKE_SOURCE_DIR}")
target_compile_options(qv_options INTERFACE -Wall -Wextra)
if(QVEDITOR_SANITIZE)
    target_compile_options(qv_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(qv_options INTERFACE -fsanitize=address,undefined)
endif()

if(QVEDITOR_FUZZ)
    # Coverage for the whole reader, not just the fuzz target's own file.
    target_compile_options(qv_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# A subsystem library: every .cpp below the given folders, headers beside their sources.
function(qveditor_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;LINKS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB dir_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
        list(APPEND sources ${dir_sources})
    endforeach()
    if(NOT sources)
        # A library whose sources are still to come links as an empty archive.
        set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
        file(WRITE "${placeholder}" "")
        set(sources "${placeholder}")
    endif()
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC qv_options ${ARG_LINKS})
endfunction()

# The model libraries stay free of the user-interface toolkit.
function(qveditor_check_no_qt)
    foreach(target IN LISTS ARGN)
        get_target_property(links ${target} LINK_LIBRARIES)
        foreach(lib IN LISTS links)
            if(lib MATCHES "^Qt6?::")
                message(FATAL_ERROR "${target} must not link ${lib}")
            endif()
        endforeach()
    endforeach()
endfunction()
