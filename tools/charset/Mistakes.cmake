# charset with the mistakes a person makes, and outputs whose paths Windows would read
# differently: every file of a run lands beside its prefix as the system names it, and a run
# that fails writes nothing.
include(${CHECKS})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/folder ${WORK}/deep/inner)
string(REPEAT "?" 33 chars)
string(APPEND chars " ABCabc\n")
file(WRITE ${WORK}/chars.txt "${chars}")
file(WRITE ${WORK}/notafont.ttf "not a face at all")

run_tool(font_folder COMMAND ${CHARSET} ${WORK}/folder ${WORK}/chars.txt ${WORK}/f)
expect_refusal("a folder as the font" font_folder "^charset: cannot read ${WORK}/folder: is a folder")
expect_absent(${WORK} f.charset f.0.png)

run_tool(chars_folder COMMAND ${CHARSET} ${FONT} ${WORK}/folder ${WORK}/f)
expect_refusal("a folder as the characters" chars_folder "^charset: cannot read ${WORK}/folder: is a folder")
expect_absent(${WORK} f.charset f.0.png)

run_tool(not_a_face COMMAND ${CHARSET} ${WORK}/notafont.ttf ${WORK}/chars.txt ${WORK}/f)
if(NOT not_a_face_rc EQUAL 1 OR NOT not_a_face_err MATCHES "charset: ${WORK}/notafont.ttf: the file is not a TrueType face")
  message(FATAL_ERROR "a file that is no face (exit ${not_a_face_rc}):\n${not_a_face_err}")
endif()
expect_absent(${WORK} f.charset f.0.png)

# The second page's picture cannot be written: the first page and the .charset go too.
string(REPEAT "x" 300 many)
file(WRITE ${WORK}/two_pages.txt "${chars}${many}")
file(MAKE_DIRECTORY ${WORK}/out/g.1.png)
run_tool(second_page COMMAND ${CHARSET} ${FONT} ${WORK}/two_pages.txt ${WORK}/out/g)
# The repeated "x" is warned about first.
if(NOT second_page_rc EQUAL 1 OR NOT second_page_out STREQUAL ""
   OR NOT second_page_err MATCHES "\ncharset: cannot write ${WORK}/out/g.1.png: it is a folder\n$")
  message(FATAL_ERROR "a page that cannot be written (exit ${second_page_rc}):\n${second_page_out}\n${second_page_err}")
endif()
expect_absent(${WORK}/out g.charset g.0.png)

# Through a link, ".." is the link target's parent for every file of the run.
file(CREATE_LINK ${WORK}/deep/inner ${WORK}/lnk SYMBOLIC)
run_tool(through_link UMASK 027 COMMAND ${CHARSET} ${FONT} ${WORK}/chars.txt ${WORK}/lnk/../y)
if(NOT through_link_rc EQUAL 0)
  message(FATAL_ERROR "charset through a link failed:\n${through_link_err}")
endif()
foreach(name y.charset y.0.png)
  if(NOT EXISTS ${WORK}/deep/${name})
    message(FATAL_ERROR "${name} is not beside the others in ${WORK}/deep")
  endif()
  expect_mode(${WORK}/deep/${name} 640)
endforeach()
expect_absent(${WORK} y.charset y.0.png)

# A backslash is a character of the name, as for any Linux program.
run_tool(backslash COMMAND ${CHARSET} ${FONT} ${WORK}/chars.txt "Out3\\w")
if(NOT backslash_rc EQUAL 0 OR NOT EXISTS "${WORK}/Out3\\w.charset" OR NOT EXISTS "${WORK}/Out3\\w.0.png")
  message(FATAL_ERROR "the outputs of Out3\\w are not together in ${WORK} (exit ${backslash_rc}):\n${backslash_err}")
endif()

# Placeholders at codes 0 to 32, as the usage advises, draw no warning.
if(NOT through_link_err STREQUAL "")
  message(FATAL_ERROR "warnings for a list that follows the advice:\n${through_link_err}")
endif()
string(REPEAT "?" 23 placeholders)
file(WRITE ${WORK}/bad_codes.txt "ABCDEFGHIJ${placeholders}KL?")
run_tool(bad_codes COMMAND ${CHARSET} ${FONT} ${WORK}/bad_codes.txt ${WORK}/h)
if(NOT bad_codes_err MATCHES "U\\+0041 at glyph code 0 is never drawn" OR NOT bad_codes_err MATCHES "U\\+003F is first at glyph code 10")
  message(FATAL_ERROR "no warning for characters at control codes:\n${bad_codes_err}")
endif()

expect_usage_rules(${CHARSET} ${FONT} ${WORK}/chars.txt)
