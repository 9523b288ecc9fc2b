# ctest script: dumps PLAY, builds the dump and dumps the result again; the
# two dumps must be equal (same topics, names, list, listCount, window width,
# name size, texts and the play's facts), and the rebuilt file the same bytes
# as PLAY: build chooses the table and buffer size as the writer of PLAY did.
# Run as
#   cmake -DSCRTOOL=... -DPLAY=FILE.SCR -DWORK_DIR=... -P round_trip.cmake
file(MAKE_DIRECTORY ${WORK_DIR})
set(first ${WORK_DIR}/first.play)
set(rebuilt ${WORK_DIR}/REBUILT.SCR)
set(second ${WORK_DIR}/second.play)

execute_process(COMMAND ${SCRTOOL} dump ${PLAY} -o ${first} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scrtool dump ${PLAY} failed (${rc})")
endif()
execute_process(COMMAND ${SCRTOOL} build ${first} -o ${rebuilt} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scrtool build of the dump of ${PLAY} failed (${rc})")
endif()
execute_process(COMMAND ${SCRTOOL} dump ${rebuilt} -o ${second} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scrtool dump of the rebuilt file failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${first} ${second} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the rebuilt file differs from ${PLAY}: compare ${first} and ${second}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${PLAY} ${rebuilt} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the dump of ${PLAY} gives other bytes: compare it with ${rebuilt}")
endif()
