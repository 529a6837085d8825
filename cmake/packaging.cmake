# What a user installs, made with CPack by scripts/package.sh:
#   Windows build: Valdoric-<version>-win64.zip and the NSIS installer
#                  Valdoric-<version>-setup.exe, with valdoric.exe, README, LICENSE;
#   native build:  valdoric-cli_<version>_amd64.deb with its man page.
# Only the programs a user runs are installed; test programs never are.
set(CPACK_PACKAGE_VENDOR "the Valdoric authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SEIR outbreak simulation with interventions")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack-file-names.cmake)

if(WIN32)
  install(TARGETS valdoric RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
  set(CPACK_PACKAGE_NAME "Valdoric")
  set(CPACK_GENERATOR "ZIP;NSIS")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY "Valdoric")
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Valdoric")
  # A 64-bit installer: the program is 64-bit, and so is the Wine it is
  # tested under.
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_PACKAGE_NAME "Valdoric")
  set(CPACK_NSIS_DISPLAY_NAME "Valdoric")
  set(CPACK_NSIS_INSTALLED_ICON_NAME "valdoric.exe")
  set(CPACK_NSIS_MUI_ICON ${CMAKE_CURRENT_SOURCE_DIR}/app/valdoric.ico)
  set(CPACK_NSIS_MUI_UNIICON ${CMAKE_CURRENT_SOURCE_DIR}/app/valdoric.ico)
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  # The Start-menu shortcut: valdoric.exe, named Valdoric.
  set(CPACK_PACKAGE_EXECUTABLES "valdoric;Valdoric")
else()
  install(TARGETS valdoric-cli RUNTIME DESTINATION bin)
  install(FILES README.md DESTINATION share/doc/valdoric-cli)
  install(FILES LICENSE DESTINATION share/doc/valdoric-cli RENAME copyright)
  find_program(HELP2MAN help2man)
  if(HELP2MAN)
    # The man page, made from the program's own --help and --version.
    add_custom_command(
      OUTPUT ${CMAKE_BINARY_DIR}/valdoric-cli.1.gz
      COMMAND ${HELP2MAN} --no-info --section=1
              --name=SEIR\ outbreak\ simulation,\ charts,\ summaries\ and\ sweeps
              --output=${CMAKE_BINARY_DIR}/valdoric-cli.1 $<TARGET_FILE:valdoric-cli>
      COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/valdoric-cli.1
      DEPENDS valdoric-cli
      VERBATIM)
    add_custom_target(valdoric-cli-man ALL DEPENDS ${CMAKE_BINARY_DIR}/valdoric-cli.1.gz)
    install(FILES ${CMAKE_BINARY_DIR}/valdoric-cli.1.gz DESTINATION share/man/man1)
  endif()
  set(CPACK_PACKAGE_NAME "valdoric-cli")
  set(CPACK_GENERATOR "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
  set(CPACK_DEBIAN_PACKAGE_NAME "valdoric-cli")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION "science")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the Valdoric authors <authors@valdoric.invalid>")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "SEIR outbreak simulation from the command line\n The Valdoric engine, entry rules and chart: scripted runs, run data files,\n charts as PNG, SVG or PDF, summary figures and parameter sweeps.")
  # Libraries as dpkg-shlibdeps finds them; the chart's fixed-pitch font is
  # data, which it cannot see.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
endif()
include(CPack)
