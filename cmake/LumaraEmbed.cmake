# Files built into the program as byte arrays.
#
# lumara_embed_files(TARGET NAMESPACE ARRAY OUTPUT FILE...) writes the source OUTPUT (in the
# build folder) with each FILE's bytes and `const std::span<const std::uint8_t> ARRAY[]` in
# NAMESPACE listing them in the order given, and adds it to TARGET. The code that reads them
# declares `extern const std::span<const std::uint8_t> ARRAY[];` in the same namespace.
# Configure runs again when one of the files changes.
function(lumara_embed_files target namespace array output)
  set(cpp "// Generated at configure time by lumara_embed_files.\n#include <cstdint>\n#include <span>\n\nnamespace ${namespace} {\n")
  set(i 0)
  foreach(f IN LISTS ARGN)
    file(READ "${f}" hex HEX)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${f}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND cpp "const std::uint8_t ${array}_${i}[] = {${bytes}};\n")
    math(EXPR i "${i} + 1")
  endforeach()
  string(APPEND cpp "extern const std::span<const std::uint8_t> ${array}[${i}];\n")
  string(APPEND cpp "const std::span<const std::uint8_t> ${array}[${i}] = {\n")
  math(EXPR last "${i} - 1")
  foreach(k RANGE ${last})
    string(APPEND cpp "    ${array}_${k},\n")
  endforeach()
  string(APPEND cpp "};\n}  // namespace ${namespace}\n")
  file(GENERATE OUTPUT ${output} CONTENT "${cpp}")
  target_sources(${target} PRIVATE ${output})
endfunction()
