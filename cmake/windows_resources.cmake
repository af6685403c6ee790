# Tidewick.exe's icon, version and application manifest, in one resource
# script made from packaging/windows/Tidewick.rc.in with the project's
# version. Included from src/CMakeLists.txt for the tidewick target.
enable_language(RC)

set(TW_WINDOWS_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/Tidewick.ico)
set(TW_WINDOWS_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/Tidewick.manifest)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/Tidewick.rc.in
    ${CMAKE_CURRENT_BINARY_DIR}/Tidewick.rc @ONLY)
# The compiler's dependency scan sees #include lines, not the files the
# script names.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/Tidewick.rc PROPERTIES
    OBJECT_DEPENDS "${TW_WINDOWS_ICON};${TW_WINDOWS_MANIFEST}")
target_sources(tidewick PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/Tidewick.rc)
if(MSVC)
    # The script carries the manifest; the linker would add a second one.
    target_link_options(tidewick PRIVATE /MANIFEST:NO)
endif()
