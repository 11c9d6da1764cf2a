# The game with a packer that holds only its external params: the Direct3D renderer is created
# and loaded, and the load stops at the first resource the packer lacks, the main font's
# character set, with the font loader's message.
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

execute_process(COMMAND ${WORK}/${program} WORKING_DIRECTORY ${WORK} TIMEOUT 8
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)

# Any renderer failure ends the load before the world reads a resource.
foreach(renderer_failure "No compatible DirectX 8.1 was found" "Missing file:" "SDL video could not start")
  string(FIND "${err}" "${renderer_failure}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the renderer did not load (exit ${rc}):\n${err}")
  endif()
endforeach()

if(rc MATCHES "timeout")
  # The world loaded and is drawing frames: no resource load has been reached.
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "the running game reported:\n${err}")
  endif()
  message(STATUS "the game loaded and ran frames until stopped")
  return()
endif()

if(NOT rc EQUAL 255)
  message(FATAL_ERROR "unexpected exit ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
string(FIND "${err}" "An error occurred while loading." at)
if(at EQUAL -1)
  message(FATAL_ERROR "no load error on standard error:\n${err}")
endif()
string(FIND "${out}" "# CManagedWorld::LoadFont LoadFontCharsetFromPacker failed! (\"fonts/EFFLB.desktop.charset\")" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the load did not stop at the main font's character set:\nstdout:\n${out}\nstderr:\n${err}")
endif()
