# Shared build helpers.

macro(gh_optional_subdirs)
  foreach(_dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/CMakeLists.txt)
      add_subdirectory(${_dir})
    endif()
  endforeach()
endmacro()

# Warnings as errors for our own code.
function(gh_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
endfunction()

# gh_library(name [WHOLE] SOURCES ... [DEPS ...])
# WHOLE marks a library whose objects register themselves at static
# initialisation: every program that links it takes the whole archive.
function(gh_library name)
  cmake_parse_arguments(A "WHOLE" "" "SOURCES;DEPS;PUBLIC_INCLUDES" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  gh_warnings(${name})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(A_PUBLIC_INCLUDES)
    target_include_directories(${name} PUBLIC ${A_PUBLIC_INCLUDES})
  endif()
  if(A_WHOLE)
    set_property(GLOBAL APPEND PROPERTY GH_WHOLE_LIBS ${name})
  endif()
endfunction()

# Keeps every self-registering library in the link closure of a program or shared library whole.
# Applied at the end of configuration, when every dependency is known. The whole archives come
# before the objects; the usual later occurrences then add nothing, and their dependencies follow.
function(gh_link_whole target)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _gh_apply_whole [[${target}]])")
endfunction()

# A shared library on the way holds its archives already: the walk stops there.
function(_gh_collect_closure lib root)
  get_property(_seen GLOBAL PROPERTY _GH_CLOSURE)
  if(NOT TARGET ${lib} OR "${lib}" IN_LIST _seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _GH_CLOSURE ${lib})
  get_target_property(_type ${lib} TYPE)
  if(_type STREQUAL "SHARED_LIBRARY" AND NOT lib STREQUAL root)
    return()
  endif()
  set(_deps "")
  if(NOT _type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(_deps ${lib} LINK_LIBRARIES)
  endif()
  get_target_property(_ideps ${lib} INTERFACE_LINK_LIBRARIES)
  foreach(_d ${_deps} ${_ideps})
    if(_d AND TARGET ${_d})
      _gh_collect_closure(${_d} ${root})
    endif()
  endforeach()
endfunction()

# A shared library takes every archive of ours whole, so that whatever its users call is in it.
function(_gh_apply_whole target)
  set_property(GLOBAL PROPERTY _GH_CLOSURE "")
  _gh_collect_closure(${target} ${target})
  get_property(_closure GLOBAL PROPERTY _GH_CLOSURE)
  get_target_property(_target_type ${target} TYPE)
  if(_target_type STREQUAL "SHARED_LIBRARY")
    set(_whole "")
    foreach(_lib ${_closure})
      get_target_property(_type ${_lib} TYPE)
      get_target_property(_imported ${_lib} IMPORTED)
      if(_type STREQUAL "STATIC_LIBRARY" AND NOT _imported)
        list(APPEND _whole ${_lib})
      endif()
    endforeach()
  else()
    get_property(_whole GLOBAL PROPERTY GH_WHOLE_LIBS)
  endif()
  foreach(_lib ${_whole})
    if("${_lib}" IN_LIST _closure)
      target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive $<TARGET_FILE:${_lib}> -Wl,--no-whole-archive")
      add_dependencies(${target} ${_lib})
    endif()
  endforeach()
endfunction()

# gh_test(name SOURCES ... LIBS ... [LABELS ...])
function(gh_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  gh_warnings(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE GH_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             GH_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gh_link_whole(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 LABELS "${A_LABELS}")
endfunction()

# All sources under the calling folder (new files are picked up at build time).
macro(gh_glob_sources var)
  file(GLOB_RECURSE ${var} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.cc ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
endmacro()

# gh_jvm_test(name SOURCES ... LIBS ... [LABELS ...]): a test program that starts a real JVM and
# links the system's archives (gamehall_parts) itself. Java's System.loadLibrary("gamehall") finds
# the library built into the program (JNI_OnLoad_gamehall, tests/support/BuiltInLibrary.cpp) and
# looks the native methods up in the program, so Java and the test share one copy of the code.
function(gh_jvm_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/JvmSupport.cpp
                         ${PROJECT_SOURCE_DIR}/tests/support/BuiltInLibrary.cpp)
  gh_warnings(${name})
  target_link_libraries(${name} PRIVATE gamehall_parts ${A_LIBS} gh_testsupport JNI::JVM GTest::gtest
                                        GTest::gmock GTest::gtest_main Threads::Threads)
  # The JVM finds the load hook and the native methods among the program's dynamic symbols.
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  _gh_jvm_classes(${name})
  # Nothing on the library path: the library built in is the only one Java can load.
  target_compile_definitions(${name} PRIVATE GH_LIBRARY_DIR="")
  gh_link_whole(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 LABELS "jvm;${A_LABELS}")
endfunction()

# gh_jvm_library_test(name SOURCES ... [LABELS ...]): a test program that links none of the system:
# its JVM loads libgamehall.so from the build directory with System.loadLibrary, as the phone
# does, and reaches the system only through Java and the library's exported names.
function(gh_jvm_library_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/JvmSupport.cpp)
  gh_warnings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE JNI::JVM GTest::gtest GTest::gtest_main Threads::Threads ${CMAKE_DL_LIBS})
  add_dependencies(${name} gamehall)
  _gh_jvm_classes(${name})
  target_compile_definitions(${name} PRIVATE GH_LIBRARY_DIR="$<TARGET_FILE_DIR:gamehall>"
                                             GH_LIBRARY_FILE="$<TARGET_FILE:gamehall>")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 LABELS "jvm;${A_LABELS}")
endfunction()

# The test's Java classes and the source and build paths of a JVM test program.
function(_gh_jvm_classes name)
  target_include_directories(${name} SYSTEM PRIVATE ${JNI_INCLUDE_DIRS})
  get_target_property(_jar gh_test_java JAR_FILE)
  add_dependencies(${name} gh_test_java)
  target_compile_definitions(${name} PRIVATE GH_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             GH_BINARY_DIR="${PROJECT_BINARY_DIR}"
                                             GH_JAVA_CLASSPATH="${_jar}")
endfunction()

# gh_fuzz(name SOURCES ... LIBS ... SEEDS dir [LABELS ...])
# A fuzz harness (LLVMFuzzerTestOneInput): in every build <name>_replay, a test that runs the seed
# inputs through it; with GH_FUZZ under clang also <name>_fuzz, the libFuzzer program
# (scripts/fuzz.sh runs it).
option(GH_FUZZ "Build the libFuzzer harnesses (clang only)" OFF)
function(gh_fuzz name)
  cmake_parse_arguments(A "" "SEEDS" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name}_replay ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
  gh_warnings(${name}_replay)
  target_link_libraries(${name}_replay PRIVATE ${A_LIBS})
  target_compile_definitions(${name}_replay PRIVATE GH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gh_link_whole(${name}_replay)
  add_test(NAME ${name}_replay COMMAND ${name}_replay ${A_SEEDS})
  set_tests_properties(${name}_replay PROPERTIES LABELS "fuzz;${A_LABELS}" TIMEOUT 120)
  if(GH_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name}_fuzz ${A_SOURCES})
    gh_warnings(${name}_fuzz)
    target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name}_fuzz PRIVATE ${A_LIBS})
    target_compile_definitions(${name}_fuzz PRIVATE GH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gh_link_whole(${name}_fuzz)
  endif()
endfunction()
