# The setup program: the plain program (build/tools/Veltrana4SetupCore, which carries no
# archive) and Veltrana4Setup in the program folder, the same program with the packed program
# folder appended to it.
veltrana_program(Veltrana4SetupCore
  SOURCES setup/main.cpp
  LIBS veltrana_installer veltrana_resources Qt6::Widgets)
set_target_properties(Veltrana4SetupCore PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# The uninstaller's removal: a walk of the folder through held folder descriptors (no Qt).
veltrana_program(VeltranaUninstall
  SOURCES ${PROJECT_SOURCE_DIR}/installer/remover/RemoverMain.cpp ${PROJECT_SOURCE_DIR}/installer/remover/Remover.cpp
          ${PROJECT_SOURCE_DIR}/installer/remover/Remover.h)

set(setup_programs Veltrana4 VeltranaManager VeltranaDownloader VeltranaScreenshot VeltranaRepairNet VeltranaUninstall)
# The download worker's window for starting it by hand, loaded only then.
set(setup_modules VeltranaDownloaderWindow.so)
set(setup_data Theme Customize)
set(setup_dir ${CMAKE_BINARY_DIR}/setup)
set(setup_archive ${setup_dir}/install.tar.gz)
file(GLOB_RECURSE setup_data_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/data/Theme/* ${PROJECT_SOURCE_DIR}/data/Customize/*)
add_custom_command(OUTPUT ${setup_archive}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM_DIR=${VELTRANA_PROGRAM_DIR} -DSTAGE=${setup_dir}/stage
          -DARCHIVE=${setup_archive} "-DPROGRAMS=${setup_programs};${setup_modules}" "-DDATA=${setup_data}"
          -DUNINSTALLER=${PROJECT_SOURCE_DIR}/installer/uninstall.sh -DSTRIP=${CMAKE_STRIP}
          -P ${PROJECT_SOURCE_DIR}/installer/tools/StageProgramFolder.cmake
  DEPENDS ${setup_programs} VeltranaDownloaderWindow veltrana_shipped_data veltrana_theme_pictures ${setup_data_sources}
          ${PROJECT_SOURCE_DIR}/installer/uninstall.sh ${PROJECT_SOURCE_DIR}/installer/tools/StageProgramFolder.cmake
  COMMENT "Packing the program folder"
  VERBATIM)
add_custom_command(OUTPUT ${VELTRANA_PROGRAM_DIR}/Veltrana4Setup
  COMMAND $<TARGET_FILE:veltrana_payload_packer> $<TARGET_FILE:Veltrana4SetupCore> ${setup_archive}
          ${VELTRANA_PROGRAM_DIR}/Veltrana4Setup
  DEPENDS Veltrana4SetupCore veltrana_payload_packer ${setup_archive}
  COMMENT "Writing Veltrana4Setup"
  VERBATIM)
add_custom_target(Veltrana4Setup ALL DEPENDS ${VELTRANA_PROGRAM_DIR}/Veltrana4Setup)
