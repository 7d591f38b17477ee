# Puts the freshly built database into the program folder only when none is there, so a rebuild
# never replaces the user's data.
if(NOT EXISTS "${DEST}")
    get_filename_component(folder "${DEST}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${SRC}" "${DEST}")
endif()
