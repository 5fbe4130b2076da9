# Every folder of sources is one static library, Sonvara::<name>, and its
# headers are included by their path from the top of the sources, as in
# #include "midi/MidiOutDevice.h". A library offers an include folder that
# holds nothing but a link to its own source folder, so a header is found
# only by targets that link its library: reaching into a library that is not
# a dependency fails to compile instead of going unnoticed.
function(sonvara_library name)
  add_library(sonvara_${name} STATIC ${ARGN})
  add_library(Sonvara::${name} ALIAS sonvara_${name})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(include_root ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(link_parent ${include_root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${folder} SYMBOLIC)
  target_include_directories(sonvara_${name} PUBLIC ${include_root})
endfunction()
