cmake_minimum_required(VERSION 3.21)
# Writes the acknowledgements resource: one JSON object whose "entries" are
# the Debian packages of the libraries the app links, each with its version,
# its upstream source (the copyright file's "Source:" field, else the
# package's name) and its copyright file as the licence text, all as part
# "app". Packages that are not installed are left out.
#   cmake -DOUT=<file> -P GenerateAcknowledgements.cmake

set(packages
  "libqt6core6*" "libqt6gui6*" "libqt6widgets6*" "libqt6network6*" "libqt6websockets6*" "libqt6dbus6*"
  "libqt6svg6*" "libqcoro6core*" "libqcoro6network*" "libqcoro6websockets*" "libqt6keychain*" "libssl3*"
  "libcmark-gfm0*" "libcmark-gfm-extensions0*" "libqrencode4*" "libpoppler-qt6-*" "libzxing*" "libicu[0-9]*")

function(json_escape out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(ASCII 12 formfeed)
  string(REPLACE "${formfeed}" "\\f" text "${text}")
  string(ASCII 8 backspace)
  string(REPLACE "${backspace}" "\\b" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(entries "")
set(seen "")
foreach(pattern IN LISTS packages)
  file(GLOB dirs LIST_DIRECTORIES true "/usr/share/doc/${pattern}")
  list(SORT dirs)
  foreach(dir IN LISTS dirs)
    get_filename_component(package "${dir}" NAME)
    if(package MATCHES "-dev$|-doc$" OR package IN_LIST seen OR NOT EXISTS "${dir}/copyright")
      continue()
    endif()
    list(APPEND seen "${package}")
    file(READ "${dir}/copyright" license)
    set(source "${package}")
    if(license MATCHES "(^|\n)Source:[ \t]*([^\n]+)")
      string(STRIP "${CMAKE_MATCH_2}" source)
    endif()
    execute_process(COMMAND dpkg-query -W "-f=\${Version}" "${package}"
      OUTPUT_VARIABLE version ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    json_escape(name "${package}")
    json_escape(version "${version}")
    json_escape(source "${source}")
    json_escape(license "${license}")
    string(APPEND entries "${separator}{\"name\":\"${name}\",\"version\":\"${version}\",\"source\":\"${source}\",\"part\":\"app\",\"licenseText\":\"${license}\"}")
    set(separator ",\n")
  endforeach()
endforeach()

file(WRITE "${OUT}.tmp" "{\"entries\":[\n${entries}\n]}\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
