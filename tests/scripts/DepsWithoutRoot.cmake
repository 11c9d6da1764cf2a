# scripts/deps run by a user who is not root on a machine without sudo: it names the missing
# packages, says what installing them needs, and exits 1 without calling apt-get.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bin)
file(CREATE_LINK /bin/bash ${WORK}/bin/bash SYMBOLIC)
file(WRITE ${WORK}/bin/id "#!/bin/bash\necho 1000\n")
file(WRITE ${WORK}/bin/dpkg-query "#!/bin/bash\nexit 1\n")
file(WRITE ${WORK}/bin/apt-get "#!/bin/bash\necho called > ${WORK}/apt-get-called\n")
file(CHMOD ${WORK}/bin/id ${WORK}/bin/dpkg-query ${WORK}/bin/apt-get PERMISSIONS OWNER_READ OWNER_EXECUTE)

execute_process(COMMAND /usr/bin/env PATH=${WORK}/bin ${SCRIPTS}/deps
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "scripts/deps exited ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT err MATCHES "missing: build-essential .*libsdl2-dev" OR NOT err MATCHES "needs root, and sudo is not installed")
  message(FATAL_ERROR "no clear message:\n${err}")
endif()
if(EXISTS ${WORK}/apt-get-called)
  message(FATAL_ERROR "apt-get was called without root")
endif()
