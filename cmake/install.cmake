# Install rules, the CMake package and pkg-config files, and Debian packages.
#
# Layout under the prefix (GNU directories):
#   bin/brisela, bin/voxdb, bin/train-durations      the tools
#   LIBEXECDIR/brisela/vorbisref                      the writer's Vorbis helper process
#   LIBDIR/brisela/voice_es_brisela.so                the plug-in
#   share/brisela/voices/vox_es_brisela/...           the default voice database
#   include/brisela/voice_plugin.h, version.h         the contract header
#   LIBDIR/cmake/Brisela/                             find_package(Brisela)
#   LIBDIR/pkgconfig/brisela.pc                       pkg-config brisela
#   share/man/man1/brisela.1                          the manual page
#
# Components: runtime (plug-in, default voice), dev (headers, package files),
# tools (commands, manual page). `cpack -G DEB` makes one package of each.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BRISELA_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/brisela)
set(BRISELA_VOICE_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/brisela/voices)
set(BRISELA_HELPER_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/brisela)
set(BRISELA_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Brisela)
set(BRISELA_PKGCONFIG_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Installed tools find the plug-in, the default voice and their helper by
# these paths relative to their own directory (bin/); in a build tree they are
# all beside the executable, which is tried first.
file(RELATIVE_PATH plugin_from_bin /${CMAKE_INSTALL_BINDIR} /${BRISELA_PLUGIN_INSTALL_DIR})
file(RELATIVE_PATH voices_from_bin /${CMAKE_INSTALL_BINDIR} /${BRISELA_VOICE_INSTALL_DIR})
file(RELATIVE_PATH helper_from_bin /${CMAKE_INSTALL_BINDIR} /${BRISELA_HELPER_INSTALL_DIR})
foreach(t brisela brisela_voxdb_writer)
  target_compile_definitions(${t} PRIVATE
    BRISELA_INSTALLED_PLUGIN_DIR="${plugin_from_bin}"
    BRISELA_INSTALLED_VOICE_DIR="${voices_from_bin}"
    BRISELA_INSTALLED_HELPER_DIR="${helper_from_bin}")
endforeach()

install(TARGETS voice_es_brisela LIBRARY DESTINATION ${BRISELA_PLUGIN_INSTALL_DIR} COMPONENT runtime
        RUNTIME DESTINATION ${BRISELA_PLUGIN_INSTALL_DIR} COMPONENT runtime)
install(DIRECTORY ${CMAKE_BINARY_DIR}/voices/ DESTINATION ${BRISELA_VOICE_INSTALL_DIR} COMPONENT runtime
        PATTERN "*.stamp" EXCLUDE)

install(FILES ${CMAKE_SOURCE_DIR}/include/brisela/voice_plugin.h ${CMAKE_BINARY_DIR}/generated/brisela/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/brisela COMPONENT dev)

set(tool_targets brisela voxdb)
if(TARGET train-durations)
  list(APPEND tool_targets train-durations)
endif()
install(TARGETS ${tool_targets} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
if(TARGET vorbisref)
  install(TARGETS vorbisref RUNTIME DESTINATION ${BRISELA_HELPER_INSTALL_DIR} COMPONENT tools)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/NOTICE ${CMAKE_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)

# The manual page, from the same text as `brisela --help` (help2man runs the
# built command, so a cross build leaves it out).
find_program(HELP2MAN help2man)
if(HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  set(man_page ${CMAKE_BINARY_DIR}/man/brisela.1)
  add_custom_command(OUTPUT ${man_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${HELP2MAN} --no-info --section=1 --name "Castilian Spanish voice plug-in: the command-line host"
            --output=${man_page} $<TARGET_FILE:brisela>
    DEPENDS brisela
    COMMENT "Writing the brisela manual page")
  add_custom_target(man_page ALL DEPENDS ${man_page})
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
endif()

# The plug-in's file name as the build makes it.
get_target_property(plugin_suffix voice_es_brisela SUFFIX)
if(NOT plugin_suffix)
  set(plugin_suffix ${CMAKE_SHARED_MODULE_SUFFIX})
endif()
set(BRISELA_PLUGIN_FILE voice_es_brisela${plugin_suffix})

# find_package(Brisela): Brisela::headers (the contract header) and
# Brisela::plugin (the plug-in module, for $<TARGET_FILE:Brisela::plugin>),
# with BRISELA_PLUGIN and BRISELA_VOICE_DIR as paths.
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/BriselaConfig.cmake.in
  ${CMAKE_BINARY_DIR}/generated/BriselaConfig.cmake
  INSTALL_DESTINATION ${BRISELA_CMAKE_INSTALL_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR BRISELA_PLUGIN_INSTALL_DIR BRISELA_VOICE_INSTALL_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/generated/BriselaConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/generated/BriselaConfig.cmake ${CMAKE_BINARY_DIR}/generated/BriselaConfigVersion.cmake
        DESTINATION ${BRISELA_CMAKE_INSTALL_DIR} COMPONENT dev)

# pkg-config: relocatable through ${pcfiledir}.
file(RELATIVE_PATH prefix_from_pc /${BRISELA_PKGCONFIG_INSTALL_DIR} /)
string(REGEX REPLACE "/$" "" prefix_from_pc "${prefix_from_pc}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/brisela.pc.in ${CMAKE_BINARY_DIR}/generated/brisela.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/brisela.pc DESTINATION ${BRISELA_PKGCONFIG_INSTALL_DIR} COMPONENT dev)

# Debian packages of the 64-bit Linux build.
if(NOT WIN32)
  set(CPACK_PACKAGE_NAME brisela)
  set(CPACK_PACKAGE_VENDOR "The Brisela developers")
  set(CPACK_PACKAGE_CONTACT "The Brisela developers <brisela@localhost>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Castilian Spanish text-to-speech voice plug-in (voice Brisela)")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_COMPONENTS_ALL runtime dev tools)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME brisela-voice)
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME brisela-dev)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME brisela-tools)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "brisela-voice (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "brisela-voice (= ${PROJECT_VERSION})")
  set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "The plug-in voice_es_brisela and its default voice database")
  set(CPACK_COMPONENT_DEV_DESCRIPTION "The C/C++ header of the plug-in's contract, CMake and pkg-config files")
  set(CPACK_COMPONENT_TOOLS_DESCRIPTION "brisela, the command-line host, and the voice database tools")
  include(CPack)
endif()
