# Helpers shared by the folders' CMakeLists.

# A static library of the listed sources. Includes are written from the source
# root ("common/ini_document.h"). Core libraries link Qt Core (and Serial Port
# where they talk to a line); only window libraries link Qt Widgets or Gui.
#
# A library sees only its own folder and the folders of the libraries it
# links: its include path is a tree in the build folder that holds a link to
# its own source folder under the same name, so an include of a folder above
# it does not compile (scripts/check-includes.sh names the direction).
function(t17k_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(tree ${CMAKE_BINARY_DIR}/include-trees/${name})
  get_filename_component(parent ${tree}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${tree}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${tree}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${tree})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# One GoogleTest executable per *_test.cpp under DIR. A test whose name
# matches WINDOW_TESTS is a window test: it links WINDOW_LIBS, the window test
# helpers and the other .cpp files under DIR (the folder's fixtures); every
# other test links only LIBS, its cores, and the core test helpers (no
# Widgets; the fixtures too when the folder has no window tests). Every test
# runs with the offscreen platform.
function(t17k_add_test_folder dir)
  cmake_parse_arguments(ARG "" "LABEL;WINDOW_TESTS" "LIBS;WINDOW_LIBS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  set(tests ${all})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  set(support ${all})
  list(FILTER support EXCLUDE REGEX "_test\\.cpp$")
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
  set(core_libs ${ARG_LIBS} t17k_test_support GTest::gtest GTest::gmock Qt6::Test)
  set(window_libs ${ARG_LIBS} ${ARG_WINDOW_LIBS} t17k_window_test_support GTest::gtest GTest::gmock Qt6::Test)
  # The folder's fixtures: the window tests' where the folder has window
  # tests, else everyone's.
  if(support)
    set(support_lib ${ARG_LABEL}_test_support)
    add_library(${support_lib} STATIC ${support} ${headers})
    if(ARG_WINDOW_TESTS)
      target_link_libraries(${support_lib} PUBLIC ${window_libs})
      target_precompile_headers(${support_lib} REUSE_FROM t17k_window_test_support)
      set(window_libs ${support_lib})
    else()
      target_link_libraries(${support_lib} PUBLIC ${core_libs})
      target_precompile_headers(${support_lib} REUSE_FROM t17k_test_support)
      set(core_libs ${support_lib})
    endif()
  endif()
  foreach(src IN LISTS tests)
    get_filename_component(test_name ${src} NAME_WE)
    set(target ${ARG_LABEL}_${test_name})
    add_executable(${target} ${src})
    set(libs ${core_libs})
    set(pch t17k_test_support)
    # (a test in a windows/ subfolder drives a window too)
    if(ARG_WINDOW_TESTS AND (test_name MATCHES "${ARG_WINDOW_TESTS}" OR src MATCHES "/windows/"))
      set(libs ${window_libs})
      set(pch t17k_window_test_support)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${pch})
    target_link_libraries(${target} PRIVATE ${libs} GTest::gtest_main)
    add_test(NAME ${target} COMMAND ${target})
    # The longest test takes about 70 s on two busy cores; under the
    # sanitizers it may take five times that.
    set_tests_properties(${target} PROPERTIES
      LABELS ${ARG_LABEL}
      TIMEOUT 1200
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()
