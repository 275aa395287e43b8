# SPDX-License-Identifier: GPL-3.0-or-later
# Installing a program of the project as a desktop application: the program in bin/, its menu entry, its
# AppStream data, the project's icon under the program's id in the theme's sizes, and its manual page when
# it has one. The top CMakeLists.txt calls it for VELTBelbin and, when the target exists, for VELTJournal,
# after the folders of the programs and before tests/; a folder that makes a program does not call it
# itself.
#
#   belbin_install_program(<target>
#       ID <reverse-DNS id>      names the menu entry, the AppStream file and the icon (${BELBIN_APP_ID_PREFIX}.<target>)
#       DESKTOP_ENTRY <file.in>  the menu entry
#       METAINFO <file.in>       the AppStream data
#       [MAN_PAGE <file.in>])    the manual page, section 1; installed gzipped
#
# The files are configured with @BELBIN_PROGRAM@ (the program's file name), @BELBIN_APP_ID@, @PROJECT_VERSION@
# and @BELBIN_SOUND_MODULE@ (where the sound module goes, relative to the installation's prefix).

set(BELBIN_ICON_DIR ${PROJECT_SOURCE_DIR}/resources/icons)
set(BELBIN_ICON_SIZES 16 22 24 32 48 64 128 256)

# gzip -9n, as Debian wants installed manual pages and changelogs: smallest, and without a time stamp that
# would make every build differ.
function(belbin_gzip input output)
    find_program(BELBIN_GZIP gzip REQUIRED)
    add_custom_command(OUTPUT ${output}
        COMMAND ${BELBIN_GZIP} -9 -n -c ${input} > ${output}
        DEPENDS ${input}
        VERBATIM)
endfunction()

function(belbin_install_program target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "ID;DESKTOP_ENTRY;METAINFO;MAN_PAGE" "")
    if(NOT arg_ID OR NOT arg_DESKTOP_ENTRY OR NOT arg_METAINFO)
        message(FATAL_ERROR "belbin_install_program(${target}) needs ID, DESKTOP_ENTRY and METAINFO")
    endif()
    get_target_property(BELBIN_PROGRAM ${target} OUTPUT_NAME)
    if(NOT BELBIN_PROGRAM)
        set(BELBIN_PROGRAM ${target})
    endif()
    set(BELBIN_APP_ID ${arg_ID})
    set(BELBIN_SOUND_MODULE ${BELBIN_INSTALL_MODULEDIR}/${CMAKE_SHARED_MODULE_PREFIX}belbin_sound${CMAKE_SHARED_MODULE_SUFFIX})
    set(out ${PROJECT_BINARY_DIR}/install/${target})

    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

    configure_file(${arg_DESKTOP_ENTRY} ${out}/${arg_ID}.desktop @ONLY)
    install(FILES ${out}/${arg_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)

    configure_file(${arg_METAINFO} ${out}/${arg_ID}.metainfo.xml @ONLY)
    install(FILES ${out}/${arg_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

    set(icons ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
    foreach(size IN LISTS BELBIN_ICON_SIZES)
        install(FILES ${BELBIN_ICON_DIR}/hicolor/${size}x${size}/VELTBelbin.png
            DESTINATION ${icons}/${size}x${size}/apps RENAME ${arg_ID}.png)
    endforeach()
    install(FILES ${BELBIN_ICON_DIR}/VELTBelbin.svg DESTINATION ${icons}/scalable/apps RENAME ${arg_ID}.svg)

    set(man_page "")
    if(arg_MAN_PAGE)
        set(man_page ${BELBIN_PROGRAM}.1.gz)
        configure_file(${arg_MAN_PAGE} ${out}/${BELBIN_PROGRAM}.1 @ONLY)
        belbin_gzip(${out}/${BELBIN_PROGRAM}.1 ${out}/${man_page})
        add_custom_target(${target}_man_page ALL DEPENDS ${out}/${man_page})
        install(FILES ${out}/${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()

    # What the installation test looks for: program:id:manual page.
    set_property(GLOBAL APPEND PROPERTY BELBIN_INSTALLED_PROGRAMS "${BELBIN_PROGRAM}:${arg_ID}:${man_page}")
endfunction()

# The web server is no desktop application: the program, its system service and the page it serves, whose folder
# the service names. The page goes there with the WebAssembly build (cmake --preset wasm) beside it when that build
# is there at install time; without it the server would serve a page that cannot start, so none is installed.
set(BELBIN_WEB_PAGE_DIR ${CMAKE_INSTALL_DATADIR}/veltweb/page)

function(belbin_install_web_server)
    install(TARGETS VELTWeb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The service names the program and the page by the prefix of the installation (a package's /usr), which
    # need not be the one configured, so it is made when installing.
    set(unit ${PROJECT_BINARY_DIR}/install/veltweb.service)
    install(CODE "
        set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        set(BELBIN_WEB_PAGE_FULL_DIR \"\${CMAKE_INSTALL_PREFIX}/${BELBIN_WEB_PAGE_DIR}\")
        configure_file(\"${PROJECT_SOURCE_DIR}/resources/install/veltweb.service.in\" \"${unit}\" @ONLY)
        file(INSTALL \"${unit}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")")
    file(GLOB page_files ${PROJECT_SOURCE_DIR}/web/page/*)
    list(APPEND page_files ${BELBIN_WASM_OUTPUT}/belbin.js ${BELBIN_WASM_OUTPUT}/belbin.wasm)
    install(CODE "
        if(EXISTS \"${BELBIN_WASM_OUTPUT}/belbin.wasm\")
            file(INSTALL ${page_files}
                 DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${BELBIN_WEB_PAGE_DIR}\")
        else()
            message(WARNING \"VELTWeb's page is not installed: no WebAssembly build in ${BELBIN_WASM_OUTPUT}\")
        endif()")
endfunction()
