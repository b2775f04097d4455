# tessel_header_checks(<name> LINK <library>... HEADERS <header>...): an object library <name>
# that compiles one source per header, each including only that header (as spelt in an
# #include), against the libraries' include paths: every header must compile on its own.
function(tessel_header_checks name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK;HEADERS")
  set(sources "")
  foreach(header IN LISTS arg_HEADERS)
    string(MAKE_C_IDENTIFIER "${header}" id)
    set(source "${CMAKE_CURRENT_BINARY_DIR}/header_checks/${id}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "#include \"${header}\"\n")
    list(APPEND sources "${source}")
  endforeach()
  add_library(${name} OBJECT ${sources})
  target_link_libraries(${name} PRIVATE ${arg_LINK})
  tessel_warnings(${name})
endfunction()
