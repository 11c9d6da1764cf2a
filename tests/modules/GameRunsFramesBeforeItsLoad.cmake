# The game executable with a small packer made by pak. The game's own load sequence does not
# exist yet: the world creates and loads the Direct3D renderer, then runs frames with nothing
# to draw. So this checks only that the program starts from its packer and keeps running frames
# until it is stopped: it fails on an early exit (a crash or a failed start), on an error box,
# and on anything at all on standard error (every message box is written there too). Once the
# game loads its data, this becomes the check of that load.
#
# The program works in its own folder, so a copy of it runs inside the work folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/Data_full_Win32 ${WORK}/packed)
file(COPY ${TARN} DESTINATION ${WORK})
get_filename_component(program ${TARN} NAME)
file(WRITE ${WORK}/packed/HiddenObjects.External.Desktop.ini "[BRIGHTNESS]\r\nDEFAULT_BRIGHTNESS = 127\r\n")
execute_process(COMMAND ${PAK} create ${WORK}/Data_full_Win32/Tarn_full_Win32.pak ${WORK}/packed
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pak create failed: ${err}")
endif()

# The options and profiles go to a user folder of the test's own, never the real home's.
set(ENV{APPDATA} ${WORK}/user)
execute_process(COMMAND ${WORK}/${program} WORKING_DIRECTORY ${WORK} TIMEOUT 4
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)

if(NOT rc MATCHES "timeout")
  message(FATAL_ERROR "the game ended by itself (exit ${rc}) instead of running frames\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "the running game wrote to standard error:\n${err}\nstdout:\n${out}")
endif()
