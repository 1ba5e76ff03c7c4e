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
# its time reading and instantiating the same fixtures and store headers as its
# neighbours, so a batch of the files of one folder does that once for all of
# them, and small folders share a batch (halvery_batch below). Helpers in a
# test file's anonymous namespace therefore need names that the other test
# files of its folder and of the folders beside it do not use, and data-table
# types used in several folders are declared once (support/TestMetaTypes.h).
# HALVERY_UNITY_TESTS=OFF compiles every test file alone (the quickest rebuild
# after editing one test file).
option(HALVERY_UNITY_TESTS "Compile each test executable's files in batches per folder" ON)
set(HALVERY_UNITY_TEST_FILES 32 CACHE STRING "Test files per batch at most when HALVERY_UNITY_TESTS is on")
set(HALVERY_UNITY_TEST_BYTES 500000 CACHE STRING "Bytes of test source text per batch, about")
# The layers' sources compile in batches the same way (HALVERY_UNITY_SOURCES):
# a source file spends most of its time instantiating the templates of the
# store and record headers, once per batch instead of once per file. Names in
# a file's anonymous namespace therefore need to differ from those of the
# other files of its folder and of the small folders batched with it. OFF
# compiles every file alone.
option(HALVERY_UNITY_SOURCES "Compile each layer's files in batches per folder" ON)
set(HALVERY_UNITY_SOURCE_FILES 32 CACHE STRING "Source files per batch at most when HALVERY_UNITY_SOURCES is on")
set(HALVERY_UNITY_SOURCE_BYTES 300000 CACHE STRING "Bytes of source text per batch, about")
function(halvery_unity_sources target)
  if(HALVERY_UNITY_SOURCES)
    halvery_batch(${target} s ${HALVERY_UNITY_SOURCE_FILES} ${HALVERY_UNITY_SOURCE_BYTES})
  endif()
endfunction()

function(halvery_unity target)
  if(HALVERY_UNITY_TESTS)
    halvery_batch(${target} t ${HALVERY_UNITY_TEST_FILES} ${HALVERY_UNITY_TEST_BYTES})
  endif()
endfunction()

# The files of a folder go to as few batches as `files` (files per batch) and
# `bytes` (source text per batch) allow, in their order, each batch taking
# about the same share of the folder's text: a batch's time is its headers'
# once and then about its text's, so a folder's files never compile alone for
# being long, which would read all those headers again (a file alone took
# nearly as long as a batch).
function(halvery_batch target prefix files bytes)
  get_target_property(sources ${target} SOURCES)
  set(keys)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(folder "${path}" DIRECTORY)
    file(RELATIVE_PATH folder "${CMAKE_CURRENT_SOURCE_DIR}" "${folder}")
    string(MAKE_C_IDENTIFIER "${prefix}_${folder}" key)
    file(SIZE "${path}" size)
    if(NOT DEFINED total_${key})
      list(APPEND keys ${key})
      set(total_${key} 0)
      set(count_${key} 0)
    endif()
    math(EXPR total_${key} "${total_${key}} + ${size}")
    math(EXPR count_${key} "${count_${key}} + 1")
    list(APPEND sources_${key} "${source}")
    list(APPEND sizes_${key} ${size})
  endforeach()
  # Folders with less than half a batch of text go together with the small
  # folders next to them, as many as fill a batch: a batch of a few small files
  # costs about as much as a full one.
  set(groups)
  set(pack "")
  foreach(key IN LISTS keys)
    math(EXPR half "${bytes} / 2")
    if(total_${key} LESS half)
      if(pack)
        math(EXPR after_bytes "${total_${pack}} + ${total_${key}}")
        math(EXPR after_count "${count_${pack}} + ${count_${key}}")
        if(after_bytes GREATER bytes OR after_count GREATER files)
          set(pack "")
        endif()
      endif()
      if(NOT pack)
        set(pack ${key}_and)
        list(APPEND groups ${pack})
        set(total_${pack} 0)
        set(count_${pack} 0)
        set(sources_${pack})
        set(sizes_${pack})
      endif()
      math(EXPR total_${pack} "${total_${pack}} + ${total_${key}}")
      math(EXPR count_${pack} "${count_${pack}} + ${count_${key}}")
      list(APPEND sources_${pack} ${sources_${key}})
      list(APPEND sizes_${pack} ${sizes_${key}})
    else()
      list(APPEND groups ${key})
    endif()
  endforeach()
  foreach(key IN LISTS groups)
    # batches = the larger of ceil(files) and ceil(bytes)
    math(EXPR by_files "(${count_${key}} + ${files} - 1) / ${files}")
    math(EXPR by_bytes "(${total_${key}} + ${bytes} - 1) / ${bytes}")
    set(batches ${by_files})
    if(by_bytes GREATER batches)
      set(batches ${by_bytes})
    endif()
    # A file goes to the batch where its middle falls when the folder is cut
    # into `batches` equal parts, by its files' text or, where the count of
    # files sets the number of batches, by their count; a full batch passes
    # the rest on to the next.
    set(before 0)
    set(batch 0)
    set(in_batch 0)
    set(index 0)
    foreach(source IN LISTS sources_${key})
      list(GET sizes_${key} ${index} size)
      if(by_files GREATER by_bytes)
        math(EXPR share "(2 * ${index} + 1) * ${batches} / (2 * ${count_${key}})")
      else()
        math(EXPR share "(2 * ${before} + ${size}) * ${batches} / (2 * ${total_${key}} + 1)")
      endif()
      if(share GREATER batch OR in_batch EQUAL files)
        math(EXPR batch "${batch} + 1")
        set(in_batch 0)
      endif()
      math(EXPR index "${index} + 1")
      math(EXPR in_batch "${in_batch} + 1")
      math(EXPR before "${before} + ${size}")
      set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${key}_${batch}")
    endforeach()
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
  # Test code itself needs no optimisation; the libraries it drives keep
  # theirs. A batch of test files compiles in about 80 % of the time at -O0
  # that it takes at -O1.
  target_compile_options(${exe} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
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
