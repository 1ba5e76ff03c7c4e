# The Debian package (scripts/package): what `cmake --install` puts in place,
# under /usr, with its dependencies read off the binaries by dpkg-shlibdeps.
# The desktop database and the icon caches are brought up to date by the
# triggers desktop-file-utils and the icon themes register for the folders
# the package fills, so it needs no scripts of its own and leaves nothing
# behind when removed.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "halvery")
set(CPACK_PACKAGE_VENDOR "The Halvery developers")
set(CPACK_PACKAGE_CONTACT "The Halvery developers <hello@halvery.app>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# The Debian revision of HALVERY_DEB_VERSION.
string(REGEX REPLACE ".*-" "" CPACK_DEBIAN_PACKAGE_RELEASE "${HALVERY_DEB_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for coding-agent sessions")
set(CPACK_PACKAGE_DESCRIPTION "Halvery lists the sessions of one or more session servers and works with
each as a chat and as a board, over HTTP and a WebSocket, directly or through
an end-to-end encrypted relay.
.
The session server runs the coding-agent sessions and is not part of this
package: by default Halvery looks for one on this computer and reads
Offline until one answers. Started as halvery --demo, it shows sample
sessions with no server.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://halvery.app")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "devel")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Stripped as Debian strips its binaries: the stall log's frames in the app
# carry its build id and offsets (its symbol table, which names them in a
# build, goes with the rest).
set(CPACK_STRIP_FILES ON)
# Opened at run time, so no binary names them. libcrypto (the relay's
# cipher, the pairing keys) is needed: without it the app ends at start.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libssl3")
# Wayland's platform plugin, the keyring service behind the secrets, the
# daemons that show notifications, and the X11 screen-saver library that
# reads the idle time where the desktop has no idle service.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, gnome-keyring | keepassxc, dbus-user-session, libxss1")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "notification-daemon")
include(CPack)
