# vantra_library(NAME DEPS...): one static library from every .cpp below the calling folder, leaving out
# the subfolders listed in VANTRA_OWN_LIBRARY_DIRS (they are libraries of their own, higher up) and the
# folder's script face, the files named *Api.cpp, which vantra_script_api builds beside it.
function(vantra_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(dir ${VANTRA_OWN_LIBRARY_DIRS})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  list(FILTER sources EXCLUDE REGEX "Api\\.cpp$")
  if(NOT sources)  # a subsystem not yet written still links
    add_library(vantra_${name} INTERFACE)
    target_include_directories(vantra_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vantra_${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(vantra_${name} STATIC ${sources})
  target_include_directories(vantra_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(vantra_${name} PUBLIC ${ARGN})
endfunction()

# vantra_script_api(NAME DEPS...): the companion library vantra_NAME_api of a layer above the Lua bridge:
# the *Api.cpp files of the calling folder (the layer's Lua face), on top of vantra_NAME and the binding
# layer. The host hands their registrars to the Lua states in one list (src/app/ScriptApi.cpp).
function(vantra_script_api name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Api.cpp)
  add_library(vantra_${name}_api STATIC ${sources})
  target_link_libraries(vantra_${name}_api PUBLIC vantra_${name} vantra_lua_binding ${ARGN})
endfunction()

# vantra_test_suite(NAME LIBS...): one gtest program from every .cpp below tests/<NAME>,
# each test registered with ctest so they run in parallel.
function(vantra_test_suite name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target ${name})
  add_executable(test_${target} ${sources})
  target_link_libraries(test_${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(test_${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(test_${target} PRIVATE
    VANTRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VANTRA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
