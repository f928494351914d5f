# What `cmake --install` puts into its prefix, and the Debian package made from the same files.
include(GNUInstallDirs)

set(KESTRUNE_APP_ID org.quillmoor.Kestrune)

add_executable(rendericon ${CMAKE_SOURCE_DIR}/tools/rendericon.cpp)
target_link_libraries(rendericon PRIVATE Qt6::Gui)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/icons/256x256/apps/${KESTRUNE_APP_ID}.png
    COMMAND rendericon ${CMAKE_SOURCE_DIR}/resources/kestrune.svg ${CMAKE_BINARY_DIR}/icons
            ${KESTRUNE_APP_ID}
    DEPENDS rendericon ${CMAKE_SOURCE_DIR}/resources/kestrune.svg
    COMMENT "Rendering the program icon")
add_custom_target(kestrune_icons ALL
                  DEPENDS ${CMAKE_BINARY_DIR}/icons/256x256/apps/${KESTRUNE_APP_ID}.png)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/manual/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrune/manual)
install(FILES ${CMAKE_SOURCE_DIR}/resources/kestrune.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${KESTRUNE_APP_ID}.svg)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${KESTRUNE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${KESTRUNE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kestrune-playlist.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
# The manual page and the changelog go compressed, as Debian wants them: gzip -n, no time stamp.
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
foreach(pair "kestrune.1|kestrune.1.gz" "changelog|changelog.gz")
    string(REPLACE "|" ";" pair ${pair})
    list(GET pair 0 source)
    list(GET pair 1 compressed)
    add_custom_command(OUTPUT ${packaging_out}/${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}
        COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/packaging/${source}
                ${packaging_out}/${compressed}
        DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${source}
        COMMENT "Compressing ${source}"
        VERBATIM)
    list(APPEND packaging_outputs ${packaging_out}/${compressed})
endforeach()
add_custom_target(kestrune_packaging ALL DEPENDS ${packaging_outputs})
install(FILES ${packaging_out}/kestrune.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_out}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrune)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrune)
set(CPACK_PACKAGE_VENDOR Quillmoor)
set(CPACK_PACKAGE_CONTACT "Kestrune developers <kestrune@quillmoor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "movie player for a television fed by a scan converter")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrune plays movies for a television that shows a fixed region of\n"
    "the desktop through a scan converter. It covers that region with a\n"
    "borderless black stage that stays on top and plays AVI, QuickTime and\n"
    "MPEG movies in it, magnified by the largest whole factor that fits or\n"
    "at a stored placement, cued by key before and after play. Playlists of\n"
    "movies and timed black blanks are kept in KSX files, and a level meter\n"
    "shows the output level and sets the volumes. The interface is in\n"
    "Japanese.")
# The binaries go stripped; their debug symbols go into a package of their own.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The libraries the binary links come from dpkg-shlibdeps; the plugins it loads at run time are named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, gstreamer1.0-alsa, gstreamer1.0-pulseaudio, fonts-ipafont-gothic")
include(CPack)
