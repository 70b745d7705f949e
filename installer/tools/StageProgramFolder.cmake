# Copies the program folder's shipped parts into a staging folder and packs it (cmake -P).
#   -DPROGRAM_DIR=<build/bin> -DSTAGE=<folder> -DARCHIVE=<file> -DPROGRAMS=<a;b;…>
#   -DDATA=<Theme;Customize> -DUNINSTALLER=<script> -DSTRIP=<strip or empty>
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
foreach(program IN LISTS PROGRAMS)
  file(COPY ${PROGRAM_DIR}/${program} DESTINATION ${STAGE})
  if(STRIP)
    execute_process(COMMAND ${STRIP} --strip-debug ${STAGE}/${program} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "cannot strip ${program}")
    endif()
  endif()
endforeach()
foreach(folder IN LISTS DATA)
  if(EXISTS ${PROGRAM_DIR}/${folder})
    file(COPY ${PROGRAM_DIR}/${folder} DESTINATION ${STAGE})
  endif()
endforeach()
file(COPY_FILE ${UNINSTALLER} "${STAGE}/卸载星澜浏览器")
file(CHMOD "${STAGE}/卸载星澜浏览器" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
execute_process(COMMAND tar -czf ${ARCHIVE}.part --owner=0 --group=0 --sort=name -C ${STAGE} .
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot pack ${ARCHIVE}")
endif()
file(RENAME ${ARCHIVE}.part ${ARCHIVE})
