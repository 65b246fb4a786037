# Builds the dope card's two fallback fonts into a library as byte arrays.
#
# Included from a CMakeLists.txt it defines marvane_embed_fonts(target),
# which generates builtin_fonts.cpp in the build folder from the Liberation
# Sans Regular and Bold TrueType files (Debian package fonts-liberation) and
# adds it to the target. The same file run with `cmake -P` is the generator:
# it turns one binary file into a C++ array definition.

if(CMAKE_SCRIPT_MODE_FILE)
  # Generator: -DOUTPUT=<cpp> -DREGULAR=<ttf> -DBOLD=<ttf>
  function(marvane_byte_array_text input symbol out_var)
    file(READ "${input}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    # 24 bytes to a line, each written as 0xNN.
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
    string(REPEAT "0x[0-9a-f][0-9a-f]," 24 line_pattern)
    string(REGEX REPLACE "(${line_pattern})" "\\1\n" hex "${hex}")
    set(${out_var}
      "extern const unsigned char ${symbol}[] = {\n${hex}\n};\nextern const std::size_t ${symbol}Size = ${size};\n"
      PARENT_SCOPE)
  endfunction()

  marvane_byte_array_text("${REGULAR}" kLiberationSansRegular regular_text)
  marvane_byte_array_text("${BOLD}" kLiberationSansBold bold_text)
  file(WRITE "${OUTPUT}.tmp"
    "// Generated at build time from the fonts-liberation TrueType files.\n"
    "#include \"app/report/builtin_fonts.hpp\"\n\n"
    "namespace marvane::builtin_fonts {\n\n${regular_text}\n${bold_text}\n}  // namespace marvane::builtin_fonts\n")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
  return()
endif()

set(MARVANE_LIBERATION_FONT_DIR "/usr/share/fonts/truetype/liberation"
  CACHE PATH "Folder holding LiberationSans-Regular.ttf and LiberationSans-Bold.ttf")
set(MARVANE_EMBED_FONTS_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(marvane_embed_fonts target)
  set(regular ${MARVANE_LIBERATION_FONT_DIR}/LiberationSans-Regular.ttf)
  set(bold ${MARVANE_LIBERATION_FONT_DIR}/LiberationSans-Bold.ttf)
  foreach(font ${regular} ${bold})
    if(NOT EXISTS ${font})
      message(FATAL_ERROR "${font} is missing: install the Debian package fonts-liberation "
                          "or set MARVANE_LIBERATION_FONT_DIR")
    endif()
  endforeach()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/builtin_fonts.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DREGULAR=${regular} -DBOLD=${bold}
            -P ${MARVANE_EMBED_FONTS_SCRIPT}
    DEPENDS ${regular} ${bold} ${MARVANE_EMBED_FONTS_SCRIPT}
    COMMENT "Embedding the Liberation Sans fonts"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
