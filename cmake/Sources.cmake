# Each top-level folder is one library made of every source below it, so adding a
# file never needs a CMake edit. main.cpp files are program entries, not library code.
# Further arguments are regular expressions of sources built elsewhere.
function(belmoran_library name dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
  foreach(skip ${ARGN})
    list(FILTER found EXCLUDE REGEX "${skip}")
  endforeach()
  if(found)
    add_library(${name} STATIC ${found})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

function(belmoran_link name)
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# Adds every child folder that has a CMakeLists.txt of its own.
function(belmoran_add_children dir)
  file(GLOB children RELATIVE ${dir} CONFIGURE_DEPENDS "${dir}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY "${dir}/${child}" AND EXISTS "${dir}/${child}/CMakeLists.txt")
      add_subdirectory("${dir}/${child}")
    endif()
  endforeach()
endfunction()

# Game text is Shift-JIS: narrow string literals of game code are stored as CP932, so
# the sources can hold the texts as they read. clang stores literals as UTF-8 only: the
# libFuzzer build keeps them so, which changes texts but no parser.
function(belmoran_cp932 name)
  get_target_property(kind ${name} TYPE)
  if(NOT kind STREQUAL "INTERFACE_LIBRARY" AND NOT BELMORAN_FUZZ)
    target_compile_options(${name} PRIVATE -fexec-charset=CP932)
  endif()
endfunction()
