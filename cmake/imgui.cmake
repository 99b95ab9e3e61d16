# Dear ImGui from its sources (bootstrap unpacks them outside the work tree).
# Page code compiles against the headers alone; each program then links one
# of the two builds of the library: the plain one, or the one with the item
# hooks that the user-interface tests use to find widgets by their labels.
set(IMGUI_DIR "${DUSKMERE_DEPS}/imgui")
if(NOT EXISTS "${IMGUI_DIR}/imgui.h")
  message(FATAL_ERROR "Dear ImGui sources not found in ${IMGUI_DIR}. Run scripts/bootstrap.sh first.")
endif()

# Glyphs come from FreeType (hinted small text, colour glyphs), and a
# character is 32 bits wide so that those above U+FFFF (emoji, rarer CJK) have
# a code of their own. Both change ImGui's types, so every build of the
# library and every file that includes its headers must agree: they are set
# here, on the headers, for all of them.
find_package(Freetype REQUIRED)
add_library(duskmere_imgui_headers INTERFACE)
target_include_directories(duskmere_imgui_headers SYSTEM INTERFACE ${IMGUI_DIR} ${IMGUI_DIR}/backends ${IMGUI_DIR}/misc/freetype)
target_compile_definitions(duskmere_imgui_headers INTERFACE IMGUI_ENABLE_FREETYPE IMGUI_USE_WCHAR32)
target_link_libraries(duskmere_imgui_headers INTERFACE SDL3::SDL3 OpenGL::GL Freetype::Freetype)

set(IMGUI_SOURCES
  ${IMGUI_DIR}/imgui.cpp
  ${IMGUI_DIR}/imgui_draw.cpp
  ${IMGUI_DIR}/imgui_tables.cpp
  ${IMGUI_DIR}/imgui_widgets.cpp
  ${IMGUI_DIR}/misc/freetype/imgui_freetype.cpp
  ${IMGUI_DIR}/backends/imgui_impl_sdl3.cpp
  ${IMGUI_DIR}/backends/imgui_impl_opengl3.cpp
  ${PROJECT_SOURCE_DIR}/ui/item_hooks.cpp)

# Both builds carry the item hooks: speech describes the focused control
# from them. They cost nothing while no one listens.
add_library(duskmere_imgui STATIC ${IMGUI_SOURCES})
target_compile_definitions(duskmere_imgui PRIVATE IMGUI_ENABLE_TEST_ENGINE)
target_include_directories(duskmere_imgui PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(duskmere_imgui PUBLIC duskmere_imgui_headers)

add_library(duskmere_imgui_testable STATIC EXCLUDE_FROM_ALL ${IMGUI_SOURCES})
target_compile_definitions(duskmere_imgui_testable PUBLIC IMGUI_ENABLE_TEST_ENGINE)
target_include_directories(duskmere_imgui_testable PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(duskmere_imgui_testable PUBLIC duskmere_imgui_headers)
