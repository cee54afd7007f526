# joinery_module(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# One static library per folder: every .cpp beside the CMakeLists.txt that calls it.
# Headers are included as "engine/<module>/X.h" or "<subsystem>/X.h" from src/.
# DEPS are what the module's own headers include (its users see them too); PRIVATE_DEPS are what
# only its sources include, so a library used inside a module does not leak to the modules above.
function(joinery_module name)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  else()
    # A module that is headers only (so far): it has no sources to use a private dependency.
    if(M_PRIVATE_DEPS)
      message(FATAL_ERROR "${name} has no sources, so PRIVATE_DEPS (${M_PRIVATE_DEPS}) would be lost")
    endif()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# joinery_test(<name> LABEL <labels>... [DIRS <folders>...] [DEPS <targets>...])
# One GoogleTest executable from every .cpp in the given folders (relative to tests/),
# with a shared test main (MAIN, default test_main: the failing log sink and the filled registry).
function(joinery_test name)
  cmake_parse_arguments(T "" "MAIN" "LABEL;DIRS;DEPS" ${ARGN})
  if(NOT T_MAIN)
    set(T_MAIN test_main)
  endif()
  set(sources)
  foreach(dir ${T_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_MAIN} ${T_DEPS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT 600
    ENVIRONMENT "JOINERY_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
