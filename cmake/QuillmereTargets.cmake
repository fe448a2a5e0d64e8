set(QM_ASSETS_DIR "${CMAKE_SOURCE_DIR}/assets")
# A developer's build also finds the data in the source tree it was built
# from; a package's build leaves that path out, so that the program holds no
# path of the machine it was built on (and builds the same twice).
option(QM_SOURCE_ASSETS "Fall back to the source tree's assets/ when no installed data is found" ON)
if(QM_SOURCE_ASSETS)
  set(QM_ASSETS_DEFINE QM_ASSETS_DIR="${QM_ASSETS_DIR}")
else()
  set(QM_ASSETS_DEFINE QM_ASSETS_DIR="")
endif()

function(qm_warnings target)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  endif()
endfunction()

# qm_library(name folder [PUBLIC deps...] [PRIVATE deps...]): a static library
# of the .cpp files directly in the folder (or of those under it with
# RECURSE), or an interface library while it holds headers only. Our own
# libraries go under PUBLIC; a backend (SDL, Box2D, SQLite, JSON) goes under
# PRIVATE, so that nothing above the library can include it.
function(qm_library name folder)
  cmake_parse_arguments(ARG "RECURSE" "" "PUBLIC;PRIVATE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    add_dependencies(${name} qm_include_check)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    target_compile_definitions(${name} PUBLIC ${QM_ASSETS_DEFINE} QM_VERSION="${PROJECT_VERSION}"
      $<$<CONFIG:Debug>:QM_DEVELOPMENT_BUILD=1>)
    qm_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
    target_compile_definitions(${name} INTERFACE ${QM_ASSETS_DEFINE} QM_VERSION="${PROJECT_VERSION}")
  endif()
endfunction()
