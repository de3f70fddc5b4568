# What `cmake --install` puts under the prefix, for an embedder who builds against the library
# alone: libquillmarsh.so, the headers of src/ below include/quillmarsh/ (so "#include
# "platform/base/runtime.h"" works there), the resources and the Java half of the bridge below
# share/quillmarsh/, and the CMake package `Quillmarsh` with the target `Quillmarsh::quillmarsh`.
# The sandbox, the host and the tests stay out: they are the desk's, not the phone's.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QM_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmarsh)
set(QM_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/quillmarsh)
set(QM_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/quillmarsh)

install(TARGETS quillmarsh EXPORT QuillmarshTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${QM_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/ DESTINATION ${QM_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h"
  PATTERN "java_sources" EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${QM_INSTALL_DATADIR}/resources
  PATTERN "sandbox" EXCLUDE)
if(QM_BRIDGE_JAR)
  install(FILES ${QM_BRIDGE_JAR} DESTINATION ${QM_INSTALL_DATADIR}/java)
endif()

install(EXPORT QuillmarshTargets NAMESPACE Quillmarsh:: DESTINATION ${QM_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuillmarshConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuillmarshConfig.cmake
  INSTALL_DESTINATION ${QM_INSTALL_CMAKEDIR}
  PATH_VARS QM_INSTALL_INCLUDEDIR QM_INSTALL_DATADIR)
# Before 1.0 a minor version may change the ABI, as the SONAME says.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuillmarshConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuillmarshConfig.cmake
              ${PROJECT_BINARY_DIR}/QuillmarshConfigVersion.cmake
        DESTINATION ${QM_INSTALL_CMAKEDIR})
