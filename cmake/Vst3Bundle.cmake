# tessel_add_vst3_bundle(<target> BUNDLE_NAME <Name> SOURCES <file>...
#                        [RESOURCES <dir>] [OUTPUT_DIR <dir>])
#
# Builds a VST3 module as <OUTPUT_DIR>/<Name>.vst3 (default OUTPUT_DIR: <build>/vst3):
#   Contents/x86_64-linux/<Name>.so     (Windows: Contents/x86_64-win/<Name>.vst3)
#   Contents/Resources/                 (a copy of RESOURCES, if given)
# The module links the SDK stand-ins and the module entry, is built with hidden visibility and
# exports only the entry points. SOURCES may hold a Windows .rc file (version resource).
# Sets <target>_BUNDLE_DIR and <target>_MODULE_FILE in the caller's scope.

if(WIN32)
  enable_language(RC)
endif()

function(tessel_add_vst3_bundle target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BUNDLE_NAME;RESOURCES;OUTPUT_DIR" "SOURCES")
  if(NOT arg_BUNDLE_NAME OR NOT arg_SOURCES)
    message(FATAL_ERROR "tessel_add_vst3_bundle(${target}): BUNDLE_NAME and SOURCES are required")
  endif()
  if(NOT arg_OUTPUT_DIR)
    set(arg_OUTPUT_DIR "${CMAKE_BINARY_DIR}/vst3")
  endif()
  set(bundle "${arg_OUTPUT_DIR}/${arg_BUNDLE_NAME}.vst3")
  if(WIN32)
    set(arch_dir "${bundle}/Contents/x86_64-win")
    set(suffix ".vst3")
  else()
    set(arch_dir "${bundle}/Contents/x86_64-linux")
    set(suffix ".so")
  endif()

  add_library(${target} MODULE ${arg_SOURCES})
  # $<1:...> keeps multi-config generators from adding a configuration folder.
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME "${arg_BUNDLE_NAME}"
    PREFIX ""
    SUFFIX "${suffix}"
    LIBRARY_OUTPUT_DIRECTORY "$<1:${arch_dir}>"
    RUNTIME_OUTPUT_DIRECTORY "$<1:${arch_dir}>"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE vst3sdk_plugin vst3sdk_module_entry)
  tessel_warnings(${target})

  # Only the entry points leave the module; the SDK's symbols stay private to it.
  if(WIN32)
    set(def "${CMAKE_CURRENT_BINARY_DIR}/${target}-exports.def")
    file(CONFIGURE OUTPUT "${def}" CONTENT "EXPORTS\n  GetPluginFactory\n  InitDll\n  ExitDll\n")
    target_sources(${target} PRIVATE "${def}")
  else()
    set(map "${CMAKE_CURRENT_BINARY_DIR}/${target}-exports.map")
    # CONFIGURE writes only when the text changes, so a new configure does not relink the module.
    file(CONFIGURE OUTPUT "${map}"
         CONTENT "{\n  global:\n    GetPluginFactory;\n    ModuleEntry;\n    ModuleExit;\n  local:\n    *;\n};\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")
    if(TESSEL_SANITIZE STREQUAL "")
      # A sanitizer runtime is resolved from the host at load time; otherwise nothing may be.
      target_link_options(${target} PRIVATE "LINKER:--no-undefined")
    endif()
  endif()

  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.stamp")
  set(copy_commands COMMAND "${CMAKE_COMMAND}" -E make_directory "${bundle}/Contents/Resources")
  set(resource_files "")
  if(arg_RESOURCES)
    get_filename_component(resources "${arg_RESOURCES}" ABSOLUTE)
    file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS "${resources}/*")
    list(APPEND copy_commands
         COMMAND "${CMAKE_COMMAND}" -E copy_directory "${resources}" "${bundle}/Contents/Resources")
  endif()
  add_custom_command(OUTPUT "${stamp}"
    ${copy_commands}
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${resource_files}
    COMMENT "Laying out ${arg_BUNDLE_NAME}.vst3/Contents/Resources"
    VERBATIM)
  add_custom_target(${target}_resources DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_resources)

  set(${target}_BUNDLE_DIR "${bundle}" PARENT_SCOPE)
  set(${target}_MODULE_FILE "${arch_dir}/${arg_BUNDLE_NAME}${suffix}" PARENT_SCOPE)
endfunction()
