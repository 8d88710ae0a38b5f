# Run by `cmake --install` (cmake/OrvexSdk.cmake sets the ORVEX_* variables first). Reads the
# shared libraries' NEEDED entries and writes what depends on them, so none of it is kept by hand:
#   lib/cmake/OrvexAR/OrvexARStaticLibs.cmake   what OrvexAR::orvex_static links besides liborvex.a
#   lib/pkgconfig/orvex.pc, orvex-static.pc     the shared and the static form for pkg-config
#   share/orvex/what-to-ship.txt                what an app ships with the module

set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

function(orvex_needed library out)
  execute_process(COMMAND "${ORVEX_OBJDUMP}" -p "${library}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read the dynamic section of ${library}")
  endif()
  string(REGEX MATCHALL "NEEDED +[^\n]+" entries "${dynamic}")
  set(names "")
  foreach(e IN LISTS entries)
    string(REGEX REPLACE "NEEDED +" "" e "${e}")
    string(STRIP "${e}" e)
    list(APPEND names "${e}")
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

orvex_needed("${ORVEX_LIBRARY}" needed)
set(jni_needed "")
if(ORVEX_JNI_LIBRARY)
  orvex_needed("${ORVEX_JNI_LIBRARY}" jni_needed)
endif()

# The C runtime comes with every program; the sanitizer runtimes only with a sanitizer build.
set(runtime_pattern "^(libc|libm|ld-linux.*|libgcc_s|libstdc\\+\\+)\\.so")
set(sanitizer_pattern "^(libasan|libubsan|libtsan|liblsan)\\.so")

# --- The static form's link line ----------------------------------------------------------------
set(libs "")
foreach(n IN LISTS needed)
  if(NOT n MATCHES "^(libc|ld-linux.*)\\.so" AND NOT n MATCHES "${sanitizer_pattern}")
    list(APPEND libs "-l:${n}")
  endif()
endforeach()
list(JOIN libs " " flat)
file(WRITE "${root}/${ORVEX_CMAKE_DIR}/OrvexARStaticLibs.cmake" "set(OrvexAR_STATIC_LIBS ${libs})\n")

# --- pkg-config ---------------------------------------------------------------------------------
set(pc_head "prefix=${CMAKE_INSTALL_PREFIX}
libdir=\${prefix}/${ORVEX_LIBDIR}
includedir=\${prefix}/${ORVEX_INCLUDEDIR}
datadir=\${prefix}/${ORVEX_DATADIR}/orvex
")
file(MAKE_DIRECTORY "${root}/${ORVEX_LIBDIR}/pkgconfig")
# The shared library carries its own dependencies: `--static` changes nothing for this name.
file(WRITE "${root}/${ORVEX_LIBDIR}/pkgconfig/orvex.pc" "${pc_head}
Name: orvex
Description: Orvex AR, the native AR/3D module a host app embeds (C interface, shared library)
Version: ${ORVEX_VERSION}
Cflags: -I\${includedir}
Libs: -L\${libdir} -lorvex
")
# The static form names its archive, so it is linked whether or not the shared library is there,
# keeps the part that installs the OpenGL renderer (as the shared library does when loaded), and
# lists what the archive needs in Libs (it always needs it, with or without --static).
file(WRITE "${root}/${ORVEX_LIBDIR}/pkgconfig/orvex-static.pc" "${pc_head}
Name: orvex-static
Description: Orvex AR, the native AR/3D module a host app embeds (C interface, static archive)
Version: ${ORVEX_VERSION}
Cflags: -I\${includedir}
Libs: -Wl,--undefined=orvexsdk_renderer_anchor -L\${libdir} -l:liborvex.a ${flat}
")

# --- What to ship -------------------------------------------------------------------------------
# The Debian package of each library, when this machine's package database can tell.
set(packages "")
if(NOT ORVEX_CROSSCOMPILING)
  find_program(dpkg_query dpkg-query)
  if(dpkg_query)
    # In the machine's own multiarch folder: other architectures' and cross toolchains' copies of
    # a library carry the same name.
    set(dir "*")
    if(ORVEX_LIBRARY_ARCHITECTURE)
      set(dir "*/${ORVEX_LIBRARY_ARCHITECTURE}")
    endif()
    set(patterns "")
    foreach(n IN LISTS needed jni_needed)
      list(APPEND patterns "${dir}/${n}")
    endforeach()
    list(REMOVE_DUPLICATES patterns)
    execute_process(COMMAND "${dpkg_query}" -S ${patterns} OUTPUT_VARIABLE packages ERROR_QUIET)
  endif()
endif()

# dpkg-query -S lines read "PACKAGE[:ARCH][, ...]: /path/to/libfoo.so.N".
string(REPLACE "\n" ";" package_lines "${packages}")
function(orvex_package_of soname out)
  set(${out} "" PARENT_SCOPE)
  foreach(line IN LISTS package_lines)
    string(FIND "${line}" ": /" at)
    if(at LESS 0)
      continue()
    endif()
    math(EXPR path_at "${at} + 2")
    string(SUBSTRING "${line}" ${path_at} -1 path)
    get_filename_component(file "${path}" NAME)
    if(file STREQUAL soname)
      string(REGEX REPLACE "[:,].*" "" package "${line}")
      set(${out} "${package}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

function(orvex_ship_lines names out)
  set(text "")
  foreach(n IN LISTS names)
    orvex_package_of("${n}" package)
    set(notes "")
    if(n MATCHES "${runtime_pattern}")
      list(APPEND notes "the C/C++ runtime")
    elseif(n MATCHES "${sanitizer_pattern}")
      list(APPEND notes "sanitizer build only")
    endif()
    if(package)
      list(APPEND notes "Debian package ${package}")
    endif()
    list(JOIN notes "; " notes)
    if(notes)
      string(APPEND text "  ${n}  (${notes})\n")
    else()
      string(APPEND text "  ${n}\n")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

orvex_ship_lines("${needed}" needed_lines)
set(ship "What an app ships with the Orvex AR module ${ORVEX_VERSION}
(written by cmake --install from the NEEDED entries of the libraries installed beside this file)

Always:
  the app resources: ${ORVEX_DATADIR}/orvex/resources (pass the folder as OrvexSettings.resourceDir)
  a deployment settings file (${ORVEX_DATADIR}/orvex/config/development.json matches the development gateway)
  a CJK font that fontconfig finds

With the shared library: ${ORVEX_LIBDIR}/liborvex.so.0 in the app's library folder, and the
shared libraries it needs at run time:
${needed_lines}
With the static archive (liborvex.a): no liborvex.so.0, but the same libraries, which the app
itself then needs (they are on the link line of OrvexAR::orvex_static and orvex-static.pc).
")
if(ORVEX_JNI_LIBRARY)
  orvex_ship_lines("${jni_needed}" jni_lines)
  string(APPEND ship "
For a Java or Kotlin host: ${ORVEX_DATADIR}/orvex/java/orvex.jar in the app, and
${ORVEX_LIBDIR}/liborvex_jni.so beside liborvex.so.0 (it finds it there); it needs:
${jni_lines}")
endif()
file(WRITE "${root}/${ORVEX_DATADIR}/orvex/what-to-ship.txt" "${ship}")
