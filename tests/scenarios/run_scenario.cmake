# Runs one scenario headless and compares the exit status with the expected one.
execute_process(COMMAND "${BIN}" --headless --scenario "${FILE}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "${EXPECT}")
  message(FATAL_ERROR "scenario ${FILE}: exit status ${rc}, expected ${EXPECT}\n${out}\n${err}")
endif()
