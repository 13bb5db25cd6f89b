# sd_library(NAME DIR... LIBS ...): a static library of every .cpp under the given
# folders (non-recursive), with the repository root as include path. A folder
# that does not exist is an error: a typo would otherwise drop its sources.
function(sd_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS ARG_DIRS)
    if(NOT IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${d}")
      message(FATAL_ERROR "sd_library(${name}): no folder ${d}")
    endif()
    file(GLOB s CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${d}/*.cpp")
    list(APPEND srcs ${s})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE sd_warnings)
endfunction()

# sd_test(NAME DIR LIBS ...): one GoogleTest program per test folder, each test
# case registered with ctest so that ctest -j runs them side by side.
# WINDOWED: its cases open windows on the one X display of the run; they take turns
# (a window that appears takes the focus from another test's window).
function(sd_test name dir)
  cmake_parse_arguments(ARG "WINDOWED" "" "LIBS" ${ARGN})
  set(lock)
  if(ARG_WINDOWED)
    set(lock RESOURCE_LOCK display)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock sd_warnings)
  target_compile_definitions(${name} PRIVATE
    SITEDRIVE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SITEDRIVE_BINARY="$<TARGET_FILE:sitedrive>")
  include(GoogleTest)
  if(EMSCRIPTEN)
    # Under node the tests read the source tree's scenes and fixtures from the real disk,
    # and run in the source tree: the game's data folder in the browser is its own package.
    target_link_options(${name} PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTIES LABELS ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name} ${lock})
  endif()
endfunction()
