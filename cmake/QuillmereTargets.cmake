set(QM_ASSETS_DIR "${CMAKE_SOURCE_DIR}/assets")

function(qm_warnings target)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  endif()
endfunction()

# qm_library(name folder deps...): a static library of every .cpp under the
# folder, or an interface library while the folder holds headers only.
function(qm_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
    target_compile_definitions(${name} PUBLIC QM_ASSETS_DIR="${QM_ASSETS_DIR}"
      $<$<CONFIG:Debug>:QM_DEVELOPMENT_BUILD=1>)
    qm_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
    target_compile_definitions(${name} INTERFACE QM_ASSETS_DIR="${QM_ASSETS_DIR}")
  endif()
endfunction()
