# scripts/test's last lines, over stand-ins for CMake, CTest and a fuzz target: one line per
# preset and for the replay, skip reasons in the output, and the totals alone at the end.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/root/scripts ${WORK}/bin ${WORK}/root/build/fuzz/fuzz/seeds/a_fuzzer)
file(COPY ${SCRIPTS}/test DESTINATION ${WORK}/root/scripts)
file(WRITE ${WORK}/root/scripts/deps "#!/bin/bash\nexit 0\n")
file(WRITE ${WORK}/bin/cmake "#!/bin/bash\nexit 0\n")
file(WRITE ${WORK}/bin/nproc "#!/bin/bash\necho 3\n")
# CTest as it reports 5 tests of which one failed and one was skipped, with the skip's log.
file(WRITE ${WORK}/bin/ctest [=[#!/bin/bash
preset=$2
[[ $3 == -j && $4 == 2 ]] || echo "wrong parallelism: $*"
mkdir -p build/$preset/Testing/Temporary
cat > build/$preset/Testing/Temporary/LastTest.log <<'LOG'
3/5 Testing: Suite.Skips
3/5 Test: Suite.Skips
Output:
----------------------------------------------------------
[ RUN      ] Suite.Skips
/src/SuiteTest.cpp:20: Skipped
no multitexture in this GL

[  SKIPPED ] Suite.Skips (0 ms)
<end of output>
LOG
echo "80% tests passed, 1 tests failed out of 5"
echo
echo "The following tests did not run:"
echo "	  3 - Suite.Skips (Skipped)"
echo
echo "The following tests FAILED:"
echo "	  4 - Suite.Fails (Failed)"
exit 8
]=])
file(WRITE ${WORK}/root/build/fuzz/fuzz/a_fuzzer "#!/bin/bash\nexit 0\n")
file(WRITE ${WORK}/root/build/fuzz/fuzz/seeds/a_fuzzer/seed "x")
file(CHMOD ${WORK}/root/scripts/deps ${WORK}/bin/cmake ${WORK}/bin/ctest ${WORK}/bin/nproc
     ${WORK}/root/build/fuzz/fuzz/a_fuzzer PERMISSIONS OWNER_READ OWNER_EXECUTE)

execute_process(COMMAND /usr/bin/env PATH=${WORK}/bin:/usr/bin:/bin JOBS=2 ${WORK}/root/scripts/test
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(rc EQUAL 0)
  message(FATAL_ERROR "a run with failures exited 0:\n${out}")
endif()
if(out MATCHES "wrong parallelism")
  message(FATAL_ERROR "JOBS did not reach CTest:\n${out}")
endif()
if(NOT out MATCHES "skipped \\(default\\): Suite.Skips: no multitexture in this GL\n")
  message(FATAL_ERROR "no skip reason in the output:\n${out}")
endif()
string(CONCAT ending
  "default: 3 passed, 1 failed, 1 skipped\n"
  "asan: 3 passed, 1 failed, 1 skipped\n"
  "fuzz replay: 1 targets passed, 0 failed \\(1 inputs\\)\n"
  "7 passed, 2 failed, 2 skipped\n$")
if(NOT out MATCHES "${ending}")
  message(FATAL_ERROR "unexpected closing lines:\n${out}")
endif()

execute_process(COMMAND /usr/bin/env PATH=${WORK}/bin:/usr/bin:/bin JOBS=many ${WORK}/root/scripts/test
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 2 OR NOT err MATCHES "JOBS must be a whole number")
  message(FATAL_ERROR "JOBS=many was accepted (exit ${rc}):\n${err}")
endif()
