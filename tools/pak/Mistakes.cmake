# pak with the mistakes a person makes: each is refused with one line naming the file and the
# reason, and leaves no packer and no temporary behind.
include(${CHECKS})
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/src/a.txt "alpha")
file(WRITE ${WORK}/src/sub/b.txt "beta")
file(WRITE ${WORK}/outside.txt "secret")
file(WRITE ${WORK}/empty.list "# nothing\n")
file(MAKE_DIRECTORY ${WORK}/out)

run_tool(folder COMMAND ${PAK} create ${WORK}/out/x.pak ${WORK}/src sub)
expect_refusal("a folder named as a file" folder "^pak: cannot read ${WORK}/src/sub: is a folder")
expect_absent(${WORK}/out x.pak)

run_tool(missing COMMAND ${PAK} create ${WORK}/out/x.pak ${WORK}/src a.txt nothing.txt)
expect_refusal("a missing file" missing "^pak: cannot read ${WORK}/src/nothing.txt: No such file")
expect_absent(${WORK}/out x.pak)

run_tool(list_folder COMMAND ${PAK} create ${WORK}/out/x.pak ${WORK}/src -l ${WORK}/src)
expect_refusal("a folder as the list" list_folder "^pak: cannot read the list ${WORK}/src: is a folder")
expect_absent(${WORK}/out x.pak)

run_tool(list_empty COMMAND ${PAK} create ${WORK}/out/x.pak ${WORK}/src -l ${WORK}/empty.list)
expect_refusal("an empty list" list_empty "^pak: the list ${WORK}/empty.list names no file")

run_tool(no_source COMMAND ${PAK} create ${WORK}/out/x.pak ${WORK}/nowhere)
expect_refusal("a missing folder" no_source "^pak: cannot read the folder ${WORK}/nowhere: No such file")

run_tool(into_folder COMMAND ${PAK} create ${WORK}/out ${WORK}/src)
expect_refusal("a folder as the packer" into_folder "^pak: cannot write ${WORK}/out: it is a folder")

# The packer named among its own inputs would be read while it is written.
run_tool(itself COMMAND ${PAK} create ${WORK}/src/a.txt ${WORK}/src sub/b.txt a.txt)
expect_refusal("the packer among its inputs" itself "^pak: the packer ${WORK}/src/a.txt is itself among the files")
file(READ ${WORK}/src/a.txt kept)
if(NOT kept STREQUAL "alpha")
  message(FATAL_ERROR "the input named as the packer was changed")
endif()

foreach(what missing.pak src src/a.txt)
  run_tool(list COMMAND ${PAK} list ${WORK}/${what})
  expect_refusal("pak list ${what}" list "^pak: ${WORK}/${what}: ")
endforeach()

# Symbolic links: one that stays in the folder is packed, one that leads out is skipped.
file(CREATE_LINK ${WORK}/src/a.txt ${WORK}/src/inside.txt SYMBOLIC)
file(CREATE_LINK ${WORK}/outside.txt ${WORK}/src/leak.txt SYMBOLIC)
file(CREATE_LINK ${WORK} ${WORK}/src/up SYMBOLIC)
run_tool(links UMASK 027 COMMAND ${PAK} create ${WORK}/out/x.pak ${WORK}/src)
if(NOT links_rc EQUAL 0)
  message(FATAL_ERROR "pak create with links failed:\n${links_err}")
endif()
if(NOT links_err MATCHES "warning: skipped \"leak.txt\": a symbolic link leads out of the folder")
  message(FATAL_ERROR "no warning for the link out of the folder:\n${links_err}")
endif()
run_tool(listing COMMAND ${PAK} list ${WORK}/out/x.pak)
if(NOT listing_out MATCHES "  a.txt\n.*  inside.txt\n.*  sub/b.txt\n3 entries\n$" OR listing_out MATCHES "leak|up/")
  message(FATAL_ERROR "unexpected entries:\n${listing_out}")
endif()
# New files get the user's umask.
expect_mode(${WORK}/out/x.pak 640)

# Named through a link out of the folder: skipped the same way.
run_tool(named_link COMMAND ${PAK} create ${WORK}/out/y.pak ${WORK}/src a.txt up/outside.txt)
if(NOT named_link_rc EQUAL 0 OR NOT named_link_err MATCHES "skipped \"up/outside.txt\"")
  message(FATAL_ERROR "a named link out of the folder was not skipped (exit ${named_link_rc}):\n${named_link_err}")
endif()

# Names a lookup confuses: pak list sums them up in one warning line.
file(REMOVE_RECURSE ${WORK}/src)
set(names "")
foreach(i RANGE 1 40)
  file(WRITE ${WORK}/src/f${i}.txt "${i}")
  file(WRITE ${WORK}/src/f${i}.txt.bak "${i}")
  string(APPEND names "f${i}.txt.bak\nf${i}.txt\n")
endforeach()
file(WRITE ${WORK}/confused.list "${names}")
run_tool(confused COMMAND ${PAK} create ${WORK}/out/z.pak ${WORK}/src -l ${WORK}/confused.list)
if(NOT confused_rc EQUAL 0)
  message(FATAL_ERROR "pak create of the confused names failed:\n${confused_err}")
endif()
run_tool(confused_list COMMAND ${PAK} list ${WORK}/out/z.pak)
if(NOT confused_list_rc EQUAL 0 OR NOT confused_list_out MATCHES "80 entries\n$")
  message(FATAL_ERROR "pak list of the confused names (exit ${confused_list_rc}):\n${confused_list_out}")
endif()
if(NOT confused_list_err STREQUAL "pak: warning: 40 entries are unreachable and 0 are found only while stored first: a lookup takes the first entry whose name begins with the name asked for, ignoring case\n")
  message(FATAL_ERROR "not one warning line with the counts:\n${confused_list_err}")
endif()

expect_usage_rules(${PAK} create only-a-packer)
