# Run by `cmake --install`: rebuilds the MIME and desktop-entry caches of the data folder the app
# was installed into, so that the desktop recognises .sor files and offers Traceloom for them.
# The tools are optional: without them, or when they fail, the install still succeeds and the
# caches catch up at the desktop's next update.
#   TRACELOOM_DATADIR  the data folder, relative to the install prefix or absolute (set by the
#                      install rule before this script)

# A staged install (DESTDIR, as when building the package) is not the system the caches serve:
# caches built there would be shipped and overwrite the system's own databases, which the
# installed system's triggers rebuild from every package's files.
if(DEFINED ENV{DESTDIR} AND NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "Staged install into $ENV{DESTDIR}: the MIME and desktop caches are left to the system it is for")
  return()
endif()

if(IS_ABSOLUTE "${TRACELOOM_DATADIR}")
  set(data_dir "${TRACELOOM_DATADIR}")
else()
  set(data_dir "${CMAKE_INSTALL_PREFIX}/${TRACELOOM_DATADIR}")
endif()

function(update_cache tool folder what)
  find_program(tool_path ${tool} NO_CACHE)
  if(NOT tool_path)
    message(STATUS "${tool} not found: ${what} at the desktop's next cache update")
    return()
  endif()
  execute_process(COMMAND "${tool_path}" "${folder}" RESULT_VARIABLE status)
  if(status EQUAL 0)
    message(STATUS "Updated ${folder}")
  else()
    message(WARNING "${tool} failed (${status}): ${what} at the desktop's next cache update")
  endif()
endfunction()

update_cache(update-mime-database "${data_dir}/mime" ".sor files are recognised")
update_cache(update-desktop-database "${data_dir}/applications" "Traceloom is offered for .sor files")
