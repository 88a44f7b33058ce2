# The libraries that put the runtime in a window: the scene renderer (render model and UI model
# drawn with the renderer), the game's input (facade, UI pointers, driving input) and the game's
# sound (the audio model's backend). Include this once from the top level, after the platform
# folders; the binary folders are given so it may be included from anywhere.
add_subdirectory(${BD_SOURCE_DIR}/src/platform/render/scene ${CMAKE_BINARY_DIR}/src/platform/render/scene)
add_subdirectory(${BD_SOURCE_DIR}/src/platform/input/game ${CMAKE_BINARY_DIR}/src/platform/input/game)
add_subdirectory(${BD_SOURCE_DIR}/src/platform/audio/game ${CMAKE_BINARY_DIR}/src/platform/audio/game)
