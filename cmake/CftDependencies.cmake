# SDL3 and Dear ImGui come from Debian's source packages, fetched and (for SDL3) built by scripts/fetch-deps.sh into
# a cache folder outside the clone; deps.cmake there names the paths.
if(DEFINED ENV{CFT_DEPS_DIR})
  set(_cft_default_deps "$ENV{CFT_DEPS_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_cft_default_deps "$ENV{XDG_CACHE_HOME}/cft-recomp-setup")
else()
  set(_cft_default_deps "$ENV{HOME}/.cache/cft-recomp-setup")
endif()
set(CFT_DEPS_DIR "${_cft_default_deps}" CACHE PATH "Folder with the fetched dependencies (scripts/fetch-deps.sh)")

if(NOT EXISTS "${CFT_DEPS_DIR}/deps.cmake")
  message(FATAL_ERROR "No fetched dependencies in ${CFT_DEPS_DIR}: run scripts/fetch-deps.sh first")
endif()
include("${CFT_DEPS_DIR}/deps.cmake")

# --- SDL3 ---------------------------------------------------------------------------------------------------------
add_library(cft_sdl3 INTERFACE)
if(CFT_USE_SYSTEM_SDL3)
  find_package(SDL3 3.2 CONFIG REQUIRED)
  target_link_libraries(cft_sdl3 INTERFACE SDL3::SDL3)
else()
  if(WIN32)
    set(_cft_sdl_prefix "${CFT_SDL3_PREFIX_WINDOWS}")
  else()
    set(_cft_sdl_prefix "${CFT_SDL3_PREFIX_LINUX}")
  endif()
  if(NOT _cft_sdl_prefix)
    message(FATAL_ERROR "SDL3 was not built for this target: run scripts/fetch-deps.sh (without --linux-only)")
  endif()
  find_package(SDL3 3.2 CONFIG REQUIRED PATHS "${_cft_sdl_prefix}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  target_link_libraries(cft_sdl3 INTERFACE SDL3::SDL3-static)
endif()
message(STATUS "SDL3 ${SDL3_VERSION}")

# --- Dear ImGui ---------------------------------------------------------------------------------------------------
set(CFT_IMGUI_DIR "${CFT_IMGUI_DIR}" CACHE PATH "Dear ImGui source folder")
if(NOT EXISTS "${CFT_IMGUI_DIR}/imgui.h")
  message(FATAL_ERROR "Dear ImGui not found in '${CFT_IMGUI_DIR}': run scripts/fetch-deps.sh")
endif()
file(STRINGS "${CFT_IMGUI_DIR}/imgui.h" _cft_imgui_num REGEX "^#define IMGUI_VERSION_NUM +[0-9]+")
string(REGEX MATCH "[0-9]+$" _cft_imgui_num "${_cft_imgui_num}")
if(_cft_imgui_num LESS 19200)
  message(FATAL_ERROR "Dear ImGui ${_cft_imgui_num} in ${CFT_IMGUI_DIR} is too old: 1.92 or later is needed "
                      "(dynamic font sizes)")
endif()
message(STATUS "Dear ImGui ${_cft_imgui_num} (${CFT_IMGUI_PACKAGE})")

add_library(cft_imgui STATIC
  ${CFT_IMGUI_DIR}/imgui.cpp
  ${CFT_IMGUI_DIR}/imgui_draw.cpp
  ${CFT_IMGUI_DIR}/imgui_tables.cpp
  ${CFT_IMGUI_DIR}/imgui_widgets.cpp
  ${CFT_IMGUI_DIR}/backends/imgui_impl_sdl3.cpp
  ${CFT_IMGUI_DIR}/backends/imgui_impl_sdlrenderer3.cpp)
target_include_directories(cft_imgui SYSTEM PUBLIC ${CFT_IMGUI_DIR} ${CFT_IMGUI_DIR}/backends)
target_compile_definitions(cft_imgui PUBLIC IMGUI_DISABLE_OBSOLETE_FUNCTIONS IMGUI_DISABLE_DEMO_WINDOWS)
target_compile_options(cft_imgui PRIVATE -w)
target_link_libraries(cft_imgui PUBLIC cft_sdl3)

# --- The UI font --------------------------------------------------------------------------------------------------
find_file(CFT_FONT_FILE Roboto-Medium.ttf
  PATHS /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF /usr/share/fonts/truetype/roboto/unhinted
        /usr/share/fonts/truetype/roboto /usr/share/fonts/TTF
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT CFT_FONT_FILE)
  message(FATAL_ERROR "Roboto-Medium.ttf not found: install fonts-roboto-unhinted (scripts/fetch-deps.sh)")
endif()
