# Shared compiler settings and the helpers every folder uses to declare its targets.

add_compile_options(-Wall -Wextra)
# GCC 12 reports std::string's small-buffer union as "maybe uninitialized" once moves are
# inlined at -O2 (GCC bug 105562); the report is about the library, not our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-maybe-uninitialized)
endif()
if(LUMENO_WERROR)
  add_compile_options(-Werror)
endif()

if(LUMENO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Coverage feedback for libFuzzer must reach the libraries under test, not only the fuzz
# targets' own files; the fuzzer's main is linked into the fuzz targets alone.
if(LUMENO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Include roots: platform code is reached as "win32/<room>/...", "afx/...", "cef/...";
# the system's own code as "packet/...", "app/..." and so on. A platform library gets the
# platform root only; the system's libraries get both (they include the platform's umbrella
# headers alone, which the DependencyRules test checks, as a root cannot say it).
set(LUMENO_PLATFORM_INCLUDE ${PROJECT_SOURCE_DIR}/platform)
set(LUMENO_SRC_INCLUDE ${PROJECT_SOURCE_DIR}/src)

# lumeno_library(<name> SOURCES <files...> [DEPS <targets...>])
function(lumeno_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/platform(/|$)")
    target_include_directories(${name} PUBLIC ${LUMENO_PLATFORM_INCLUDE})
  else()
    target_include_directories(${name} PUBLIC ${LUMENO_PLATFORM_INCLUDE} ${LUMENO_SRC_INCLUDE})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# lumeno_test(<name> SOURCES <files...> [DEPS <targets...>])
# One test executable per library under test; every case is its own CTest test. A web
# address a case opens through the shell goes to "true", never to the user's browser,
# unless the case names an opener of its own (LUMENO_URL_OPENER). Sounds go to a sound server
# that is not there, so a run on a desktop stays silent (the desktop still records them).
function(lumeno_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "LUMENO_URL_OPENER=true"
               ENVIRONMENT_MODIFICATION "PULSE_SERVER=set:unix:/nonexistent/lumeno-tests")
endfunction()

# lumeno_bench(<name> SOURCES <files...> [DEPS <targets...>])
function(lumeno_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# lumeno_fuzz(<name> SOURCES <files...> [DEPS <targets...>])
function(lumeno_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY LUMENO_FUZZ_TARGETS ${name})
endfunction()

# lumeno_embed_files(<out-var> BASE <folder> FILES <names...> HEADER <include> FUNCTION <name>)
# A generated source, set in <out-var>, that gives the named files below BASE by name
# through FUNCTION (see EmbedFiles.cmake); it is made again when a file changes.
function(lumeno_embed_files out)
  cmake_parse_arguments(ARG "" "BASE;HEADER;FUNCTION" "FILES" ${ARGN})
  string(MAKE_C_IDENTIFIER "${ARG_FUNCTION}" stem)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${stem}.cpp)
  set(inputs "")
  foreach(name IN LISTS ARG_FILES)
    list(APPEND inputs ${ARG_BASE}/${name})
  endforeach()
  string(REPLACE ";" "\\;" files "${ARG_FILES}")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DBASE=${ARG_BASE} -DFILES=${files} -DHEADER=${ARG_HEADER}
            -DFUNCTION=${ARG_FUNCTION} -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
    DEPENDS ${inputs} ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
    VERBATIM)
  set(${out} ${output} PARENT_SCOPE)
endfunction()
