# What a desktop installation needs besides the executables (which app/ and sim/ install): the
# menu entry, the icon theme's files, the AppStream metainfo, the man pages, the udev rule for USB
# access and the licence; then the Debian package of all of it (cpack -G DEB).
# Included at the end of the root CMakeLists.txt, so every target exists.
include(GNUInstallDirs)

# Names the desktop entry, the icon and the metainfo alike; desktops find one by the other.
set(SERVOKIT_APP_ID "de.tarvelin.Wrt84Servokit")
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_packaging_out ${PROJECT_BINARY_DIR}/packaging)

install(FILES ${_packaging}/${SERVOKIT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_packaging}/${SERVOKIT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Relative to the prefix: Debian 12's udev reads /usr/lib/udev/rules.d and /usr/local/lib/udev/rules.d.
install(FILES ${_packaging}/70-wrt84-servokit.rules DESTINATION lib/udev/rules.d)
install(FILES ${_packaging}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The exporter's service (a user of its own, its database under /var/lib) and what a monitoring
# set-up takes from us: an example Prometheus configuration, alert rules, a Grafana dashboard.
install(FILES ${_packaging}/systemd/wrt84-servokit-exporter.service DESTINATION lib/systemd/system)
install(FILES ${_packaging}/monitoring/prometheus.yml ${_packaging}/monitoring/wrt84-alerts.yml
              ${_packaging}/monitoring/wrt84-fleet-dashboard.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/wrt84-servokit/monitoring)

# The icon: the window's own SVG, and PNGs for the sizes menus and docks ask for, drawn at build
# time by Qt's SVG renderer so that no other tool is needed.
set(_icon_svg ${PROJECT_SOURCE_DIR}/resources/images/favicon.svg)
install(FILES ${_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${SERVOKIT_APP_ID}.svg)
add_executable(servokit-render-icon ${_packaging}/RenderIcon.cpp)
target_link_libraries(servokit-render-icon PRIVATE Qt6::Svg Qt6::Gui)
set(_icon_pngs)
foreach(_size 16 32 48 64 128 256)
  set(_png ${_packaging_out}/icons/${_size}x${_size}/${SERVOKIT_APP_ID}.png)
  add_custom_command(OUTPUT ${_png}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${_packaging_out}/icons/${_size}x${_size}
                     COMMAND servokit-render-icon ${_icon_svg} ${_size} ${_png}
                     DEPENDS servokit-render-icon ${_icon_svg} VERBATIM)
  list(APPEND _icon_pngs ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()

# Man pages and the package's change log, compressed as Debian ships them (-n: no time stamp, so
# rebuilds are identical).
find_program(SERVOKIT_GZIP gzip)
set(_gzipped)
function(servokit_install_gzipped source name destination)
  if(SERVOKIT_GZIP)
    set(_copy ${_packaging_out}/gzip/${name})
    add_custom_command(OUTPUT ${_copy}.gz
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${_copy}
                       COMMAND ${SERVOKIT_GZIP} -9nf ${_copy}
                       DEPENDS ${source} VERBATIM)
    install(FILES ${_copy}.gz DESTINATION ${destination})
    set(_gzipped ${_gzipped} ${_copy}.gz PARENT_SCOPE)
  else()
    install(FILES ${source} DESTINATION ${destination} RENAME ${name})
  endif()
endfunction()
file(GLOB _man_pages CONFIGURE_DEPENDS ${_packaging}/man/*.1)
foreach(_page ${_man_pages})
  get_filename_component(_name ${_page} NAME)
  servokit_install_gzipped(${_page} ${_name} ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
servokit_install_gzipped(${_packaging}/debian/changelog changelog.Debian ${CMAKE_INSTALL_DOCDIR})

add_custom_target(servokit_desktop_files ALL DEPENDS ${_icon_pngs} ${_gzipped})

# Every target of the tree, as built for installation:
# - Qt's project setup gives every program the run path $ORIGIN:$ORIGIN/../lib. The project
#   installs no shared libraries, and a run path in /usr/bin would let a stray library there take
#   the place of a system one, so the installed programs carry none.
# - Debian's hardening: the checked variants of the C library's buffer functions (level 3, so that
#   sizes known only at run time are checked too), a stack guard, and relocations made read-only
#   and bound at start, in every program and the libraries they are built from. Debug builds (the
#   sanitizer builds among them) leave out the checks, which need the optimiser.
function(servokit_install_settings dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target ${_targets})
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "EXECUTABLE")
      set_property(TARGET ${_target} PROPERTY INSTALL_RPATH "")
    endif()
    if(_type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      set_property(TARGET ${_target} APPEND PROPERTY COMPILE_OPTIONS
        "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>" -fstack-protector-strong)
    endif()
    if(_type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      set_property(TARGET ${_target} APPEND PROPERTY LINK_OPTIONS "LINKER:-z,relro" "LINKER:-z,now")
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_subdir ${_subdirs})
    servokit_install_settings(${_subdir})
  endforeach()
endfunction()
servokit_install_settings(${PROJECT_SOURCE_DIR})

# The Debian package. Its version is the project's; the maker's settings name the maintainer.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wrt84-servokit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${SERVOKIT_MAKER_NAME}")
set(CPACK_PACKAGE_CONTACT "${SERVOKIT_MAKER_NAME} <${SERVOKIT_MAKER_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${SERVOKIT_MAKER_WEB}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool for Tarvelin wRT84 inkjet printers")
# One line each as written: CPack indents them for the control file; an empty line is a new paragraph.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "wRT84 Servokit connects a technician to one printer of the Tarvelin wRT84"
  "family over USB or the local network. It shows the printer's state, supplies"
  "and identity, reads and writes its margins and media settings, runs its"
  "alignment, cleaning and test pages, finds the family's printers on the"
  "network and changes a printer's address."
  ""
  "The package also holds wrt84-servokit-cli, the same service tasks from a"
  "terminal or a script (status, margins, settings, routines, discovery, the"
  "address change, print jobs) with plain or JSON output; wrt84-virtual-printer,"
  "a printer of the family played on the network for training and for trying the"
  "tool without hardware; and a udev rule that gives the user at the seat access"
  "to the family's USB printers.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# The Debian revision is the change log's, whose newest entry is also the one this version adds.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_packaging}/debian/changelog)
file(STRINGS ${_packaging}/debian/changelog _newest_entry LIMIT_COUNT 1)
if(NOT _newest_entry MATCHES "^wrt84-servokit \\(([^ ()]+)-([0-9]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: the first line is not \"wrt84-servokit (VERSION-REVISION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(WARNING "packaging/debian/changelog names version ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}: "
                  "add an entry (and a <release> to the metainfo)")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins and SQL drivers at run time, so shlibdeps cannot see them: without
# one no window, without the other no fleet database.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
# Liberation Sans stands in for the fonts the window's layout is measured in; DejaVu falls back.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_packaging}/debian/postinst ${_packaging}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
