# The browser build's libraries: built for WebAssembly by tools/web/build-deps.sh into one
# prefix (SITEDRIVE_WEB_DEPS), and offered under the same target names the desktop build gets
# from pkg-config and find_package, so the rest of the tree does not know which build it is.
set(SITEDRIVE_WEB_DEPS "${CMAKE_SOURCE_DIR}/.cache/web-deps/prefix" CACHE PATH "prefix of the web libraries")
set(web "${SITEDRIVE_WEB_DEPS}")
if(NOT EXISTS "${web}/.headers.done")
  message(FATAL_ERROR "web libraries missing in ${web}: run tools/web/build-deps.sh (make web does)")
endif()

# Scene and scenario errors are C++ exceptions caught by the loaders: keep them catchable.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

function(sd_web_lib name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${ARG_LIBS}"
    INTERFACE_COMPILE_OPTIONS "${ARG_OPTIONS}")
endfunction()

sd_web_lib(SQLite::SQLite3 INCLUDES "${web}/include" LIBS "${web}/lib/libsqlite3.a")
sd_web_lib(nlohmann_json::nlohmann_json INCLUDES "${web}/include")
sd_web_lib(PkgConfig::BULLET INCLUDES "${web}/include/bullet"
  LIBS "${web}/lib/libBulletDynamics.a;${web}/lib/libBulletCollision.a;${web}/lib/libLinearMath.a")
sd_web_lib(PkgConfig::SDL2 INCLUDES "${web}/include;${web}/include/SDL2" LIBS "${web}/lib/libSDL2.a")
sd_web_lib(PkgConfig::SDL2_MIXER INCLUDES "${web}/include/SDL2" LIBS "${web}/lib/libSDL2_mixer.a")
sd_web_lib(PkgConfig::STB INCLUDES "${web}/include/stb" LIBS "${web}/lib/libstb.a")
# WebGL 2 is GLES 3.0; there is no epoxy: the GL headers come with emscripten.
sd_web_lib(PkgConfig::EPOXY OPTIONS "-sUSE_WEBGL2=1" LIBS "-sMAX_WEBGL_VERSION=2;-sMIN_WEBGL_VERSION=2")

# Dear ImGui is compiled here, with its GL backend in its ES 3 setting.
file(GLOB imgui_srcs "${web}/imgui/*.cpp" "${web}/imgui/backends/*.cpp")
add_library(sd_imgui STATIC ${imgui_srcs})
target_include_directories(sd_imgui SYSTEM PUBLIC "${web}/imgui" "${web}/include/SDL2")
target_compile_definitions(sd_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
add_library(PkgConfig::IMGUI ALIAS sd_imgui)

add_library(GTest::gtest INTERFACE IMPORTED GLOBAL)
set_target_properties(GTest::gtest PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web}/include"
  INTERFACE_LINK_LIBRARIES "${web}/lib/libgtest.a")
add_library(GTest::gtest_main INTERFACE IMPORTED GLOBAL)
set_target_properties(GTest::gtest_main PROPERTIES INTERFACE_LINK_LIBRARIES "${web}/lib/libgtest_main.a")
add_library(GTest::gmock INTERFACE IMPORTED GLOBAL)
set_target_properties(GTest::gmock PROPERTIES INTERFACE_LINK_LIBRARIES "${web}/lib/libgmock.a")
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
