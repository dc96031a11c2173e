# Shared build settings for every qveditor target.

add_library(qv_options INTERFACE)
target_include_directories(qv_options INTERFACE "${CMAKE_SOURCE_DIR}")
target_compile_options(qv_options INTERFACE -Wall -Wextra)
if(QVEDITOR_SANITIZE)
    target_compile_options(qv_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(qv_options INTERFACE -fsanitize=address,undefined)
endif()

# The sanitizer-built suites, seed replays and benchmarks link many times per build; the LLVM
# linker does it several times faster than the default one.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" QVEDITOR_HAVE_LLD)
if(QVEDITOR_HAVE_LLD)
    target_link_options(qv_options INTERFACE -fuse-ld=lld)
endif()

if(QVEDITOR_FUZZ)
    # Coverage for the whole reader, not just the fuzz target's own file.
    target_compile_options(qv_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Parsing the standard library's headers is most of what a file of ours costs to compile: every
# target parses the common ones once, into a precompiled header.
set(QVEDITOR_STD_HEADERS <algorithm> <cmath> <cstdint> <cstring> <filesystem> <fstream> <functional>
    <istream> <limits> <memory> <ostream> <sstream> <string> <vector>)
function(qveditor_precompile_std_headers target)
    target_precompile_headers(${target} PRIVATE ${QVEDITOR_STD_HEADERS})
endfunction()

# A subsystem library: every .cpp of the given folders (not of their subfolders, which are
# libraries of their own), headers beside their sources. Its line is its place in the library
# graph: LINKS names every library whose headers it includes, and only those; QT marks the few
# libraries that may reach the user-interface toolkit. The include check and the Qt check at the
# end of the configure read the graph from these lines.
function(qveditor_library name)
    cmake_parse_arguments(ARG "QT" "" "DIRS;LINKS" ${ARGN})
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
    qveditor_precompile_std_headers(${name})
    set_target_properties(${name} PROPERTIES QVEDITOR_DIRS "${ARG_DIRS}" QVEDITOR_QT ${ARG_QT})
    set_property(GLOBAL APPEND PROPERTY QVEDITOR_LIBRARIES ${name})
    # A library compiles only once its includes follow the graph.
    add_dependencies(${name} qveditor_include_check)
endfunction()

# The libraries of the graph that a target links directly.
function(_qveditor_graph_links out target)
    get_property(libraries GLOBAL PROPERTY QVEDITOR_LIBRARIES)
    get_target_property(links ${target} LINK_LIBRARIES)
    set(result)
    foreach(lib IN LISTS links)
        if(lib IN_LIST libraries)
            list(APPEND result ${lib})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES result)
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Every target a link item may name, generator expressions included (a conditional link counts:
# it is linked in some configuration).
function(_qveditor_link_item_targets out item)
    set(result)
    if(item MATCHES "\\$<")
        string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)?" words "${item}")
        foreach(word IN LISTS words)
            if(TARGET "${word}" OR word MATCHES "^Qt[0-9]*::")
                list(APPEND result "${word}")
            endif()
        endforeach()
    elseif(NOT item MATCHES "^::@")
        list(APPEND result "${item}")
    endif()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Fails the configure when a library not marked QT reaches a Qt target, or a library marked QT,
# through any chain of links; names the chain.
function(_qveditor_check_no_qt library)
    set(queue ${library})
    set(seen ${library})
    set(via_${library} ${library})
    while(queue)
        list(POP_FRONT queue current)
        set(links)
        get_target_property(type ${current} TYPE)
        get_target_property(imported ${current} IMPORTED)
        if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(item IN LISTS links)
            _qveditor_link_item_targets(names "${item}")
            foreach(name IN LISTS names)
                set(chain "${via_${current}} -> ${name}")
                if(name MATCHES "^Qt[0-9]*::")
                    message(SEND_ERROR "${library} must not link Qt: ${chain}")
                    return()
                endif()
                if(TARGET ${name} AND NOT name IN_LIST seen)
                    get_target_property(qt ${name} QVEDITOR_QT)
                    if(qt)
                        message(SEND_ERROR
                            "${library} must not link ${name}, which may link Qt: ${chain}")
                        return()
                    endif()
                    list(APPEND seen ${name})
                    list(APPEND queue ${name})
                    set(via_${name} "${chain}")
                endif()
            endforeach()
        endforeach()
    endwhile()
endfunction()

function(_qveditor_check_acyclic library stack)
    get_property(done GLOBAL PROPERTY _QVEDITOR_ACYCLIC)
    if(library IN_LIST done)
        return()
    endif()
    if(library IN_LIST stack)
        list(APPEND stack ${library})
        list(JOIN stack " -> " cycle)
        message(FATAL_ERROR "The libraries link in a cycle: ${cycle}")
    endif()
    list(APPEND stack ${library})
    _qveditor_graph_links(links ${library})
    foreach(dep IN LISTS links)
        _qveditor_check_acyclic(${dep} "${stack}")
    endforeach()
    set_property(GLOBAL APPEND PROPERTY _QVEDITOR_ACYCLIC ${library})
endfunction()

# Checks the graph of the qveditor_library lines once every target exists: no cycles, no folder
# in two libraries, Qt only where marked; and adds the build step that fails when a library
# includes a header of a library it does not link.
function(qveditor_check_library_graph)
    get_property(libraries GLOBAL PROPERTY QVEDITOR_LIBRARIES)
    set(graph "# library<TAB>folders<TAB>linked libraries, written by the configure\n")
    set(files)
    set(claimed)
    foreach(library IN LISTS libraries)
        _qveditor_check_acyclic(${library} "")
        get_target_property(qt ${library} QVEDITOR_QT)
        if(NOT qt)
            _qveditor_check_no_qt(${library})
        endif()
        get_target_property(dirs ${library} QVEDITOR_DIRS)
        foreach(dir IN LISTS dirs)
            if(dir IN_LIST claimed)
                message(FATAL_ERROR "${library}: the folder ${dir} belongs to another library")
            endif()
            list(APPEND claimed ${dir})
            file(GLOB dir_files CONFIGURE_DEPENDS
                "${CMAKE_SOURCE_DIR}/${dir}/*.h" "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
            list(APPEND files ${dir_files})
        endforeach()
        _qveditor_graph_links(links ${library})
        string(APPEND graph "${library}\t${dirs}\t${links}\n")
    endforeach()

    set(graph_file "${CMAKE_BINARY_DIR}/library-graph.txt")
    set(stamp "${CMAKE_BINARY_DIR}/include-check.stamp")
    file(CONFIGURE OUTPUT "${graph_file}" CONTENT "${graph}" @ONLY)
    add_custom_command(
        OUTPUT "${stamp}"
        COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/scripts/check-includes"
            "${CMAKE_SOURCE_DIR}" "${graph_file}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS "${CMAKE_SOURCE_DIR}/scripts/check-includes" "${graph_file}" ${files}
        COMMENT "Checking that every library includes only the headers of the libraries it links"
        VERBATIM)
    add_custom_target(qveditor_include_check ALL DEPENDS "${stamp}")
endfunction()
