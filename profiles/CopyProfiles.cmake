# Copies the shipped base folder SOURCE into TARGET: a file is copied when it is
# missing there or the shipped one is newer; profile/PreviousSet.MMS, once
# present, belongs to the user and is left alone.
file(GLOB_RECURSE shipped RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(name IN LISTS shipped)
  if(name STREQUAL "CopyProfiles.cmake")
    continue()
  endif()
  set(to ${TARGET}/${name})
  if(name STREQUAL "profile/PreviousSet.MMS" AND EXISTS ${to})
    continue()
  endif()
  if(NOT EXISTS ${to} OR ${SOURCE}/${name} IS_NEWER_THAN ${to})
    get_filename_component(folder ${to} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${SOURCE}/${name} ${to})
  endif()
endforeach()
