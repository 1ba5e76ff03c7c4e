# Shared helpers for the Halvery build.

# Sources of a layer: every .cpp/.h (and .qrc) below the given folders, so a
# new area folder needs no edit here.
function(halvery_collect out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h"
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc")
    list(APPEND result ${found})
  endforeach()
  # moc re-runs when one of the folder's list files changes: a file naming the
  # sources makes a file added to a globbed folder such a change.
  file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${out}.cmake" CONTENT "# ${result}\n")
  include("${CMAKE_CURRENT_BINARY_DIR}/${out}.cmake")
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Precompiled headers: the Qt, QCoro and standard headers that nearly every
# file of a target includes. Each target gets the set its links allow.
function(halvery_pch target)
  set(headers
    <QtCore/QByteArray> <QtCore/QHash> <QtCore/QJsonArray> <QtCore/QJsonDocument>
    <QtCore/QJsonObject> <QtCore/QJsonValue> <QtCore/QList> <QtCore/QObject> <QtCore/QPointer>
    <QtCore/QString> <QtCore/QStringList> <QtCore/QDateTime> <QtCore/QUrl> <QtCore/QVariant>
    <optional> <variant> <functional> <memory> <tuple> <algorithm>)
  get_target_property(libs ${target} LINK_LIBRARIES)
  # the wire layer and its tests see QtCore only
  if(NOT "${target}" STREQUAL "halvery_wire" AND NOT "${libs}" STREQUAL "halvery_wire;Qt6::Test")
    list(APPEND headers <QCoro/QCoroTask> <coroutine> <QtNetwork/QNetworkReply>)
  endif()
  if("Qt6::Test" IN_LIST libs)
    list(APPEND headers <QtTest/QTest>)
  endif()
  if("${target}" STREQUAL "halvery_ui" OR "halvery_ui" IN_LIST libs)
    list(APPEND headers <QtGui/QPainter> <QtWidgets/QWidget>)
  endif()
  # Test executables that link the same libraries compile with the same flags,
  # so the first of them builds the header and the others reuse it.
  if("Qt6::Test" IN_LIST libs)
    string(MAKE_C_IDENTIFIER "${libs}" key)
    get_property(provider GLOBAL PROPERTY HALVERY_TEST_PCH_${key})
    if(provider)
      target_precompile_headers(${target} REUSE_FROM ${provider})
      return()
    endif()
    set_property(GLOBAL PROPERTY HALVERY_TEST_PCH_${key} ${target})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Test executables compile their files in batches: a test file spends most of
# its time reading the same fixtures and store headers as its neighbours, so a
# batch of up to HALVERY_UNITY_BATCH files of one folder reads them once.
# Helpers in a test file's anonymous namespace therefore need names that its
# folder's other test files do not use. HALVERY_UNITY_TESTS=OFF compiles every
# test file alone (the quickest rebuild after editing one test file).
option(HALVERY_UNITY_TESTS "Compile each test executable's files in batches per folder" ON)
set(HALVERY_UNITY_BATCH 8 CACHE STRING "Test files per batch when HALVERY_UNITY_TESTS is on")
# The layers' sources compile in batches the same way (HALVERY_UNITY_SOURCES):
# a source file spends most of its time instantiating the templates of the
# store and record headers, once per batch instead of once per file. Names in
# a file's anonymous namespace therefore need to differ from those of the
# other files of its folder. OFF compiles every file alone.
option(HALVERY_UNITY_SOURCES "Compile each layer's files in batches per folder" ON)
set(HALVERY_UNITY_SOURCE_BATCH 8 CACHE STRING "Source files per batch when HALVERY_UNITY_SOURCES is on")
set(HALVERY_UNITY_BYTES 60000 CACHE STRING "Bytes of source text per batch at most (a longer file stands alone)")
function(halvery_unity_sources target)
  if(HALVERY_UNITY_SOURCES)
    halvery_batch(${target} s ${HALVERY_UNITY_SOURCE_BATCH})
  endif()
endfunction()

function(halvery_unity target)
  if(HALVERY_UNITY_TESTS)
    halvery_batch(${target} t ${HALVERY_UNITY_BATCH})
  endif()
endfunction()

function(halvery_batch target prefix size)
  get_target_property(sources ${target} SOURCES)
  set(counts)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(folder "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(folder "${folder}" DIRECTORY)
    file(RELATIVE_PATH folder "${CMAKE_CURRENT_SOURCE_DIR}" "${folder}")
    string(MAKE_C_IDENTIFIER "${prefix}_${folder}" key)
    # A batch holds `size` files; a file that would take its text past
    # HALVERY_UNITY_BYTES compiles alone instead (a few long test files take
    # long enough by themselves), the rest of the batch staying together.
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(SIZE "${path}" bytes)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${size}")
    math(EXPR count_${key} "${count_${key}} + 1")
    if(NOT DEFINED bytes_${key}_${batch})
      set(bytes_${key}_${batch} 0)
    endif()
    math(EXPR after "${bytes_${key}_${batch}} + ${bytes}")
    if(bytes_${key}_${batch} GREATER 0 AND after GREATER HALVERY_UNITY_BYTES)
      set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${key}_${batch}_alone_${count_${key}}")
    else()
      set(bytes_${key}_${batch} ${after})
      set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${key}_${batch}")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A batch includes its files, so GCC takes a lambda capturing a type of a
  # file's anonymous namespace for one in a header and warns; it is not.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

option(HALVERY_TEST_DEBUG_INFO "Debug information in the test executables' own code" OFF)

# halvery_add_test(NAME name SOURCES ... LIBS ... [ENV VAR=value ...] [TSAN])
# One QtTest executable registered with ctest under NAME. TSAN labels it "tsan": its
# threads share only the project's own code, so it runs clean under ThreadSanitizer
# although Qt itself is not instrumented (scripts/test --tsan runs these).
function(halvery_add_test)
  cmake_parse_arguments(T "TSAN" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  set(exe tst_${T_NAME})
  add_executable(${exe} ${T_SOURCES})
  # The tests' own fonts (tests/CMakeLists.txt), also for an executable run outside ctest.
  target_sources(${exe} PRIVATE $<TARGET_OBJECTS:halvery_test_fonts>)
  target_link_libraries(${exe} PRIVATE ${T_LIBS} Qt6::Test)
  # moc re-runs when one of this folder's list files changes; a file that names
  # the sources makes a test file added to a globbed folder one such change.
  file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${exe}_sources.cmake" CONTENT "# ${T_SOURCES}\n")
  include("${CMAKE_CURRENT_BINARY_DIR}/${exe}_sources.cmake")
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  # Qt's test module defines the test's own folders, which makes every test
  # executable's flags differ; nothing here reads them (test files name their
  # data through definitions of their own), and without them executables that
  # link the same libraries share one precompiled header.
  target_compile_options(${exe} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  # Test code itself needs no heavy optimisation; the libraries it drives keep theirs.
  target_compile_options(${exe} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
  # Nor line tables: a failing check names its file and line itself. The
  # libraries keep theirs for backtraces, and sanitizer builds keep them everywhere.
  if(NOT HALVERY_TEST_DEBUG_INFO AND NOT HALVERY_SANITIZE AND NOT HALVERY_SANITIZE_THREAD)
    target_compile_options(${exe} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g0>)
  endif()
  halvery_pch(${exe})
  halvery_unity(${exe})
  add_test(NAME ${T_NAME} COMMAND ${exe})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HALVERY_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;HALVERY_TEST_HOST=1;FONTCONFIG_FILE=${HALVERY_TEST_FONTCONFIG};${T_ENV}")
  if(T_TSAN)
    set_tests_properties(${T_NAME} PROPERTIES LABELS tsan)
  endif()
endfunction()

# The test sources of one area: every .cpp/.h below the calling folder, except
# in sub-folders that are areas of their own (they hold a CMakeLists.txt).
function(halvery_area_sources out)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(list IN LISTS lists)
    get_filename_component(dir "${list}" DIRECTORY)
    list(FILTER found EXCLUDE REGEX "^${dir}/")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
