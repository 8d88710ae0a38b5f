# The module as an SDK a host app links: one shared library that exports the C interface and
# nothing else, the same as one static archive, and the install layout with a CMake package and a
# pkg-config file (docs/host-integration.md, "Linking the module").
#
# Included by the top-level CMakeLists.txt after every folder has been added, so that the static
# archive can gather every library the C interface needs.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The C interface, and the part that installs the OpenGL render backend when the library is loaded.
add_library(orvex_sdk_init STATIC ${PROJECT_SOURCE_DIR}/sdk/orvex_sdk.cpp)
target_link_libraries(orvex_sdk_init PUBLIC orvex_api_render orvex_gl_renderer)
set(ORVEX_SDK_API_TARGETS orvex_api orvex_api_render orvex_sdk_init)
set(ORVEX_SOVERSION ${PROJECT_VERSION_MAJOR})


# --- The shared library -------------------------------------------------------------------------
# Everything of the C interface goes in whole; the export list keeps every other symbol (the engine,
# the module, the libraries linked statically into it) local.
add_library(orvex SHARED ${PROJECT_SOURCE_DIR}/sdk/orvex_shared.c)
set_target_properties(orvex PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${ORVEX_SOVERSION}
  C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LINK_DEPENDS ${PROJECT_SOURCE_DIR}/api/orvex.map)
# The archives of the C interface go in whole (every orvex_* function, called or not); linking the
# targets as well brings in what they need, in dependency order.
set(whole "")
foreach(t IN LISTS ORVEX_SDK_API_TARGETS)
  list(APPEND whole "$<TARGET_FILE:${t}>")
endforeach()
target_link_options(orvex PRIVATE "LINKER:--whole-archive" ${whole} "LINKER:--no-whole-archive")
target_link_libraries(orvex PRIVATE ${ORVEX_SDK_API_TARGETS})
add_dependencies(orvex ${ORVEX_SDK_API_TARGETS})
target_link_options(orvex PRIVATE "LINKER:--version-script=${PROJECT_SOURCE_DIR}/api/orvex.map" "LINKER:--no-undefined")
target_include_directories(orvex INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/api> $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/api>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

# --- The static archive -------------------------------------------------------------------------
# The project's own static libraries that the C interface needs, gathered from the link graph.
function(orvex_collect_static target out)
  set(seen ${${out}})
  if(NOT TARGET ${target} OR target IN_LIST seen)
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  get_target_property(type ${target} TYPE)
  if(imported OR NOT type STREQUAL "STATIC_LIBRARY")
    return()
  endif()
  list(APPEND seen ${target})
  get_target_property(deps ${target} LINK_LIBRARIES)
  if(deps)
    foreach(dep IN LISTS deps)
      orvex_collect_static(${dep} seen)
    endforeach()
  endif()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(ORVEX_SDK_STATIC_PARTS "")
foreach(t IN LISTS ORVEX_SDK_API_TARGETS)
  orvex_collect_static(${t} ORVEX_SDK_STATIC_PARTS)
endforeach()
set(mri "CREATE ${PROJECT_BINARY_DIR}/liborvex.a\n")
foreach(t IN LISTS ORVEX_SDK_STATIC_PARTS)
  string(APPEND mri "ADDLIB $<TARGET_FILE:${t}>\n")
endforeach()
string(APPEND mri "SAVE\nEND\n")
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/orvex_static.mri CONTENT "${mri}")
set(static_files "")
foreach(t IN LISTS ORVEX_SDK_STATIC_PARTS)
  list(APPEND static_files $<TARGET_FILE:${t}>)
endforeach()
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/liborvex.a
  COMMAND ${CMAKE_COMMAND} -E rm -f ${PROJECT_BINARY_DIR}/liborvex.a
  COMMAND ${CMAKE_AR} -M < ${PROJECT_BINARY_DIR}/orvex_static.mri
  DEPENDS ${ORVEX_SDK_STATIC_PARTS} ${static_files} ${PROJECT_BINARY_DIR}/orvex_static.mri
  COMMENT "Gathering the static form of the module (liborvex.a)" VERBATIM)
add_custom_target(orvex_static_archive ALL DEPENDS ${PROJECT_BINARY_DIR}/liborvex.a)

# --- Install ------------------------------------------------------------------------------------
set(ORVEX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrvexAR)
install(TARGETS orvex EXPORT OrvexARTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT sdk NAMELINK_COMPONENT sdk)
install(FILES ${PROJECT_BINARY_DIR}/liborvex.a DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT sdk)
install(FILES ${PROJECT_SOURCE_DIR}/api/orvex.h ${PROJECT_SOURCE_DIR}/api/orvex_render.h
              ${PROJECT_SOURCE_DIR}/api/orvex_device.h ${PROJECT_SOURCE_DIR}/api/orvex_ar.h
              ${PROJECT_BINARY_DIR}/api/orvex_version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvex COMPONENT sdk)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/module/resources/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/orvex/resources COMPONENT sdk)
install(FILES ${PROJECT_SOURCE_DIR}/config/development.json
  DESTINATION ${CMAKE_INSTALL_DATADIR}/orvex/config COMPONENT sdk)
install(EXPORT OrvexARTargets NAMESPACE OrvexAR:: DESTINATION ${ORVEX_CMAKE_DIR} COMPONENT sdk)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OrvexARConfig.cmake.in
  ${PROJECT_BINARY_DIR}/OrvexARConfig.cmake INSTALL_DESTINATION ${ORVEX_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OrvexARConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OrvexARConfig.cmake ${PROJECT_BINARY_DIR}/OrvexARConfigVersion.cmake
  DESTINATION ${ORVEX_CMAKE_DIR} COMPONENT sdk)

# What the static form needs besides itself are exactly the shared libraries the shared form was
# linked against: read them from it when installing, for the CMake package and pkg-config.
install(CODE "
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p \"$<TARGET_FILE:orvex>\" OUTPUT_VARIABLE dynamic)
  string(REGEX MATCHALL \"NEEDED +[^\\n]+\" needed \"\${dynamic}\")
  set(libs \"\")
  foreach(n IN LISTS needed)
    string(REGEX REPLACE \"NEEDED +\" \"\" n \"\${n}\")
    string(STRIP \"\${n}\" n)
    if(NOT n MATCHES \"^(libc|ld-linux.*|libasan|libubsan)\\\\.so\")
      list(APPEND libs \"-l:\${n}\")
    endif()
  endforeach()
  list(JOIN libs \" \" flat)
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  file(WRITE \"\$ENV{DESTDIR}\${prefix}/${ORVEX_CMAKE_DIR}/OrvexARStaticLibs.cmake\"
    \"set(OrvexAR_STATIC_LIBS \${libs})\\n\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${prefix}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
  file(WRITE \"\$ENV{DESTDIR}\${prefix}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/orvex.pc\"
\"prefix=\${prefix}
libdir=\\\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\\\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}
datadir=\\\${prefix}/${CMAKE_INSTALL_DATADIR}/orvex

Name: orvex
Description: Orvex AR, the native AR/3D module a host app embeds (C interface)
Version: ${PROJECT_VERSION}
Cflags: -I\\\${includedir}
Libs: -L\\\${libdir} -lorvex
Libs.private: -Wl,--undefined=orvexsdk_renderer_anchor \${flat}
\")
" COMPONENT sdk)
