# The game executable with a small packer made by pak that holds only the external params: the
# world's load stops at its font step, the program shows its load error, writes no profile and
# exits with 255.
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
execute_process(COMMAND ${WORK}/${program} WORKING_DIRECTORY ${WORK} TIMEOUT 10
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)

if(NOT rc EQUAL 255)
  message(FATAL_ERROR "the game ended with ${rc}, not 255\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT out MATCHES "CManagedWorld::LoadFont LoadFontCharsetFromPacker failed!")
  message(FATAL_ERROR "the font loader's failure was not logged\nstdout:\n${out}")
endif()
if(NOT err MATCHES "An error occurred while loading.")
  message(FATAL_ERROR "no load error box\nstderr:\n${err}")
endif()
file(GLOB_RECURSE profiles ${WORK}/user/*profile*)
if(profiles)
  message(FATAL_ERROR "a world that did not load wrote a profile: ${profiles}")
endif()
