# SPDX-License-Identifier: Apache-2.0
# tinygltf as headers for the portable build (cmake/portable/CMakeLists.txt).
if(NOT TARGET TinyGLTF::TinyGLTF)
  add_library(TinyGLTF::TinyGLTF INTERFACE IMPORTED GLOBAL)
endif()
