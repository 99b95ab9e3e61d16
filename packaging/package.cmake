# `cpack` in the build folder makes the packages from the install rules
# above: a .deb for Debian 12 (installed into /usr; the demo workspace is
# made per player by start-demo) and a .tar.gz of the same tree in one
# top-level folder, which runs from wherever it is unpacked.
set(CPACK_PACKAGE_NAME duskmere-launcher)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_VENDOR "The Duskmere launcher developers")
set(CPACK_PACKAGE_CONTACT "The Duskmere launcher developers <launcher@duskmere.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up, configure and play Duskmere from your own disc")
# Lines kept under 80 characters for the package managers' listings.
set(CPACK_PACKAGE_DESCRIPTION [=[The desktop launcher of the native PC build of Duskmere. From one window
the player installs the game from their own disc image, edits graphics,
audio and control settings, picks GameShark cheats, and plays.
The demo (a stand-in backend and game) starts from the desktop entry.]=])
set(CPACK_GENERATOR DEB TGZ)
# Both stage through DESTDIR, so the desktop entry names the real paths.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/package_per_generator.cmake)
# Both generators run in one cpack process, one after the other: each sets
# everything it needs, the environment included (the install rules run in
# the same process and read it).
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/package_per_generator.cmake [=[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALL_PREFIX /usr)
  unset(ENV{DUSKMERE_RELOCATABLE_ENTRY})
else()
  # One folder, named like the archive, so unpacking never scatters files
  # into the folder it is unpacked in.
  set(CPACK_INSTALL_PREFIX "/${CPACK_PACKAGE_FILE_NAME}")
  # Its desktop entry finds the launcher from its own place.
  set(ENV{DUSKMERE_RELOCATABLE_ENTRY} 1)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX ${CPACK_INSTALL_PREFIX})
]=])

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": that section is for the games themselves, kept in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://duskmere.invalid/launcher")
# Linked libraries come from dpkg-shlibdeps; SDL opens the window system's
# libraries by name at run time, so those are listed here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "usr/${private_libdir}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "python3, libwayland-client0, libwayland-egl1, libwayland-cursor0, libxkbcommon0, libdecor-0-0, libdecor-0-plugin-1-cairo, libx11-6, libxext6, libxrandr2, libxcursor1, libxi6, libxss1, libxfixes3, libegl1, libgl1")
# Browse opens the desktop portal's file dialog, or zenity where there is no
# portal. Fallback fonts for text in other scripts: Thai and Devanagari are in
# fonts-noto-core, colour emoji in fonts-noto-color-emoji (fontconfig itself
# comes with the linked libraries).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "zenity, fonts-dejavu-core, fonts-noto-core, fonts-noto-cjk, fonts-noto-color-emoji")

# What Debian asks of every package: a copyright file and a changelog.
set(doc_dir ${CMAKE_CURRENT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${doc_dir})
configure_file(copyright ${doc_dir}/copyright COPYONLY)
add_custom_command(OUTPUT ${doc_dir}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/changelog > ${doc_dir}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/changelog
  VERBATIM)
add_custom_target(duskmere_package_docs ALL DEPENDS ${doc_dir}/changelog.gz)
install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/duskmere-launcher)

include(CPack)
