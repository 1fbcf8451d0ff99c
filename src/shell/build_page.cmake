# Builds the page into OUT_DIR: installs its npm packages on a fresh clone,
# then runs the page's own build with its output sent to the build tree.
#   cmake -DNPM=... -DUI_DIR=... -DOUT_DIR=... -P build_page.cmake
if(NOT EXISTS "${UI_DIR}/node_modules/.package-lock.json")
  execute_process(COMMAND "${NPM}" ci --no-audit --no-fund --loglevel=error
                  WORKING_DIRECTORY "${UI_DIR}" COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND "${NPM}" run --silent build -- --outDir "${OUT_DIR}" --emptyOutDir
                WORKING_DIRECTORY "${UI_DIR}" COMMAND_ERROR_IS_FATAL ANY)
