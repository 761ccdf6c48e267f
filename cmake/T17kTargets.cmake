# Helpers shared by the folders' CMakeLists.

# A static library of the listed sources. Includes are written from the source
# root ("common/ini_document.h"). Core libraries link Qt Core (and Serial Port
# where they talk to a line); only window libraries link Qt Widgets or Gui.
function(t17k_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# One GoogleTest executable per *_test.cpp under DIR. Other .cpp files under DIR
# form a support library linked into each of them. Every test runs with the
# offscreen platform.
function(t17k_add_test_folder dir)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  set(tests ${all})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  set(support ${all})
  list(FILTER support EXCLUDE REGEX "_test\\.cpp$")
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
  set(libs ${ARG_LIBS} t17k_test_support GTest::gtest GTest::gmock Qt6::Test)
  if(support OR headers)
    set(support_lib ${ARG_LABEL}_test_support)
    add_library(${support_lib} STATIC ${support} ${headers})
    target_link_libraries(${support_lib} PUBLIC ${libs})
    set(libs ${support_lib})
  endif()
  foreach(src IN LISTS tests)
    get_filename_component(test_name ${src} NAME_WE)
    set(target ${ARG_LABEL}_${test_name})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${libs} GTest::gtest_main)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      LABELS ${ARG_LABEL}
      TIMEOUT 600
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()
