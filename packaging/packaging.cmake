# Installation into the Debian layout and the .deb made from it (scripts/package builds the targets
# named here and runs cpack). tavo-cli finds tavo-pictures beside its own resolved path, so both live
# in /usr/libexec/tavo and /usr/bin/tavo-cli is a link to it: the helper stays out of the PATH.
include(GNUInstallDirs)
# cpack installs what scripts/package built, not the whole tree with the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(tavo_libexec ${CMAKE_INSTALL_LIBEXECDIR}/tavo)
set(tavo_doc ${CMAKE_INSTALL_DATADIR}/doc/tavo)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})

install(TARGETS tavo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tavo-cli tavo-pictures RUNTIME DESTINATION ${tavo_libexec})
file(CREATE_LINK ../${CMAKE_INSTALL_LIBEXECDIR}/tavo/tavo-cli ${packaging_out}/tavo-cli SYMBOLIC)
install(FILES ${packaging_out}/tavo-cli DESTINATION ${CMAKE_INSTALL_BINDIR})

# The icon in each size a desktop asks for, rendered from the one drawing.
find_program(RSVG_CONVERT rsvg-convert)
set(icon_sizes 16 32 48 64 128 256)
set(package_files)
foreach(size ${icon_sizes})
  set(png ${packaging_out}/icons/${size}x${size}/tavo.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${CMAKE_SOURCE_DIR}/packaging/tavo.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/tavo.svg VERBATIM)
  list(APPEND package_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tavo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian keeps man pages and the changelog compressed, without a time stamp.
foreach(page tavo.1 tavo-cli.1)
  add_custom_command(OUTPUT ${packaging_out}/${page}.gz
    COMMAND sh -c "gzip -9n -c '${CMAKE_SOURCE_DIR}/packaging/man/${page}' > '${packaging_out}/${page}.gz'"
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/man/${page} VERBATIM)
  list(APPEND package_files ${packaging_out}/${page}.gz)
  install(FILES ${packaging_out}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_command(OUTPUT ${packaging_out}/changelog.gz
  COMMAND sh -c "gzip -9n -c '${CMAKE_SOURCE_DIR}/packaging/changelog' > '${packaging_out}/changelog.gz'"
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
list(APPEND package_files ${packaging_out}/changelog.gz)
add_custom_target(package_files DEPENDS ${package_files})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/tavo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tavo-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tavo.xml)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${packaging_out}/changelog.gz DESTINATION ${tavo_doc})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${tavo_doc}/examples FILES_MATCHING PATTERN "*.dwk")
# The guides with the pictures the docs target made.
install(DIRECTORY ${CMAKE_BINARY_DIR}/guide/ DESTINATION ${tavo_doc})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "tavo-Entwickler <tavo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator of dynamic systems for teaching control engineering")
set(CPACK_PACKAGE_DESCRIPTION "tavo lets students draw block diagrams of transfer elements (P, PT1, I, D,
dead time, PI, PD, PID, sample-and-hold, two-point controller, band filters,
backlash, converters) on a grid, feed them with signal sources and simulate
the time response. It computes the frequency response between two blocks as a
locus and a Bode diagram, shows |G(s)| as a surface, runs diagrams with
converter blocks in real time and records plots as AutoCAD scripts. The user
interface is German.

tavo-cli checks, simulates and analyses the same diagrams without a window,
with CSV output, for grading exercises and for series of runs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window draws its texts in the metric-compatible Liberation faces; the German Qt texts of the
# file and question boxes come from the translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
