# Writes the offline worker for the site folder: its version is a hash over the name
# and the bytes of every other file there, so any changed file makes a new version.
#
#     cmake -DSITE=DIR -DTEMPLATE=FILE [-DRELEASE=1.1.0] -P site_version.cmake
#
# The release's number leads the version, so a cache's name says which duvo it holds.
get_filename_component(SITE ${SITE} ABSOLUTE)
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files offline_worker.js)
list(SORT files)
set(listing "")
set(quoted "")
foreach(name IN LISTS files)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND listing "${name} ${digest}\n")
  string(APPEND quoted "\n  ['${name}', '${digest}'],")
  # The folder's own address is its index.html.
  if(name STREQUAL "index.html")
    string(APPEND quoted "\n  ['./', '${digest}'],")
  endif()
endforeach()
string(SHA256 whole "${listing}")
string(SUBSTRING ${whole} 0 16 DUVO_SITE_VERSION)
if(RELEASE)
  set(DUVO_SITE_VERSION "${RELEASE}-${DUVO_SITE_VERSION}")
endif()
set(DUVO_SITE_FILES ${quoted})
# configure_file leaves the worker untouched when nothing changed.
configure_file(${TEMPLATE} ${SITE}/offline_worker.js @ONLY)
