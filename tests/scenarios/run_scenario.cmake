# Runs one scenario headless and compares the exit status with the expected one;
# SCENES, when set, is the scene folder the scenario plays on.
set(scene_args "")
if(SCENES)
  set(scene_args --scenes "${SCENES}")
endif()
execute_process(COMMAND "${BIN}" --headless ${scene_args} --scenario "${FILE}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "${EXPECT}")
  message(FATAL_ERROR "scenario ${FILE}: exit status ${rc}, expected ${EXPECT}\n${out}\n${err}")
endif()
