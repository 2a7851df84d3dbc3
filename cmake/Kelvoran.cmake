# Flags for our own code: all warnings (errors with KEL_WERROR), narrow literals are
# Windows-1252 bytes.
function(kel_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${KEL_WERROR}>:-Werror>)
  # clang takes only UTF-8 literals; it builds just the fuzz targets, which work on bytes.
  if(KEL_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-fexec-charset=WINDOWS-1252>
    $<$<COMPILE_LANGUAGE:C>:-fexec-charset=WINDOWS-1252>)
endfunction()

# A static library of our own: kel_library(NAME SOURCES... [LIBS ...])
function(kel_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_INCLUDE" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  kel_flags(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${A_PUBLIC_INCLUDE})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# A GoogleTest executable; its tests are named PREFIX.Suite.Case so that
# `ctest -R PREFIX` selects them.
function(kel_test name prefix)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  kel_flags(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} TEST_PREFIX "${prefix}." DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS)
  # PROPERTIES of gtest_discover_tests split a list value at every ';' (CMake 3.25), so the
  # environment is set from an include file that runs after the discovered tests exist.
  set(env "QT_QPA_PLATFORM=offscreen;KEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};KEL_BINARY_DIR=${CMAKE_BINARY_DIR};QVDBC_DRIVER_DIRECTORY=${CMAKE_BINARY_DIR}/qvdbc-drivers")
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake CONTENT
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
endfunction()

# The core links no Qt: the back-ends, the request loop and the common services reach the
# operator through plain interfaces. Fails the configuration when the link interface of one
# of `ARGN` (the core libraries that exist) names Qt, directly or through what it links.
function(kel_nucleo_sem_qt)
  foreach(alvo IN LISTS ARGN)
    if(TARGET ${alvo})
      set_property(GLOBAL PROPERTY _KEL_SEM_QT_VISTOS "")
      _kel_procura_qt(${alvo} "${alvo}")
    endif()
  endforeach()
endfunction()

function(_kel_procura_qt alvo caminho)
  get_property(vistos GLOBAL PROPERTY _KEL_SEM_QT_VISTOS)
  if(alvo IN_LIST vistos)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _KEL_SEM_QT_VISTOS ${alvo})
  set(itens "")
  foreach(prop INTERFACE_LINK_LIBRARIES LINK_LIBRARIES)
    get_target_property(v ${alvo} ${prop})
    if(v)
      list(APPEND itens ${v})
    endif()
  endforeach()
  foreach(item IN LISTS itens)
    # links made from another folder carry CMake's own markers
    if(item MATCHES "^::@")
      continue()
    endif()
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" nome "${item}")
    if(nome MATCHES "Qt[0-9]*::|libQt[0-9]")
      message(FATAL_ERROR "A core library links Qt: ${caminho} -> ${nome}. "
                          "Reach the operator through src/dialogs' plain interfaces instead.")
    endif()
    if(TARGET ${nome})
      _kel_procura_qt(${nome} "${caminho} -> ${nome}")
    endif()
  endforeach()
endfunction()
