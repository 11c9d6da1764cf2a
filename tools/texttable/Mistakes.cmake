# texttable with the mistakes a person makes: one line naming the file and the reason, no
# output file, and the entry count only once the table is written.
include(${CHECKS})
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/lines.txt "Play\nQuit\n")
file(WRITE ${WORK}/charset.txt "?PlayQuit")
file(MAKE_DIRECTORY ${WORK}/folder)

run_tool(lines_folder COMMAND ${TEXTTABLE} plain ${WORK}/folder ${WORK}/out.raw)
expect_refusal("a folder as the lines" lines_folder "^texttable: cannot read ${WORK}/folder: is a folder")
expect_absent(${WORK} out.raw)

run_tool(charset_folder COMMAND ${TEXTTABLE} indexed ${WORK}/folder ${WORK}/lines.txt ${WORK}/out.raw)
expect_refusal("a folder as the charset" charset_folder "^texttable: cannot read ${WORK}/folder: is a folder")
expect_absent(${WORK} out.raw)

run_tool(missing COMMAND ${TEXTTABLE} symbols ${WORK}/missing.txt ${WORK}/out.raw)
expect_refusal("a missing charset" missing "^texttable: cannot read ${WORK}/missing.txt: No such file")

run_tool(into_folder COMMAND ${TEXTTABLE} plain ${WORK}/lines.txt ${WORK}/folder)
expect_refusal("a folder as the output" into_folder "^texttable: cannot write ${WORK}/folder: it is a folder")

# Nothing says "2 entries" when the table could not be written.
run_tool(no_folder COMMAND ${TEXTTABLE} plain ${WORK}/lines.txt ${WORK}/nowhere/out.raw)
expect_refusal("an output in a missing folder" no_folder "^texttable: cannot write ${WORK}/nowhere/out.raw: No such file")

run_tool(written UMASK 022 COMMAND ${TEXTTABLE} indexed ${WORK}/charset.txt ${WORK}/lines.txt ${WORK}/out.raw)
if(NOT written_rc EQUAL 0 OR NOT written_out STREQUAL "${WORK}/out.raw: 2 entries\n")
  message(FATAL_ERROR "texttable indexed (exit ${written_rc}):\n${written_out}\n${written_err}")
endif()
expect_mode(${WORK}/out.raw 644)
expect_absent(${WORK})

expect_usage_rules(${TEXTTABLE} plain only-one-file)
